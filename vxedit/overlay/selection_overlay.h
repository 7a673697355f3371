#pragma once
// VxeSelectionOverlay: the layer around the scrolling document that sees every pointer event over
// it before anything else decides about it (it is translucent: the boxes beneath receive the same
// events). Primary clicks place the caret (Shift extends), a double click selects the word and a
// third click the line's own text; a secondary press places the caret and shows the edit toolbar
// at its release, and held still for 300 ms over a floating object opens that object's panel.
// It shows and hides the edit toolbar (or asks the host for its side panel instead) and answers
// the controller's questions about the pointer. Over the document it stacks the touch handles,
// the items other parts register, the post-its and, for a developer's multi-line editor that
// scrolls, the pen layer with its toolbar at the top right.
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>

#include "render/render_proxy.h"
#include "vxedit/controller/selection.h"
#include "vxedit/controller/view_api.h"

class CoAnimation;
class CoTimer;
class VxeController;
class VxeScope;
class VxeToolbar;
class VxeSelectionHandle;
class VxeLineButton;
class VxeStackItem;
class PenWidget;
class PenWidgetState;
class PenToolbar;
class PostitLayer;
class VxeEditToolFade;

class VxeSelectionOverlay : public RenderProxyBox, public VxeOverlayView {
 public:
  static constexpr int kDoubleTapMs = 300;
  static constexpr int kTripleTapMs = 500;
  static constexpr int kLongPressMs = 300;
  /// Squared distances: two taps are near under 3000 (about 54.8 px); a long press is cancelled
  /// by a move above 5 (about 2.24 px).
  static constexpr qreal kNearSquared = 3000;
  static constexpr qreal kLongPressSlopSquared = 5;
  static constexpr int kToolbarWidth = 535;
  static constexpr int kSelectFadeMs = 200;
  /// The pen toolbar's distance from the top and the right edge.
  static constexpr qreal kPenToolbarInset = 16;

  /// Attaches itself to `scope`'s selection key around the document content `child`; `scrolls`:
  /// the document view scrolls by itself (a comment editor's does not, and gets no pen layer).
  VxeSelectionOverlay(VxeScope *scope, std::unique_ptr<RenderBox> child, bool scrolls = true);
  ~VxeSelectionOverlay() override;

  void handleEvent(const PointerEvent &e) override;
  void paint(QPainter &p, QPointF offset) override;
  VxeScope *scope() const { return scope_; }
  /// The handles of the selection's start and end (touch interface; hidden otherwise).
  VxeSelectionHandle *handle(bool atEnd) const { return atEnd ? endHandle_ : startHandle_; }
  /// A handle drag reports the finger, as a pointer move over the document does.
  void setMovePos(std::optional<QPointF> global) { movePos_ = global; }
  /// Set by a handle while it is pressed: its events are no taps on the document.
  void setHandleDrag(bool on) { handleDrag_ = on; }

  /// Places the caret at global `point` (with `allowRangeSel` and Shift held: extends to it).
  void placeCursor(QPointF point, bool allowRangeSel);
  /// The line view brings a line into view: a tap counts as starting now.
  void preventHideKeybordByScroll();
  /// Buttons of the last press (1 primary, 2 secondary; -10 after a used long press).
  int downButtons() const { return downButtons_; }

  // ---- the selection toolbar (touch interface)
  /// Shows the selection toolbar over the selection (nothing in the mouse interface).
  void showSelectToolbar();
  /// Hides it; also disarms the caret toggle.
  void hideToolbar();
  QWidget *selectToolbar() const;
  /// Its opacity: from 0 to 1 over 200 ms each time it is shown (rebuilt in place it keeps it).
  std::optional<double> selectToolbarOpacity() const;
  /// Whether the clipboard holds something to paste; none before it was first read. Read while
  /// the editor can edit: when the overlay is made, each time the toolbar shows and whenever
  /// the clipboard changes (a shown toolbar then rebuilds).
  std::optional<bool> clipboardPasteable;
  /// Controls are hidden while nothing can be selected, over a collapsed caret in a view-only
  /// mode, and in an editable one unless a range is selected with the focus in the editor.
  bool shouldHideControls() const;

  // ---- the selection-delegate questions
  bool copyEnabled() const;
  bool cutEnabled() const;
  bool pasteEnabled() const;
  bool selectAllEnabled() const;

