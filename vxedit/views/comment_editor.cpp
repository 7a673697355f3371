#include "vxedit/views/comment_editor.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "render/render_host.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"
#include "vxedit/controller/controller.h"
#include "vxedit/editor/editor.h"
#include "vxedit/views/editable_text.h"
#include "vxedit/views/scroll_view.h"

namespace {

Json linesOf(const VxeLine *parent) {
  Json out = Json::array();
  for (const VxeLine *c : parent->children())
    out.push_back(c->jsonGet({.withCharId = true, .withChildren = true}));
  return out;
}

}  // namespace

CommentEditorFrame::CommentEditorFrame(VxeEditor *editor) : editor_(editor) {
  editor_->setParent(this);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CommentEditorFrame::keyPressEvent(QKeyEvent *e) {
  e->accept();
}

void CommentEditorFrame::keyReleaseEvent(QKeyEvent *e) {
  e->accept();
}

void CommentEditorFrame::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setPen(QColor::fromRgba(kBorder));
  p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

void CommentEditorFrame::resizeEvent(QResizeEvent *) {
  editor_->setGeometry(rect().adjusted(1, 1, -1, -1));
}

/// Writes each step of the comment editor back into the note.
class CommentSession::Writer : public DocObserver {
 public:
  explicit Writer(CommentSession *s) : s_(s) {}
  void recordApplied(const CharOp &op, bool) override { changed_ |= op.type != CharOpType::caret; }
  void stepEnded() override {
    if (std::exchange(changed_, false)) s_->writeBack();
  }

 private:
  CommentSession *s_;
  bool changed_ = false;
};

CommentSession::CommentSession(VxeDocUi *main, VxeLineUi *line, VxeLineUi *head,
                               VxeController *mainController)
    : main_(main), line_(line), head_(head), mainController_(mainController) {
  Q_ASSERT(main_ && line_ && head_);
  doc_ = std::make_unique<VxeDocUi>();
  doc_->initRoot(head_->jsonGet({.withCharId = true, .withChildren = true}), /*useEndLine*/ false);
  counterSync();
  doc_->observerAdd(std::make_unique<Writer>(this));
  controller_ =
      std::make_unique<VxeController>(doc_.get(), InterfaceMode::mouse, ControllerOpt{.useVx = false});
  controller_->useVx = false;
  controller_->bringIntoViewUse = false;  // the column places the comment, not the comment's scroll
  VxeEditor::Config config;
  config.controller = controller_.get();
  config.focusNode = &focus_;
  config.editMode = VxeEditMode::editable();
  config.padding = QMarginsF(0, 0, kRightPadding, 0);
  config.compact = true;
  frame_ = new CommentEditorFrame(new VxeEditor(config));
  frame_->hide();
  connect(&focus_, &FocusNode::focusChanged, this, [this](bool focused) {
    if (focused) counterSync();
    // The note's caret follows to the commented line; as a move the note's editor did not make
    // itself, it does not take the keyboard focus back from the comment.
    if (mainController_)
      mainController_->updateSelection(TextSelection::collapsed(line_->docOffset()),
                                       UpdateSelOpt{.openKeyboard = false, .source = ChangeSource::remote});
  });
}

CommentSession::~CommentSession() {
  delete frame_;  // the editor and its views go before the controller and the document
}

VxeEditor *CommentSession::editor() const {
  return frame_ ? frame_->editor() : nullptr;
}

void CommentSession::counterSync() {
  VxeSubDoc *note = head_->subDoc;
  VxeSubDoc *copy = doc_->rootSubDoc();
  copy->uidCnt = std::max(copy->uidCnt, note->uidCnt);
  doc_->charIdCnt = std::max(doc_->charIdCnt, main_->charIdCnt);
}

Json CommentSession::copyChildren() const {
  return linesOf(doc_->root());
}

Json CommentSession::noteChildren() const {
  return linesOf(head_);
}

void CommentSession::writeBack() {
  VxeSubDoc *note = head_->subDoc;
  note->uidCnt = std::max(note->uidCnt, doc_->rootSubDoc()->uidCnt);
  main_->charIdCnt = std::max(main_->charIdCnt, doc_->charIdCnt);
  CharOp op = CharOp::childrenSet(note->id, head_->uid, copyChildren());
  const OptInt caret = mainController_ ? OptInt(mainController_->selection().extent) : OptInt();
  try {
    main_->charOpDo(OpFrom::local(), op, caret, std::nullopt);
    note->changeMark();
  } catch (const std::exception &e) {
    // The note keeps its comment as it was; the editor still shows the edit.
    logger_.ex(QStringLiteral("comment not written back"), e);
  }
}

bool CommentSession::stale() const {
  return !focus_.hasFocus() && copyChildren() != noteChildren();
}

qreal CommentSession::heightFor(qreal width) {
  VxeEditor *e = editor();
  if (!e || !e->textView()) return 2;
  // The document view is laid out at the width it will have inside the border; hidden widgets
  // get their sizes only when shown, so its render host is sized directly.
  VxeEditableText *t = e->textView();
  RenderHost *h = t->host();
  h->resize(std::max(1, int(width) - 2), std::max(1, h->height()));
  h->flushLayout();
  const RenderBox *content = t->scrollView() ? t->scrollView()->content() : nullptr;
  return (content ? content->size().height() : 0) + 2;
}
