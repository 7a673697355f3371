#pragma once
// The note screen's host over one open note of the editing core: a `NoteData` and the
// `NoteEditState` that shows it. The main window's notes tab and the note dialog both show their
// note this way: this class opens a note into the host, reloads it and answers the frame's
// events; each host makes its own `NoteData` and its own frame around the editor.
#include <memory>
#include <optional>

#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/note_screen_host.h"

class NoteData;
class NoteEditState;

class OpenNoteHost : public NoteScreenHost {
 public:
  OpenNoteHost();
  ~OpenNoteHost() override;

  NoteData *noteData() const { return data_.get(); }
  NoteEditState *editState() const { return edit_.get(); }
  /// Saves the open note without finishing: true when something was stored.
  QCoro::Task<bool> saveOpen();

  NoteItem::Ptr item() const override;
  QWidget *editor() override;
  DocWidth docWidth() const override;
  DocPadding docPadding() const override;
  void docDisplaySet(const DocWidth &width, const DocPadding &padding) override;
  bool webPage() const override;
  const VxeLine *focusLine() const override;
  Json documentRoot() const override;
  QCoro::Task<> save() override;
  bool unsaved() const override;
  void saveStateWatch(QObject *context, std::function<void()> fn) override;
  std::unique_ptr<CaptureSource> captureCopy() override;
  void findBarShow() override;
  void commentViewToggle() override;
  QString plainText() const override;
  bool dynamicMode() const override;
  std::optional<int> coEditors() const override;
  VxeController *titleController() const override;
  FocusNode *titleFocus() const override;
  /// Opens the open note again from its item, in a new `NoteData`.
  QCoro::Task<> reinit() override;

 protected:
  /// The note data of this host's notes (a host may give them controllers of its own).
  virtual std::unique_ptr<NoteData> makeData(NoteItem::Ptr item);
  /// Shows `data` (started) in the host's frame; nothing is open then.
  virtual void present(std::unique_ptr<NoteData> data) = 0;
  /// Removes the open note's frame, editing state and data, in that order; nothing when none.
  virtual void drop() = 0;
  /// The pointer entered the open note's frame.
  virtual void editorEntered() {}

  /// Makes and starts the data of `item` with the caret at `lineId` and shows it in place of the
  /// note open by then. False, with the new data cleaned up, when the host went meanwhile.
  QCoro::Task<bool> openData(NoteItem::Ptr item, std::optional<qint64> lineId);
  /// The frame's events: a lock or unlock reloads the note, a password change saves at once (the
  /// content is enciphered with the new password at the next save), the pointer's entry goes to
  /// `editorEntered`.
  void frameEvent(NoteEditEvent event);

  /// Takes `data` (started) and makes its editing state; nothing may be open.
  void adopt(std::unique_ptr<NoteData> data);
  /// Ends the open note: the editing state first (it leaves its frame), then the data.
  void release();

  std::unique_ptr<NoteData> data_;
  std::unique_ptr<NoteEditState> edit_;  // the frame shows it but does not own it
};
