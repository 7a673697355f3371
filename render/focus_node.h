#pragma once
// Keyboard focus as an object of its own: whoever takes keys (an editor line, a field, a list)
// holds a FocusNode; boxes carry no focus state.
//
// A host has at most one focus node; key and input-method events go to it, and a key it does
// not handle goes up its chain of parent nodes, then to Qt. A node destroyed while focused
// leaves its host without one.
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QInputMethodEvent;
class QKeyEvent;
class RenderHost;

class FocusNode : public QObject {
  Q_OBJECT
 public:
  explicit FocusNode(FocusNode *parentNode = nullptr) : parentNode_(parentNode) {}
  ~FocusNode() override;

  /// A key press or release; answers true when handled.
  std::function<bool(QKeyEvent *)> onKey;
  std::function<void(QInputMethodEvent *)> onInputMethod;
  /// What the input method asks (cursor rectangle, surrounding text); an invalid value defers.
  std::function<QVariant(Qt::InputMethodQuery)> onInputMethodQuery;
  /// The node gained (true) or lost (false) the keyboard focus: it became or stopped being its
  /// host's focus node while the host had Qt's focus, or the host gained or lost Qt's focus.
  /// The node's owner sets it; anyone else listens to focusChanged.
  std::function<void(bool)> onFocusChange;

  /// The node that gets the keys this one leaves; null at the top.
  FocusNode *parentNode() const { return parentNode_; }
  void setParentNode(FocusNode *n) { parentNode_ = n; }

  /// Makes this node `host`'s focus node (the one that gets its keys).
  void requestFocus(RenderHost *host);
  /// Leaves the host without a focus node when this node is it.
  void unfocus();
  /// The host whose focus node this is, or null.
  RenderHost *host() const;
  /// Whether keys typed now reach this node: it is its host's focus node and the host has Qt's
  /// keyboard focus.
  bool hasFocus() const;

 signals:
  /// Right after onFocusChange, with the same value.
  void focusChanged(bool focused);

 private:
  friend class RenderHost;
  void notifyFocus(bool focused);
  QPointer<FocusNode> parentNode_;
  QPointer<RenderHost> host_;
};
