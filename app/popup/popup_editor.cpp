#include "app/popup/popup_editor.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/note/note_data.h"
#include "app/note/note_edit.h"
#include "app/popup/note_popup.h"

namespace {

PopupNoteEditor *editorOf(NotePopup &popup) {
  return popup.findChild<PopupNoteEditor *>();
}

QCoro::Task<bool> popupSave(NotePopup &popup) {
  QPointer<PopupNoteEditor> editor = editorOf(popup);
  if (!editor) co_return false;
  const bool saved = co_await editor->save();
  co_return saved;
}

}  // namespace

PopupNoteEditor::PopupNoteEditor(const PopupKnowData &data, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("popupEditor"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  appSpawn(open(data.knowJson));
}

PopupNoteEditor::~PopupNoteEditor() {
  delete edit_;
  if (data_) data_->cleanup();
}

QCoro::Task<> PopupNoteEditor::open(QString knowJson) {
  QPointer<PopupNoteEditor> self(this);
  NoteOpenArgs args;
  args.jsonStr = knowJson;
  NoteItem::Ptr item = co_await prepareNoteItem(args);
  auto data = std::make_unique<NoteData>(item);
  co_await data->initNoteData();
  if (!self) {
    data->cleanup();
    co_return;
  }
  data_ = std::move(data);
  edit_ = new NoteEditState(NoteEdit{data_.get()}, this);
  layout()->addWidget(edit_);
  emit opened();
}

QCoro::Task<bool> PopupNoteEditor::save() {
  if (!edit_) co_return false;
  NoteItem *saved = co_await edit_->doSaveSyncFinish(false);
  co_return saved != nullptr;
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
  NotePopup::editorFactory = [](NotePopup &, const PopupKnowData &data) -> QWidget * {
    return new PopupNoteEditor(data);
  };
  NotePopup::saveNote = popupSave;
  NotePopup::onDocUpdate = [](NotePopup &popup, const QString &recordJson) {
    if (PopupNoteEditor *editor = editorOf(popup)) appSpawn(editor->docUpdate(recordJson));
  };
}
