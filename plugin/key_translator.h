#pragma once
// KeyTranslator: Qt's key and input-method events as the channel "vx" reports them.
//
// Keys become "kd"/"ku" with the Windows virtual key, the scan code and the held modifiers;
// the characters they type become "ch"; input-method compositions become "c" and their results
// "ch". Qt does not tell left from right modifiers, so the translator tracks which ones are held
// from their presses and releases (the X11 key code tells the sides apart where there is one).
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

/// One call on the channel: the method and its argument.
struct VxEvent {
  QString method;
  QVariant argument;
  bool operator==(const VxEvent &o) const { return method == o.method && argument == o.argument; }
};

/// A key in the Windows key map: virtual key and 8-bit scan code (no extended-key bit).
struct WinKey {
  int vk = 0;
  int scan = 0;
};

/// The Windows key of a Qt key; `nativeScanCode` (the X11 key code, 0 when unknown) picks the
/// side of a modifier. None for keys without one.
std::optional<WinKey> windowsKey(int qtKey, quint32 nativeScanCode);

struct KeyInput {
  bool down = true;
  int qtKey = 0;
  quint32 nativeScanCode = 0;
  Qt::KeyboardModifiers modifiers;
  QString text;
};

class KeyTranslator {
 public:
  /// The events of one key press or release.
  std::vector<VxEvent> key(const KeyInput &in);
  /// The events of one input-method event.
  std::vector<VxEvent> inputMethod(const QString &commit, const QString &preedit);
  /// The "mods" bits of the keys held now.
  int modifierBits() const;
  bool composing() const { return composing_; }
  /// Forgets the held keys (the window lost the keyboard, releases will not come).
  void releaseAll() { held_ = 0; }

 private:
  void chars(const QString &text, bool system, std::vector<VxEvent> &out);

  int held_ = 0;  // modifier bits of the keys held
  char16_t pendingHigh_ = 0;
  bool composing_ = false;  // a composition runs: its end is reported as an empty one
};
