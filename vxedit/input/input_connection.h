#pragma once
// The bridge between the controller's editing value and the platform's text input.
//
// The platform edits a small value (a line feed, the focus line's text, a line feed); whatever
// comes back is reduced by fastDiff to one replacement, which the update callback hands to the
// controller's replaceText. Two paths lead to the platform: the native channel client Vx (its
// key-downs, characters and compositions edit its mirror, which it reports here), and the
// toolkit path, Qt's key and input-method events on the editor's widget.
//
// A composition (preedit) is shown, never edited into the document: a value that arrives with
// a composing range is taken without the composed text, which is kept apart as the preedit for
// the view to draw. Only a commit changes the value, so the document and its undo list see the
// committed text once, and a composition that ends without a result (focus lost, Escape, an
// input method giving up) leaves nothing behind.
#include <QDateTime>
#include <QRectF>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cobase/cl.h"
#include "vxedit/controller/controller.h"
#include "vxedit/input/fast_diff.h"

class QInputMethodEvent;
class QKeyEvent;

/// True from the moment a native-path connection opens until any connection closes: the
/// application's global key handling then treats every key as handled, since the key travels the
/// native path.
extern bool nativeInputActive;

/// The toolkit's text input as a connection sees it. The default is Qt's input method.
class TextInputConnection {
 public:
  virtual ~TextInputConnection();
  /// The value changed on our side: the input method asks again for the surrounding text.
  virtual void setEditingState(const EditingValue &value);
  virtual void show();
  /// Ends a running composition without committing it.
  virtual void resetComposition();
  virtual void close();
  /// The connection the platform talks to now (the last one attached and not closed).
  static TextInputConnection *current();
  void attach();

 private:
  static TextInputConnection *current_;
};

class InputConnectionController {
 public:
  static constexpr int kEchoMs = 100;

  /// The replacement of the platform's value, with the selection and composing flag it came with.
  using UpdateCallback = std::function<void(const DiffResult &, const TextSelection &, bool composing)>;

  InputConnectionController(UpdateCallback update, bool useVx, VxeController *controller);
  /// The editor view's update callback: the replacement goes to the controller's replaceText.
  static UpdateCallback toController(VxeController *controller);
  ~InputConnectionController();
  InputConnectionController(const InputConnectionController &) = delete;
  InputConnectionController &operator=(const InputConnectionController &) = delete;

  bool useVx() const { return useVx_; }
  bool hasConnection() const;
  void openOrCloseConnection(bool focused, const EditingValue &value, std::optional<bool> darkKeyboard = {});
  void openConnection(const EditingValue &value, std::optional<bool> darkKeyboard = {});
  void closeConnection();
  /// Pushes the controller's value to the platform.
  void updateRemoteValue(const EditingValue &value);
  /// A value from the platform or from Vx.
  void updateEditingValue(EditingValue value) { takeValue(std::move(value), true); }
  /// The platform closed the connection on its own.
  void connectionClosed();
  void performPrivateCommand(const QString &action, const QVariant &data);

  // ---- the toolkit path on Qt's events
  /// A key the controller's key handler left: the text input's own editing (characters, Enter,
  /// Tab, Backspace and Delete). Escape during a composition ends it. True when used.
  bool keyEvent(QKeyEvent *e);
  void inputMethodEvent(QInputMethodEvent *e);
  /// Answers the input method; `caretRect` is the caret's rectangle in the widget.
  QVariant inputMethodQuery(Qt::InputMethodQuery query, const QRectF &caretRect) const;

  // ---- the composition
  bool composing() const { return !preedit_.isEmpty(); }
  const QString &preedit() const { return preedit_; }
  /// Where the preedit stands in the value's text (its selection start when it began).
  int preeditAt() const { return preeditAt_; }
  /// Ends a composition without a result: nothing of it stays.
  void cancelComposition();
  /// Called when the preedit changed (the view repaints its line).
  std::function<void()> onPreeditChanged;

  const std::optional<EditingValue> &remoteValue() const { return remote_; }
  size_t sentCount() const { return sent_.size(); }

 private:
  /// `echoes`: the value may be the platform's echo of one we sent. Qt's input method never
  /// echoes, so the values built from its events skip that check (else typing back a text pushed
  /// less than 100 ms before would be dropped as an echo).
  void takeValue(EditingValue value, bool echoes);
  void setPreedit(const QString &text, int at);
  /// Applies a toolkit edit (`text` over the selection, after removing `before` units before it
  /// and `after` units after it) to the remote value and hands it on.
  void editValue(const QString &text, int before = 0, int after = 0);

  ClLogger logger_{"inputConn"};
  UpdateCallback update_;
  bool useVx_;
  VxeController *controller_;
  std::optional<bool> darkKeyboard_;
  qint64 lastSentMs_;
  std::vector<EditingValue> sent_;
  std::unique_ptr<TextInputConnection> connection_;
  std::optional<EditingValue> remote_;
  QString preedit_;
  int preeditAt_ = 0;
  bool resetting_ = false;  // inside our own reset of the input method
};

/// Whether two editing values are the same (a missing and an empty composing range are alike).
bool sameEditingValue(const EditingValue &a, const EditingValue &b);
