#include "app/notedlg/open_note_host.h"

#include "app/guarded.h"
#include "app/note/joint_edit.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_edit.h"
#include "app/notescreen/capture_copy.h"
#include "vxdoc/core/sub_doc.h"

OpenNoteHost::OpenNoteHost() = default;

OpenNoteHost::~OpenNoteHost() {
  release();
}

void OpenNoteHost::adopt(std::unique_ptr<NoteData> data) {
  Q_ASSERT(!data_ && !edit_);
  data_ = std::move(data);
  NoteController *controller = data_->controller();
  const VxeEditMode mode = controller ? controller->bodyEditMode() : VxeEditMode::editable();
  edit_ = std::make_unique<NoteEditState>(NoteEdit{data_.get(), mode});
}

void OpenNoteHost::release() {
  edit_.reset();
  if (data_) data_->cleanup();
  data_.reset();
}

QCoro::Task<bool> OpenNoteHost::saveOpen() {
  if (!data_) co_return false;
  NoteItem *saved = co_await data_->doSaveSyncFinish(false);
  co_return saved != nullptr;
}

NoteItem::Ptr OpenNoteHost::item() const {
  return data_ ? data_->item : nullptr;
}

QWidget *OpenNoteHost::editor() {
  return edit_.get();
}

DocWidth OpenNoteHost::docWidth() const {
  NoteController *c = data_ ? data_->controller() : nullptr;
  return c ? c->docWidth : DocWidth::infinite;
}

DocPadding OpenNoteHost::docPadding() const {
  NoteController *c = data_ ? data_->controller() : nullptr;
  return c ? c->docPadding : DocPadding::compact;
}

void OpenNoteHost::docDisplaySet(const DocWidth &width, const DocPadding &padding) {
  NoteController *c = data_ ? data_->controller() : nullptr;
  if (!c) return;
  c->docWidth = width;
  c->docPadding = padding;
  data_->item->docWidthSet(width.code());
  data_->item->docPaddingSet(padding.code());
  if (edit_) edit_->uiRefresh();
}

VxeController *OpenNoteHost::titleController() const {
  return data_ ? data_->titleController() : nullptr;
}

FocusNode *OpenNoteHost::titleFocus() const {
  return data_ ? &data_->titleFocus : nullptr;
}

std::optional<int> OpenNoteHost::coEditors() const {
  if (!data_ || !data_->joint || !data_->joint->joined()) return std::nullopt;
  return int(data_->joint->participants().size());
}

bool OpenNoteHost::webPage() const {
  NoteController *c = data_ ? data_->controller() : nullptr;
  return c && c->isWebPage;
}

const VxeLine *OpenNoteHost::focusLine() const {
  NoteController *c = data_ ? data_->controller() : nullptr;
  return c ? c->getFocusLine().line : nullptr;
}

Json OpenNoteHost::documentRoot() const {
  return data_ ? data_->noteDoc->rootSubDoc()->jsonGetRoot() : Json();
}

QCoro::Task<> OpenNoteHost::save() {
  co_await saveOpen();
}

bool OpenNoteHost::unsaved() const {
  return data_ && data_->unsaved();
}

void OpenNoteHost::saveStateWatch(QObject *context, std::function<void()> fn) {
  if (data_) QObject::connect(data_.get(), &NoteData::saveStateChanged, context, std::move(fn));
}

std::unique_ptr<CaptureSource> OpenNoteHost::captureCopy() {
  return makeNoteCaptureCopy(*this);
}

void OpenNoteHost::findBarShow() {
  if (edit_ && edit_->editor()) edit_->editor()->searchBarShow();
}

void OpenNoteHost::commentViewToggle() {
  NoteController *c = data_ ? data_->controller() : nullptr;
  if (!c) return;
  c->commentShow = !c->commentShow;
  if (edit_) edit_->uiRefresh();
}

QString OpenNoteHost::plainText() const {
  return data_ && data_->noteDoc ? data_->noteDoc->toPlainText() : QString();
}

bool OpenNoteHost::dynamicMode() const {
  NoteController *c = data_ ? data_->controller() : nullptr;
  return c && c->dynamicMode;
}

std::unique_ptr<NoteData> OpenNoteHost::makeData(NoteItem::Ptr item) {
  return std::make_unique<NoteData>(std::move(item));
}

QCoro::Task<bool> OpenNoteHost::openData(NoteItem::Ptr item, std::optional<qint64> lineId) {
  // An open that resumes after the host has gone drops its data.
  std::weak_ptr<const void> alive = lifetime();
  std::unique_ptr<NoteData> data = makeData(std::move(item));
  co_await data->initNoteData(lineId);
  if (alive.expired()) {
    data->cleanup();
    co_return false;
  }
  drop();  // an open that overtook this one is replaced
  present(std::move(data));
  co_return true;
}

QCoro::Task<> OpenNoteHost::reinit() {
  if (!data_) co_return;
  NoteItem::Ptr item = data_->item;
  drop();
  const std::optional<qint64> noLine;
  co_await openData(std::move(item), noLine);
}

void OpenNoteHost::frameEvent(NoteEditEvent event) {
  switch (event) {
    case NoteEditEvent::encRefresh:
      appSpawn(reinit());
      break;
    case NoteEditEvent::encChangedPw:
      appSpawn(save());
      break;
    case NoteEditEvent::mouseEnter:
      editorEntered();
      break;
  }
}
