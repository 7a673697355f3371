#pragma once
// VxeEditableText: the document view of an editor. One render host shows the document column
// through a scrolling window under the shared overlay scroll bar (with its marks), with wheel
// acceleration, the centred document band and the margins; it takes the keyboard and the input
// method, drags out selections, and owns the editor's input connection.
//
// How a key press travels: Qt delivers it to the render host, whose focus node is the scope's;
// the controller's handleKey tries it against the shortcut table and the caret moves; a key it
// leaves that types text goes to the input connection, which edits the platform value and hands
// the one replacement (fastDiff) to the controller's replaceText, which turns it into document
// records under one undo id. The document's hooks rebuild the changed line's views, the host
// lays them out and repaints the frame. On the native path the same key arrives from Vx instead.
#include <QAbstractScrollArea>
#include <functional>
#include <memory>
#include <optional>

#include "coui/scroll_physics.h"
#include "render/focus_node.h"
#include "render/render_host.h"
#include "vxedit/controller/scope.h"
#include "vxedit/input/drag_select.h"
#include "vxedit/input/input_connection.h"
#include "vxedit/input/vx_channel.h"
#include "vxedit/lines/render_context.h"
#include "vxedit/views/doc_band.h"
#include "vxedit/views/group.h"
#include "vxedit/views/scroll_view.h"
#include "vxedit/views/scrollbar_marks.h"

class CoScrollbar;

class VxeEditableText : public QAbstractScrollArea, public VxeDocView, public VxeScopeAccess {
  Q_OBJECT
 public:
  struct Options {
    bool noScroll = false;  // no scrolling of its own: no scroll bar and no bottom margin
    bool autofocus = false;
    QMarginsF padding;
    std::optional<bool> darkKeyboard;
  };
  static constexpr qreal kTopMargin = 15;
  static constexpr qreal kBottomMargin = 200;
  static constexpr qreal kCommentWidth = 250;

  /// The column of the document for a given width: the root line's group view.
  using DocumentBuilder = std::function<std::unique_ptr<RenderBox>(VxeEditableText &view)>;

  /// Attaches itself to `scope`'s text key and takes its controller and focus node (which it
  /// must have); builds with `builder`.
  VxeEditableText(VxeScope *scope, Options options, DocumentBuilder builder, QWidget *parent = nullptr);
  ~VxeEditableText() override;

  VxeScope *scope() const override { return scope_; }
  VxeController *controller() const { return scope_->controller(); }
  RenderHost *host() const { return host_; }
  VxeScrollView *scrollView() const { return scroll_; }
  /// The scope's focus node: the editor's keys and input method come through it.
  FocusNode &focusNode() { return *focus_; }
  InputConnectionController &inputConnection() { return *input_; }
  DragSelect &dragSelect() { return *drag_; }
  VxeRenderContext &renderContext() { return scope_->renderContext; }
  CoScrollbar *scrollbar() const { return bar_; }
  const Options &options() const { return options_; }
  /// True while the view has the focus: a list holding it keeps it when it scrolls out of view
  /// (keepAliveChanged tells when this changes).
  bool wantKeepAlive() const;
  /// Whether the mouse pointer is over the view.
  bool pointerInside() const { return pointerInside_; }

  /// Rebuilds the body (the document column within its band and margins).
  void rebuild();
  /// Where the document column stands now.
  DocBand band() const;
  /// The scope asks to show (or hide) the keyboard: opens or closes the input connection.
  void scopeDoKeyboardShow(bool show);
  /// The selection from the text under `from` (or the current base) to the text under `to`
  /// (collapsed without `to`); global points.
  void selectPositionAt(std::optional<QPointF> from, std::optional<QPointF> to);
  /// The scroll bar's marks for a bar of `barSize`.
  std::vector<ScrollMark> scrollbarMarksFor(QSizeF barSize) const;
  /// Lazy display: shows the groups near the view and hides the others (dynamic mode); answers
  /// whether it switched any. It runs by itself after the layout that follows a build, a scroll
  /// or a resize, before that frame paints. After a build the first frame shows only what lies
  /// in the view; the rest of the reach is built in the frame after its paint.
  bool doShowUpdate();
  /// The caret's rectangle in the host, for the input method.
  QRectF caretRect() const;

  // ---- VxeDocView
  void paraRefresh(VxeLine *line) override;
  void lineRefresh(VxeLine *line) override;
  void groupRefresh(VxeLine *line) override;
  void blockRefresh(VxeLine *line) override;
  void treeRepaint(VxeLine *firstChild) override;
  void scrollbarRefresh() override;
  void inputConnectionOpen(bool open) override { scopeDoKeyboardShow(open); }
  QWidget *viewContext() const override { return const_cast<VxeEditableText *>(this); }
  bool lineViewMounted(VxeLine *line) const override;
  void groupShow(VxeLine *line) override;
  bool paraMounted(VxeLine *line) const override;
  void bringIntoView(VxeLine *line, int docPos, int margin) override;
  double scrollOffset() const override;
  void animateScrollTo(double offset, int ms) override;
  void dragUpdateToPointer() override { drag_->flush(); }

 signals:
  void keepAliveChanged(bool keep);

 protected:
  bool viewportEvent(QEvent *e) override;
  void wheelEvent(QWheelEvent *e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  class Body;
  class TextRegion;
  void onFocusChange(bool focused);
  bool onKey(QKeyEvent *e);
  void onRawKey(const VxRawKeyEvent &e);
  void remoteValueRequest(bool reuse);
  void syncBar(qreal contentHeight, qreal viewHeight);
  /// Repaints the built lines' views with the controller's highlight text.
  void highlightRefresh();
  bool lazyDisplay() const;
  /// A lazy display pass is due after the next layout.
  void requestShowUpdate();
  bool afterLayout();

  VxeScope *scope_;
  Options options_;
  DocumentBuilder builder_;
  RenderHost *host_;
  VxeScrollView *scroll_ = nullptr;
  CoScrollbar *bar_ = nullptr;
  FocusNode *focus_;
  std::unique_ptr<InputConnectionController> input_;
  std::unique_ptr<DragSelect> drag_;
  std::shared_ptr<KeyNoti> vxKey_;
  std::optional<EditingValue> lastPushed_;
  ArgNotifier<bool>::Handle remoteConn_;
  bool autofocusDone_ = false;
  std::optional<QString> highlightShown_;  // the highlight text the lines' views were built with
  bool pointerInside_ = false;
  bool keepAlive_ = false;
  MyScrollableScrollPhysics physics_;  // the desktop rule, also in other layouts
  bool showPending_ = false;           // a lazy display pass waits for the next layout
  bool reachLater_ = false;            // the passes of a build's first frame show only the view
  // Where the controller starts the view: taken at the first layout, once the content's height
  // gives the bar its range.
  std::optional<double> initialOffset_;
  // The scroll bar's marks of the markings (the focus line's is added at each paint), and what
  // they were made from.
  struct MarkCache {
    struct Key {
      quint64 markingChanges;
      quint64 layouts;
      ScrollMarkBar bar;
      ScrollMarkHost host;
      bool operator==(const Key &) const = default;
    } key;
    std::vector<ScrollMark> marks;
  };
  mutable std::optional<MarkCache> markCache_;
  ClLogger logger_{"vxeEditableText"};
};

/// The editor's document column: the root line's group view over the editor's own paragraph
/// views (VxeParagraph), in the view's scope and render context.
VxeEditableText::DocumentBuilder vxeDocumentColumn();
