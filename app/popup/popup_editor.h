#pragma once
// The note window's body: the note the main window handed over (its JSON copy) opened in the
// note editing core and shown in its editor. `popupEditorInstall` sets `NotePopup`'s hooks: the
// body, the save, and the main window's newer version of the note.
#include <QWidget>
#include <memory>

#include "app/pi_win_mng.h"

class NoteData;
class NoteEditState;

class PopupNoteEditor : public QWidget {
  Q_OBJECT
 public:
  /// Starts opening the note of `data`; the editor appears once it is open.
  explicit PopupNoteEditor(const PopupKnowData &data, QWidget *parent = nullptr);
  ~PopupNoteEditor() override;

  NoteData *noteData() const { return data_.get(); }
  NoteEditState *editState() const { return edit_; }
  /// Saves without finishing: true when something was stored.
  QCoro::Task<bool> save();
  /// The main window stored a newer version (`recordJson`): a clean note reloads, an edited
  /// one warns and keeps its edits.
  QCoro::Task<> docUpdate(QString recordJson);

 signals:
  void opened();

 private:
  QCoro::Task<> open(QString knowJson);
  std::unique_ptr<NoteData> data_;
  NoteEditState *edit_ = nullptr;  // a child; goes before the data in the destructor
};

void popupEditorInstall();