  // ---- VxeOverlayView
  bool editToolShown() const override { return editTool_ != nullptr; }
  /// Shows the edit toolbar over the caret's line, or asks the host to show its side panel when
  /// the host uses one; nothing unless editing is allowed, the controller uses the toolbar, none
  /// is shown and the caret is not on the end line.
  void editToolShow() override;
  /// Always tells the host (its panel) and the controller that the toolbar is hidden.
  void editToolHide() override;
  std::optional<int> editToolOffset() const override { return editToolOffset_; }
  /// The floating edit toolbar while it is shown; none otherwise (and while the host's panel shows).
  QWidget *editToolWidget() const;
  /// The floating edit toolbar's opacity: it fades in when shown, then stands bright while the
  /// mouse is over it, over the caret's line or the line just before it, or inside the view over
  /// no line, and dims to 30 % otherwise. None while no floating toolbar is shown.
  std::optional<double> editToolOpacity() const;
  std::optional<QPointF> movePos() const override { return movePos_; }
  QRectF globalRect() const override;
  /// Makes the grip for the document's hover line (none while a control is dragged, in a
  /// view-only or one-line editor, or over the end line), replacing a shown one.
  void lineBtnRefresh() override;
  void lineBtnHide() override;
  /// The shown grip; none otherwise.
  VxeLineButton *lineButton() const { return lineBtn_.get(); }

  // ---- stack items: views other parts draw over the document
  /// Appends `item` (its id unique among the items) and relays the overlay out; drawn above the
  /// handles in the order added.
  void stackItemAdd(std::unique_ptr<VxeStackItem> item);
  /// The item of `id`; none.
  VxeStackItem *stackItemGet(const QString &id) const;
  /// Removes the item of `id` when there is one.
  void stackItemRemove(const QString &id);
  const std::vector<VxeStackItem *> &stackItems() const { return stackItems_; }
  /// The post-its of the main sub-document, above the stack items.
  PostitLayer *postits() const { return postits_; }
  /// The pen layer and its toolbar, on top of everything; none unless the controller works on a
  /// multi-line document, the host is in developer mode and the view scrolls (checked at each
  /// layout: the strokes go when the layer does).
  PenWidget *penLayer() const { return pen_; }
  PenToolbar *penToolbar() const { return penBar_; }

  /// Expires when the overlay goes: what may outlive it (a grip mid-drag) checks it first.
  std::weak_ptr<const int> life() const { return life_; }

 private:
  VxeController *controller() const;
  void pointerDown(const PointerEvent &e, QPointF global);
  void pointerMove(QPointF global);
  void pointerUp(const PointerEvent &e);
  void handleTap(bool allowRangeSel);
  void selectWord();
  void selectLine();
  bool secondaryLongPress();
  /// Where the edit toolbar stands: above the line (below it in a one-line editor, or near the
  /// view's top when the controller wants it so), at the line's left edge.
  void placeEditTool();
  /// Keeps the edit toolbar where it was placed beside its line as the document scrolls; hidden
  /// while its line is not laid out.
  void followEditTool();
  bool editToolInUse(bool hovered) const;
  /// After the scope notified: the touch toolbar follows the selection.
  void correctSelectToolbar();
  void buildSelectToolbar();
  /// Reads the clipboard into `clipboardPasteable` (not in a mode that cannot edit, where no
  /// paste is offered); whether the answer changed.
  bool readClipboardStatus();
  /// Puts the handles at the selection's ends, or hides them.
  void placeHandles();
  /// Places or removes the pen layer and its toolbar as the conditions now say.
  void syncPenLayer();
  void removePenLayer();

 protected:
  void performLayout() override;

 private:
  VxeScope *scope_;
  std::optional<QPointF> downPos_, lastTapPos_, pressPos_, wordPos_, movePos_;
  std::optional<TextSelection> lastCaret_;
  bool caretToggle_ = false;
  std::optional<qint64> lastTapTime_;
  std::optional<qint64> lastWordTime_;  // none: long ago
  std::unique_ptr<CoTimer> pressTimer_;
  int downButtons_ = 0;
  std::optional<int> editToolOffset_;
  std::unique_ptr<VxeToolbar> editTool_;
  int editToolAnchor_ = 0;              // the text offset of the line the toolbar stands beside
  QPointF editToolFromLine_;            // its top-left from that line's
  QPointer<VxeEditToolFade> editFade_;  // lives on editTool_
  std::unique_ptr<QWidget> selectToolbar_;
  std::unique_ptr<CoAnimation> toolbarFade_;
  bool handleDrag_ = false;
  VxeSelectionHandle *startHandle_ = nullptr;
  VxeSelectionHandle *endHandle_ = nullptr;
  std::optional<TextSelection> toolbarSelection_;
  std::unique_ptr<VxeLineButton> lineBtn_;
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
  std::vector<VxeStackItem *> stackItems_;  // children of this box, in the order added
  PostitLayer *postits_ = nullptr;          // the child above the stack items
  bool scrolls_;
  PenWidget *pen_ = nullptr;  // with penBar_ the last two children, or none
  PenToolbar *penBar_ = nullptr;
  QMetaObject::Connection scopeConn_, focusConn_, scrollConn_, clipConn_;
};
