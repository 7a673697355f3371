#pragma once
// The process's system-wide hot keys. This platform offers no service for an arbitrary key, so
// the layer hears a registered key while any window of the application has the keyboard (an
// application-wide event filter that sees the key before any widget).
#include <QKeyCombination>
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "vxstore/hotkey.h"

class QKeyEvent;

class GlobalHotKeys : public QObject {
 public:
  static GlobalHotKeys &g();

  /// Forgets every registered key.
  void unregisterAll();
  /// Registers `key`: its press calls `pressed` (its release does nothing). False when the key
  /// has no key code here.
  bool registerKey(const HotKey &key, std::function<void()> pressed);
  int count() const { return int(keys_.size()); }

  /// The key combination of a stored hot key; none for a name without a key code ("fn" or
  /// "capsLock" as modifiers are not told apart and make none too).
  static std::optional<QKeyCombination> combination(const HotKey &key);
  /// The key as the user reads it: its modifiers and its key, one after the other ("Alt+Z").
  static QString text(const HotKey &key);
  /// The hot key a key press makes, with the modifiers held; none for a modifier alone or a
  /// key the service cannot register.
  static std::optional<HotKey> fromKeyEvent(const QKeyEvent &event);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  struct Entry {
    QKeyCombination keys;
    std::function<void()> pressed;
  };
  std::vector<Entry> keys_;
  bool installed_ = false;
};
