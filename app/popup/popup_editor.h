#pragma once
// The note window's body: the note the main window handed over (its JSON copy) opened in the
// note editing core and shown in its editor, with its title row in the window's title area.
// `popupEditorInstall` sets `NotePopup`'s hooks: the body, the save, and the main window's newer
// version of the note.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/notedlg/open_note_host.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/pi_win_mng.h"

class NotePopup;

class PopupNoteEditor : public QWidget, public OpenNoteHost {
  Q_OBJECT
 public:
  /// Starts opening the note of `data` for `popup`; the editor appears once it is open.
  PopupNoteEditor(const PopupKnowData &data, NotePopup *popup, QWidget *parent = nullptr);
  ~PopupNoteEditor() override;
  /// The main window stored a newer version (`recordJson`): a clean note reloads, an edited
  /// one warns and keeps its edits.
  QCoro::Task<> docUpdate(QString recordJson);

 signals:
  void opened();

 private:
  // OpenNoteHost
  void present(std::unique_ptr<NoteData> data) override;
  void drop() override;

  QCoro::Task<> open(QString knowJson);
  QPointer<NotePopup> popup_;
  QPointer<NoteTitleRow> titleRow_;
};

void popupEditorInstall();
