#include "app/popup/popup_editor.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/note/note_data.h"
#include "app/note/note_edit.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/popup/note_popup.h"

namespace {

PopupNoteEditor *editorOf(NotePopup &popup) {
  return popup.findChild<PopupNoteEditor *>();
}

QCoro::Task<bool> popupSave(NotePopup &popup) {
  QPointer<PopupNoteEditor> editor = editorOf(popup);
  if (!editor) co_return false;
  const bool saved = co_await editor->saveOpen();
  co_return saved;
}

}  // namespace

PopupNoteEditor::PopupNoteEditor(const PopupKnowData &data, NotePopup *popup, QWidget *parent)
    : QWidget(parent), popup_(popup) {
  setObjectName(QStringLiteral("popupEditor"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  appSpawn(open(data.knowJson));
}

PopupNoteEditor::~PopupNoteEditor() {
  drop();
}

QCoro::Task<> PopupNoteEditor::open(QString knowJson) {
  QPointer<PopupNoteEditor> self(this);
  NoteOpenArgs args;
  args.jsonStr = knowJson;
  NoteItem::Ptr item = co_await prepareNoteItem(args);
  if (!self) co_return;
  const std::optional<qint64> noLine;
  co_await openData(std::move(item), noLine);
}

void PopupNoteEditor::present(std::unique_ptr<NoteData> data) {
  adopt(std::move(data));
  layout()->addWidget(edit_.get());
  // The title row stands in the window's title area; this host owns it (it reads the note).
  if (popup_) {
    titleRow_ = new NoteTitleRow(this, true, popup_->movebarOn(), {});
    popup_->titleRowSet(titleRow_);
  }
  emit opened();
}

void PopupNoteEditor::drop() {
  delete titleRow_;
  edit_.reset();
  release();
}

QCoro::Task<> PopupNoteEditor::docUpdate(QString recordJson) {
  if (!edit_ || !data_) co_return;
  QPointer<PopupNoteEditor> self(this);
  NoteOpenArgs args;
  args.jsonStr = recordJson;
  NoteItem::Ptr fresh = co_await prepareNoteItem(args);
  if (!self || !edit_ || !data_ || fresh->rec.id != data_->item->rec.id) co_return;
  // The open item takes the newer record; the editing state decides between reload and warning.
  data_->item->rec = fresh->rec;
  data_->item->recLoad();
  co_await edit_->handleNoteUpdate(data_->item.get());
}

void popupEditorInstall() {
  NotePopup::editorFactory = [](NotePopup &popup, const PopupKnowData &data) -> QWidget * {
    return new PopupNoteEditor(data, &popup);
  };
  NotePopup::saveNote = popupSave;
  NotePopup::onDocUpdate = [](NotePopup &popup, const QString &recordJson) {
    if (PopupNoteEditor *editor = editorOf(popup)) appSpawn(editor->docUpdate(recordJson));
  };
}
