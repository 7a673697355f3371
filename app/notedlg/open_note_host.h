#pragma once
// The note screen's host over one open note of the editing core: a `NoteData` and the
// `NoteEditState` that shows it. The main window's notes tab and the note dialog both show their
// note this way; each decides how the note is opened again (`reinit`).
#include <memory>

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
  std::unique_ptr<CaptureSource> captureCopy() override;
  void findBarShow() override;

 protected:
  /// Takes `data` (started) and makes its editing state; nothing may be open.
  void adopt(std::unique_ptr<NoteData> data);
  /// Ends the open note: the editing state first (it leaves its frame), then the data.
  void release();

  std::unique_ptr<NoteData> data_;
  std::unique_ptr<NoteEditState> edit_;  // the frame shows it but does not own it
};
