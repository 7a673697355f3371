#include "app/notescreen/title_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <cmath>

#include "app/notescreen/note_screen_host.h"
#include "cobase/ml.h"
#include "render/focus_node.h"
#include "render/render_host.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/editor/editor.h"
#include "vxedit/editor/scaffold.h"
#include "vxedit/views/editable_text.h"
#include "vxedit/views/scroll_view.h"

namespace {

VxeEditMode editModeOf(TitleEdit mode) {
  switch (mode) {
    case TitleEdit::editable:
      return VxeEditMode::editable();
    case TitleEdit::selectOnly:
      return VxeEditMode::readOnly();
    case TitleEdit::locked:
      break;
  }
  return VxeEditMode::locked();
}

const VxeLine *titleLineOf(const VxeController *controller) {
  return controller && controller->doc && controller->doc->root() ? controller->doc->root()->first()
                                                                  : nullptr;
}

}  // namespace

NoteTitleEdit::NoteTitleEdit(NoteScreenHost *host, TitleEdit mode, bool popup, QWidget *parent)
    : QWidget(parent), host_(host), mode_(mode), popup_(popup), text_(new QLabel(this)) {
  setObjectName(QStringLiteral("noteTitle"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  text_->setObjectName(QStringLiteral("noteTitle/text"));
  // The press goes on to this widget, which turns the text into the editor.
  text_->setTextInteractionFlags(Qt::NoTextInteraction);
  row->addWidget(text_, 1);
  uiRefresh();
}

NoteTitleEdit::~NoteTitleEdit() {
  disconnect(focusConn_);
  // The editor's views read the title controller, which outlives this row: they go first.
  delete scaffold_;
}

QString NoteTitleEdit::titleLine() const {
  if (const VxeLine *line = titleLineOf(host_->titleController())) return line->text();
  return host_->item()->getName();
}

QString NoteTitleEdit::text() const {
  const QString line = titleLine();
  if (line.isEmpty() && host_->item().get() != NoteItem::noteItemDaily()) return ml("< Enter a title here >");
  return line;
}

void NoteTitleEdit::uiRefresh() {
  const bool hint = titleLine().isEmpty();
  text_->setText(text());
  QString css = popup_ ? QStringLiteral("font-size:16px;") : QString();
  if (hint) css += QStringLiteral("color:rgba(128,128,128,150);");
  text_->setStyleSheet(css.isEmpty() ? QString() : QStringLiteral("QLabel{") + css + u'}');
  text_->setCursor(mode_ == TitleEdit::locked ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void NoteTitleEdit::setMode(TitleEdit mode) {
  if (mode == mode_) return;
  mode_ = mode;
  const bool wasEditing = editing();
  editorDrop();
  if (wasEditing && mode_ != TitleEdit::locked) editStart();
  uiRefresh();
}

void NoteTitleEdit::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton && !editing() && mode_ != TitleEdit::locked) {
    editStart();
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}

void NoteTitleEdit::editStart() {
  VxeController *controller = host_->titleController();
  FocusNode *focus = host_->titleFocus();
  if (mode_ == TitleEdit::locked || !controller || !focus || host_->item().get() == NoteItem::noteItemDaily())
    return;
  if (!editing()) editorBuild();
  // The caret at the end of the title, where a click on its text means to go on typing.
  if (const VxeLine *line = titleLineOf(controller))
    controller->updateSelection(TextSelection::collapsed(line->docOffset() + line->length()));
  // As a tap into the editor: the keyboard connection opens with the focus.
  controller->tapped = true;
  editor_->textView()->setFocus(Qt::MouseFocusReason);
}

void NoteTitleEdit::editorBuild() {
  VxeController *controller = host_->titleController();
  FocusNode *focus = host_->titleFocus();
  VxeEditor::Config config;
  config.controller = controller;
  config.focusNode = focus;
  config.editMode = editModeOf(mode_);
  config.padding = QMarginsF(0, 0, 13, 0);
  config.compact = true;
  editor_ = new VxeEditor(config);
  editor_->setObjectName(QStringLiteral("noteTitle/editor"));
  auto *scaffold = new VxeScaffold(editor_, controller, {}, this);
  scaffold_ = scaffold;
  text_->hide();
  layout()->addWidget(scaffold);
  // Shown now, not by the layout's next pass: the focus only goes to a widget that shows.
  scaffold->show();
  editorFit();
  connect(controller, &VxeController::changed, scaffold, [this] { editorFit(); });
  QPointer<NoteTitleEdit> self(this);
  focusConn_ = connect(focus, &FocusNode::focusChanged, this, [self](bool focused) {
    if (self && !focused) self->focusLeft();
  });
}

void NoteTitleEdit::editorFit() {
  if (!editing()) return;
  // A view of its own size would take what the row leaves: it is as tall as its laid-out
  // document at the row's width, one line for a title that fits.
  VxeEditableText *view = editor_->textView();
  RenderHost *host = view->host();
  const int width = std::max(1, this->width() - 2 * view->frameWidth());
  if (host->width() != width) host->resize(width, std::max(1, host->height()));
  host->flushLayout();
  const RenderBox *content = view->scrollView() ? view->scrollView()->content() : nullptr;
  const qreal height = content ? content->size().height() : 0;
  if (height > 0) view->setFixedHeight(int(std::ceil(height)) + 2 * view->frameWidth());
}

void NoteTitleEdit::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  editorFit();
}

void NoteTitleEdit::focusLeft() {
  // Later: the focus may only pass between the editor's own parts, and the editor must not go
  // while it handles the event that moved the focus.
  QPointer<NoteTitleEdit> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->editing()) return;
    FocusNode *focus = self->host_->titleFocus();
    if (focus && focus->hasFocus()) return;
    self->editorDrop();
    self->uiRefresh();
    emit self->editEnded();
  });
}

void NoteTitleEdit::editorDrop() {
  disconnect(focusConn_);
  delete scaffold_;  // the focus change that ends an edit has run its course by now
  scaffold_ = nullptr;
  editor_ = nullptr;
  text_->show();
}
