#pragma once
// The hub of one editor: its controller, focus, edit mode, caret blink and the keys through
// which its views find each other. Views below an editor reach it through their editor view.
#include <QObject>
#include <memory>

#include "cobase/clock.h"
#include "coui/notifier.h"
#include "vxedit/controller/edit_mode.h"
#include "vxedit/controller/view_api.h"
#include "vxedit/editor/toolbar_builder.h"
#include "vxedit/lines/render_context.h"

class FocusNode;
class InputConnectionController;
class QWidget;
class RenderBox;
class VxeController;
class VxeScope;

/// What an editor view puts above everything it builds: its scope. A widget or render box that
/// is (or derives from) an access hands the scope to every view below it.
class VxeScopeAccess {
 public:
  virtual ~VxeScopeAccess() = default;
  virtual VxeScope *scope() const = 0;
};

/// The editor package's start-up, once before the first editor: the divider handles record the
/// presses they take in the render tree's press stamp, which the editor's click handling reads.
void vxeInit();

/// Who holds an editor's keyboard focus.
enum class FocusOwner { editor, none };
QString toString(FocusOwner v);

/// A boolean value notifier whose `notiForce` notifies even when the value stays.
class MyValueNotifier : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool value() const { return value_; }
  /// Notifies only on a change.
  void setValue(bool v);
  /// Makes the value true, notifying in any case. The argument is not read.
  void notiForce(bool v);

 signals:
  void changed();

 private:
  bool value_ = false;
};

/// The caret blink: visible, then inverted every 500 ms while it runs.
class CursorTimer {
 public:
  static constexpr int kBlinkMs = 500;
  CursorTimer();

  MyValueNotifier visible;
  bool isRunning() const { return timer_ != nullptr; }
  /// Starts for a focused node with a collapsed selection; stops when focus or the caret went.
  void startOrStop(const FocusNode *node, bool selectionCollapsed);
  void start();
  /// No tick arrives after it; the caret is hidden even when no timer ran.
  void stop();
  /// Shows the caret now; the blink keeps its phase.
  void updateValueForce() { visible.notiForce(true); }

 private:
  std::unique_ptr<CoTimer> timer_;
};

class VxeScope : public QObject {
  Q_OBJECT
 public:
  /// Takes the controller (it and its document point back here) and listens to the focus node,
  /// which the editor's document view takes its keys through.
  VxeScope(VxeController *controller, FocusNode *focusNode, FocusNode *focusScope, QObject *imageDelegate,
           VxeEditMode editMode);
  ~VxeScope() override;

  /// The scope of the nearest access at or above `context`. Every view that asks is built
  /// inside an editor, so a context without one is a programming error (asserted; null).
  static VxeScope *of(const QWidget *context);
  static VxeScope *of(const RenderBox *context);

  VxeViewKey<VxeOverlayView> selectionKey{"scope/selection"};
  VxeViewKey<VxeDocView> textKey{"editor/text"};
  VxeViewKey<VxeToolbarView> toolbarKey{"scope/toolbar"};
  VxeViewKey<QObject> searchBarKey{"scope/searchBar"};
  VxeViewKey<QObject> commentKey{"scope/comment"};
  VxeViewKey<QObject> postitKey{"scope/postit"};

  CursorTimer cursorTimer;
  /// The laid-out line boxes of this editor's views.
  VxeRenderContext renderContext;
  /// Made by init.
  std::unique_ptr<BasicToolbarBuilder> toolbarBuilder;
  /// Focus, edit mode, focus node or a noticed selection changed.
  CustomNotifier notifier;
  /// true asks the editor view to open its search bar.
  ArgNotifier<bool> searchRequest;
  bool keyboardShown = false;

  VxeController *controller() const { return controller_; }
  void setController(VxeController *c);
  FocusNode *focusNode() const { return focusNode_; }
  void setFocusNode(FocusNode *node);
  FocusNode *focusScope() const { return focusScope_; }
  void setFocusScope(FocusNode *node) { focusScope_ = node; }
  QObject *imageDelegate() const { return imageDelegate_; }
  void setImageDelegate(QObject *d) { imageDelegate_ = d; }
  const VxeEditMode &editMode() const { return editMode_; }
  /// Notifies only when a flag differs.
  void setEditMode(const VxeEditMode &mode);
  FocusOwner focusOwner() const;
  /// The document view's input connection, handed over by the view while it is subscribed to
  /// this scope's controller; none otherwise.
  InputConnectionController *inputConnection() const { return inputConnection_; }
  void setInputConnection(InputConnectionController *c) { inputConnection_ = c; }
  /// Makes the toolbar builder.
  void init();

  /// After every selection update of the controller.
  void onUpdateSelection(bool notify);
  void keyboardShow(bool show);

 private:
  void onFocusChange();
  void unlinkController();

  VxeController *controller_ = nullptr;
  FocusNode *focusNode_ = nullptr;
  FocusNode *focusScope_ = nullptr;
  InputConnectionController *inputConnection_ = nullptr;
  QObject *imageDelegate_ = nullptr;
  VxeEditMode editMode_;
  QMetaObject::Connection focusConn_;
};
