#pragma once
// Vx: the application's side of the channel "vx" to the native window plug-in.
//
// Outgoing calls ask for window services and switch native key capture on and off; incoming
// calls bring key presses and releases, committed characters, input-method compositions and
// window events. While an editor has asked for the native keyboard path, Vx keeps a plain-text
// mirror of the focused line, edits it itself on key-downs and committed characters, and reports
// it as editing values to the input connection that installed the editing callback.
//
// The channel itself is behind VxTransport, so the client runs against the plug-in in the
// shipped program and against a recording fake in tests.
#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "cobase/cl.h"
#include "vxedit/controller/controller.h"

class FocusNode;

/// A method channel with the standard method codec (texts, integers, booleans, lists, maps).
class VxTransport {
 public:
  /// Handles one incoming call; throws std::invalid_argument for arguments of the wrong kind,
  /// which the channel answers as an error.
  using CallHandler = std::function<void(const QString &method, const QVariant &arguments)>;
  virtual ~VxTransport() = default;
  /// Sends a call and completes with its answer; fails when the peer answers with an error.
  virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments) = 0;
  virtual void setMethodCallHandler(CallHandler handler) = 0;
};

/// A key as the plug-in reports it, in the Windows key map.
struct VxRawKeyEvent {
  bool down = true;
  int vk = 0;         // Windows virtual-key code
  int scan = 0;       // scan code
  int mods = 0;       // VxMods bits
  int codePoint = 0;  // 0 when the key carries no character
};

/// The bits of "mods": held keys (the lock keys too report being held, not their lock state).
namespace VxMods {
inline constexpr int shift = 0x1, shiftLeft = 0x2, shiftRight = 0x4, control = 0x8, controlLeft = 0x10,
                     controlRight = 0x20, alt = 0x40, altLeft = 0x80, altRight = 0x100, metaLeft = 0x200,
                     metaRight = 0x400, capsLock = 0x800, numLock = 0x1000, scrollLock = 0x2000;
}

/// The editor's key event for a raw key of the native path.
VxeKeyEvent vxeKeyEventFromVx(const VxRawKeyEvent &e);

/// A registered key listener: it hears keys while its node is on the focus path.
struct KeyNoti {
  QPointer<FocusNode> node;
  std::function<void(const VxRawKeyEvent &)> callback;
};

/// A window event: only its name ("activeWin", "deactiveWin", "mainSizeMove", "mainClose").
struct WinEvent {
  QString name;
};

class Vx {
 public:
  using EditingCallback = std::function<void(const EditingValue &)>;

  /// Puts this client in the global slot (replacing the one there). `transport` must outlive it.
  explicit Vx(VxTransport *transport);
  ~Vx();
  Vx(const Vx &) = delete;
  Vx &operator=(const Vx &) = delete;
  /// The client of this process; null before the shell made one.
  static Vx *g();

  /// Starts taking the plug-in's calls.
  void init();
  QCoro::Task<> winInit(QString name);
  QCoro::Task<> winActiveInit();
  QCoro::Task<> keyEnable(bool on);
  QCoro::Task<> winForeground();
  QCoro::Task<> setMoveBar(int height, int rightMargin, int leftMargin);
  QCoro::Task<QString> getPath();
  QCoro::Task<> appExit();

  /// With a callback: installs it for `owner` and switches capture on. Without: clears it and
  /// switches capture off, but only when `owner` installed the current one, so a connection that
  /// closes late cannot turn off the capture a newer one turned on.
  void addEditingNoti(EditingCallback callback, const void *owner);
  bool hasEditingCallback() const { return bool(editingCb_); }
  const void *editingOwner() const { return editingOwner_; }
  /// Resets the mirror to `value` (the composition is dropped, the affinity kept); reports nothing.
  void setEditingState(const EditingValue &value);

  std::shared_ptr<KeyNoti> keyNotiAdd(FocusNode *node, std::function<void(const VxRawKeyEvent &)> cb);
  void keyNotiRemove(const std::shared_ptr<KeyNoti> &noti);

  /// Handles one call of the plug-in; throws std::invalid_argument when its arguments have the
  /// wrong kind (nothing is delivered then).
  void onMethodCall(const QString &method, const QVariant &arguments);

  /// The node that holds the primary focus; by default the focus node of the render host that
  /// has Qt's keyboard focus.
  std::function<FocusNode *()> primaryFocus;
  std::function<void(const WinEvent &)> winEventCb;

  // ---- the mirror, for the input connection and tests
  const QString &text() const { return text_; }
  const QString &composing() const { return composing_; }
  int base() const { return base_; }
  int extent() const { return extent_; }
  bool upstream() const { return upstream_; }
  const VxRawKeyEvent &lastKey() const { return last_; }

 private:
  QCoro::Task<> send(QString method, QVariant arguments = {});
  void keyCall(bool down, const QVariant &arguments);
  void deliver(const VxRawKeyEvent &e);
  /// Edits the mirror for a key-down; true when it changed.
  bool mirrorKey(const VxRawKeyEvent &e);
  void report();

  VxTransport *transport_;
  QString text_;
  QString composing_;
  int extent_ = 0;
  int base_ = 0;
  bool upstream_ = false;
  VxRawKeyEvent last_;
  std::vector<std::shared_ptr<KeyNoti>> listeners_;
  EditingCallback editingCb_;
  const void *editingOwner_ = nullptr;
  ClLogger logger_{"pluginVx"};
};
