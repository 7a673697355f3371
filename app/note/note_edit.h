#pragma once
// The view that shows the body of one open note in the embeddable editor, and the one place
// where a note is saved. `NoteEdit` is what the view is built from; `NoteEditState` is the view:
// it attaches itself to the NoteData, places the caret where the user left it, builds the
// editor, listens to the controller's "save" event and to changes of the note from elsewhere,
// and owns saving (note_save.cpp) and reloading (note_reload.cpp).
//
// A note is saved only by `doSaveSyncFinish`. One save runs at a time per NoteData: a second
// trigger waits for the first and then looks again, so two triggers never store a new note
// twice; a keystroke typed while a save waits keeps its change mark for the next save.
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

#include "vxedit/controller/edit_mode.h"
#include "vxedit/editor/editor.h"
#include "vxnote/note_item.h"

class NoteData;
class MyNoteDoc;
class MyNoteSubDoc;
class VxeScaffold;

struct NoteEdit {
  NoteData *noteData = nullptr;
  VxeEditMode editMode = VxeEditMode::editable();
  /// Nothing can be edited or selected and the whole document is laid out at its natural
  /// height (capturing the note as an image).
  bool fullView = false;
};

/// What the editor last knew of its note's stored version: the revision the store set when it
/// applied a pull or took this device's upload ("srev") and the modification time of this
/// device's last store of it. A change from elsewhere is newer by a higher revision, or by a
/// later local store at the same revision; another device's clock is never compared. The
/// upload of the version the editor knows only moves the revision: that is no change.
struct NoteSeen {
  qint64 srev = 0;
  QDateTime mts;
  static NoteSeen of(const NoteItem &item);
  bool olderThan(const NoteSeen &now) const;
  /// The item holds the version this one knows, as this device uploaded it since.
  bool uploadedAs(const NoteItem &item) const;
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
  /// What the editor last knew of the note it shows (one note: its item; the daily view: each
  /// day memo by its record id).
  NoteSeen lastSeen;
  NoteSeen &seenOf(const NoteItem &item);

  /// Shows another NoteData (or the same one again): the old note's callbacks go first.
  void setConfig(NoteEdit config);
  /// Rebuilds the editor (a new controller, a new edit mode).
  void uiRefresh();
  /// Removes the editor at once: before its document's tree is replaced, no view of the old
  /// lines may paint again.
  void editorDrop();
  /// The controller's event listener: "save" starts a save without finishing the route.
  void onNotiController(const QString &event);

  // ---- saving (note_save.cpp)
  /// The only save: stores every changed sub-document, keeps scroll and caret, synchronises
  /// the group (main window) and, with `finish`, closes the route. The saved item, or null when
  /// nothing was saved. Store failures reach the caller with the change marks kept.
  QCoro::Task<NoteItem *> doSaveSyncFinish(bool finish = true);
  /// The application is paused: saved without finishing.
  void appPaused();
  /// A save without finishing that no caller awaits (a pause in typing, the controller's
  /// "save", the application paused).
  void saveDetached();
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

  // ---- changes from elsewhere (note_reload.cpp)
  /// A changed item: a clean note reloads with its scroll and caret line kept, an edited one
  /// warns once per newer version and keeps the edit.
  QCoro::Task<> handleNoteUpdate(NoteItem *item);
  /// Reloads the body from the item, keeping the scroll offset and the caret's line.
  void updateDoc(NoteItem &item, std::optional<QString> pubKey = {});
  /// The item holds a version made elsewhere while this editor holds edits of its own: the
  /// edits made here since the editor's base are merged three ways into that version, which
  /// the editor then shows, marked for the next save (its undo history starts anew). False,
  /// with nothing changed, when the merge cannot place them (both sides changed the same text).
  bool mergeFromElsewhere(NoteItem &item);

 signals:
  /// A save stored something (for tests and the chrome).
  void saved();

 protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

 private:
  void init();
  void clean1();
  QCoro::Task<> saveUnawaited();
  void editorBuild();
  QCoro::Task<NoteItem *> doSave();
  QCoro::Task<NoteItem::Ptr> saveSubDoc(MyNoteSubDoc *subDoc, NoteItem::Ptr item);
  QCoro::Task<> syncAndFinish(QString message, bool finish);
  QCoro::Task<> saveScrollInfo();
  bool canFormat() const;

  NoteEdit config_;
  QPointer<VxeEditor> editor_;
  std::unique_ptr<QObject> imageDelegate_;
  std::vector<NoteItem::Ptr> watched_;
  std::map<qint64, NoteSeen> dailySeen_;
  /// The newest remote version already warned about, so one version warns once.
  std::optional<NoteSeen> warnedFor_;
  /// The note's data as this editor last loaded or saved it: the base of a merge. Held as the
  /// item holds it, so a stored text is parsed only when a merge needs it.
  ItemContent base_ = Json::object();
};
