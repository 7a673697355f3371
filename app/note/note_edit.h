#pragma once
// The view that shows the body of one open note in the embeddable editor. `NoteEdit` is what
// the view is built from; `NoteEditState` is the view: it attaches itself to the NoteData,
// places the caret where the user left it (a stored note's body takes the keyboard there when
// the view first shows), builds the editor and binds the controller's "save" event and the
// note's changes from elsewhere to the NoteData, which owns the save and its sync state
// (note_save.cpp) and the reload (note_reload.cpp). A view shows one NoteData for its life.
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

#include "app/note/note_data.h"
#include "vxedit/controller/edit_mode.h"
#include "vxedit/editor/editor.h"
#include "vxnote/note_item.h"

class MyNoteDoc;
class VxeScaffold;

struct NoteEdit {
  NoteData *noteData = nullptr;
  VxeEditMode editMode = VxeEditMode::editable();
  /// Nothing can be edited or selected and the whole document is laid out at its natural
  /// height (capturing the note as an image).
  bool fullView = false;
};

class NoteEditState : public QWidget {
  Q_OBJECT
 public:
  explicit NoteEditState(NoteEdit config, QWidget *parent = nullptr);
  ~NoteEditState() override;

  const NoteEdit &config() const { return config_; }
  NoteData *noteData() const { return config_.noteData; }
  NoteItem *note() const;
  MyNoteDoc *noteDoc() const;
  VxeEditor *editor() const { return editor_; }
  /// What the note's data last knew of the note it shows (its sync state, shared by every view
  /// of the note).
  NoteSeen &lastSeen;

  /// Takes a new edit mode (the NoteData stays the same).
  void setConfig(NoteEdit config);
  /// Rebuilds the editor (a new controller, a new edit mode).
  void uiRefresh();
  /// Removes the editor at once: before its document's tree is replaced, no view of the old
  /// lines may paint again.
  void editorDrop();

  // ---- bound to the note's data (note_save.cpp, note_reload.cpp)
  QCoro::Task<NoteItem *> doSaveSyncFinish(bool finish = true);
  /// The application is paused: saved without finishing.
  void appPaused();
  QCoro::Task<> handleNoteUpdate(NoteItem *item);
  void updateDoc(NoteItem &item, std::optional<QString> pubKey = {});

  /// Adds the file as an attachment of the note, up to 10 MiB; a larger file is refused with
  /// "File upload" / "You cannot upload files over 10Mb." and gives null.
  QCoro::Task<NoteItem::Ptr> doUpload(QString path);
  static constexpr qint64 kUploadMaxBytes = 10 * 1024 * 1024;

  // ---- files dropped on the note (note_drop.cpp)
  /// Whether a drop is taken now: only while the application shows the screen "main".
  static bool dropEnabled();
  /// Hands the dropped files, one after the other in order, to the file insert dialog with the
  /// note's controller, then rebuilds the editor. Without a controller nothing happens.
  QCoro::Task<> filesDrop(QStringList paths);

 signals:
  /// A save of the note stored something (relayed from the NoteData).
  void saved();

 protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void init();
  /// The keyboard goes to the body at its caret, which the editor shows and scrolls to.
  void bodyFocus();
  void clean1();
  /// Listens for changes from elsewhere of the items the note shows now.
  void watch();
  void editorBuild();

  NoteEdit config_;
  QPointer<VxeEditor> editor_;
  std::unique_ptr<QObject> imageDelegate_;
  std::vector<NoteItem::Ptr> watched_;
  bool focusOnShow_ = false;  // a stored note takes the keyboard into its body when first shown
};
