#pragma once
// One open note in one editor: the item shown, its body and title documents with their
// controllers, the focus nodes and keys through which the views of the note screen find each
// other, the start timer, the cache of the table of contents' focus line, and the note's save
// with its sync state: the one owner that the editor, the save buttons and the openers bind to.
// Made by an opener after `prepareNoteItem`, started by `initNoteData`, ended by `cleanup`:
//
//   NoteItem *item = co_await prepareNoteItem({.strId = id});
//   auto data = std::make_unique<NoteData>(item->self());
//   co_await data->initNoteData();
//   auto *view = new NoteEditState(NoteEdit{data.get()}, parent);   // note_edit.h
//   ...
//   data->cleanup();
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>

#include "app/note/merge_base.h"
#include "app/note/note_doc.h"
#include "app/script/my_lua.h"
#include "cobase/clock.h"
#include "render/focus_node.h"
#include "vxedit/controller/edit_mode.h"
#include "vxedit/controller/view_api.h"
#include "vxnote/note_item.h"

class NoteController;
struct ControllerOpt;
class NoteTitleController;
class NoteEditState;
class VxeLine;
class VxeSubDoc;
class ScriptItem;

/// A view of the note screen that an open note's key finds: the title row, the table of
/// contents, the path bar, the note frame. The note core only asks it to rebuild.
class NoteViewState {
 public:
  virtual ~NoteViewState() = default;
  virtual void uiRefresh() = 0;
  /// The table of contents: its lines recomputed, then rebuilt.
  virtual void refreshAll() { uiRefresh(); }
};
using NoteViewKey = VxeViewKey<NoteViewState>;

/// What `prepareNoteItem` opens; every field is optional.
struct NoteOpenArgs {
  std::optional<QString> jsonStr;               // a note window's copy, sent by the main window
  std::optional<QString> parentNoteGroupStrId;  // a new note: the folder to create it in
  std::optional<QString> pubKey;                // a publication, with `pw`
  std::optional<QString> pw;
  std::optional<QString> strId;  // a stored note, or "dailyMemo"
};

/// Decides the item to open: a note-window copy, a publication read from the server, the new
/// note placeholder, the daily view or today's day memo, a stored note (decrypted when its
/// password is held), or the deleted placeholder for a string id without row. A publication's
/// password is kept in memory on the item, so that its saves send it back.
QCoro::Task<NoteItem::Ptr> prepareNoteItem(NoteOpenArgs args);

class JointEdit;
class MyNoteSubDoc;

/// A save's new content `map` into `item`. The content the item had, a tree as large as the
/// note, takes about as long to free as the save took to build the new one: it is freed on a
/// worker, off the thread the user types on (nothing points into it once the item let it go).
void itemContentReplace(NoteItem &item, Json map);

/// What the note's open copy last knew of its stored version: the revision the store set when
/// it applied a pull or took this device's upload ("srev") and the modification time of this
/// device's last store of it. A change from elsewhere is newer by a higher revision, or by a
/// later local store at the same revision; another device's clock is never compared. The
/// upload of the version the copy knows only moves the revision: that is no change.
struct NoteSeen {
  qint64 srev = 0;
  QDateTime mts;
  static NoteSeen of(const NoteItem &item);
  bool olderThan(const NoteSeen &now) const;
  /// The item holds the version this one knows, as this device uploaded it since.
  bool uploadedAs(const NoteItem &item) const;
};

class NoteData : public QObject {
  Q_OBJECT
 public:
  explicit NoteData(NoteItem::Ptr item);
  ~NoteData() override;

  bool firstBuildDone = false;
  NoteItem::Ptr item;
  std::unique_ptr<MyNoteDoc> noteDoc;
  std::unique_ptr<MyNoteTitle> titleDoc;
  std::unique_ptr<JointEdit> joint;  // while the note takes part in joint editing (joint_edit.h)
  NoteEditState *edit = nullptr;     // the editing state of the note's editor, while it lives

  FocusNode titleFocus;
  FocusNode editFocus;
  NoteViewKey titleKey{"titleKey"};
  NoteViewKey tocKey{"tocKey"};
  NoteViewKey notePathKey{"notePathKey"};
  NoteViewKey editWrapKey{"NoteEditWrap"};
  NoteViewKey toolbarKey{"noteToolbar"};

  std::optional<qint64> placeCaretLineId;  // consumed once by the editing state
  bool toolbarAbove = true;                // copied into every body controller
  bool titleEditRequested = false;
  /// Whether the note's scripts and expressions may run (false: a foreign note the user did
  /// not allow; expressions then keep their stored results).
  bool scriptsAllowed = true;

  NoteController *controller() const { return controller_.get(); }
  NoteTitleController *titleController() const { return titleController_.get(); }
  /// What the script engine works on: the body document and its controller.
  MyLuaNote luaNote() const;

  /// Builds documents and controllers. Throws ErrorMsg for a document of a newer format.
  QCoro::Task<> initNoteData(std::optional<qint64> placeCaretLineId = {});
  /// A new body controller with the offsets; the previous one is deleted once control is back
  /// in the event loop (the call that replaced it may still be running in it).
  NoteController *controllerInit(int scrollOffset, int caretOffset);
  /// The factory of the body controller; the note dialog makes its own.
  virtual std::unique_ptr<NoteController> controllerGen(int scrollOffset, int caretOffset);
  /// The options every body controller of this note is made with.
  ControllerOpt controllerOpt(int scrollOffset, int caretOffset) const;
  /// Fills the body with the day memos of the daily list.
  void dailyInit();
  /// In the developer-debug mode, starts the document's replay twin (after every load).
  void testInitDev();
  /// The daily view at its very top: five more day memos, the first line kept in view.
  QCoro::Task<> onScroll();
  /// The line of the table of contents that holds the caret, or null; cached while neither the
  /// focus line nor the document's change time moved.
  VxeLine *focusTocLine();
  /// Ends the open note: timers, the title's focus, the controller.
  void cleanup();

  // ---- scripts (note_scripts.cpp)
  /// Reads the item's scripts into the body and runs them after the next event-loop turn.
  void scriptInit();
  /// Runs every script on each of its line targets that exists; the first failure stops.
  void scriptRunAll();
  /// Runs one script for one line; its result replaces the line's text (no undo entry).
  void scriptRun(VxeLine *line, ScriptItem &script);

  // ---- the save and its sync state (note_save.cpp)
  /// The only save: stores every changed sub-document, keeps scroll and caret, synchronises
  /// the group (main window) and, with `finish`, closes the route. The saved item, or null when
  /// nothing was saved. Store failures reach the caller with the change marks kept. One save
  /// runs at a time: a second trigger waits for the first and then looks again, so two
  /// triggers never store a new note twice; a keystroke typed while a save waits keeps its
  /// change mark for the next save.
  QCoro::Task<NoteItem *> doSaveSyncFinish(bool finish = true);
  /// A save without finishing that no caller awaits (a pause in typing, the controller's
  /// "save", the application paused).
  void saveDetached();
  bool saving() const { return saving_; }
  /// Whether the note holds edits not saved yet (the body's or the title's change notifier).
  bool unsaved() const;
  /// An edit of the note: the idle save is due `kIdleSaveMs` after the last one, so a crash
  /// loses at most that moment of typing.
  void edited();
  static constexpr int kIdleSaveMs = 2000;
  /// What the note's copy last knew of the note it shows (one note: its item; the daily view:
  /// each day memo by its record id), moved by its own saves, uploads and reloads.
  NoteSeen lastSeen;
  NoteSeen &seenOf(const NoteItem &item);

  // ---- changes from elsewhere (note_reload.cpp)
  /// A changed item: a clean note reloads with its scroll and caret line kept, an edited one
  /// warns once per newer version and keeps the edit.
  QCoro::Task<> handleNoteUpdate(NoteItem *changed);
  /// Reloads the body from `from` (its scripts too), keeping the scroll offset and the caret's
  /// line.
  void updateDoc(NoteItem &from, std::optional<QString> pubKey = {});
  /// The item holds a version made elsewhere while this copy holds edits of its own: the edits
  /// made here since the copy's base are merged three ways into that version, which the editor
  /// then shows, marked for the next save (its undo history starts anew). False, with nothing
  /// changed, when the merge cannot place them (both sides changed the same text).
  bool mergeFromElsewhere(NoteItem &changed);

 signals:
  /// A save of this note ended (stored, skipped or failed).
  void saveEnded();
  /// `unsaved()` may have changed.
  void saveStateChanged();
  /// A save stored something.
  void saved();
  /// The items the note shows were replaced (a new note's first store, more day memos): who
  /// listens for their changes from elsewhere listens to the new ones.
  void itemsReplaced();

 private:
  friend class NoteSaveGuard;
  void titleInit();
  /// The body's root line, which holds the note's name, takes the title's default size.
  void titleSizeDefault();
  /// The title shows the name the body now holds (another device renamed the note), unless it
  /// holds an edit of its own.
  void titleFollowBody();
  /// Where the save stands from the store's side: the copy's base and the versions it knows.
  void seenReset();
  /// The rights of the editor that shows the note; without one, those of its body controller.
  VxeEditMode editRights() const;
  QCoro::Task<> saveUnawaited();
  QCoro::Task<NoteItem *> saveRun(bool finish);
  QCoro::Task<NoteItem *> doSave();
  QCoro::Task<NoteItem::Ptr> saveSubDoc(MyNoteSubDoc *subDoc, NoteItem::Ptr item);
  QCoro::Task<> syncAndFinish(QString message, bool finish);
  QCoro::Task<> saveScrollInfo();
  /// Makes the scripts of `from` the body's script list.
  void scriptsRead(const NoteItem &from);
  /// Deletes the replaced controllers still pending: they point at the document.
  void retiredDrop();
  /// Relays the change notifier of a new body or title document as `saveStateChanged`.
  void saveStateWatch(MyNoteDoc &doc);
  void idleSave();
  std::unique_ptr<NoteController> controller_;
  /// Replaced controllers whose deferred delete is pending.
  std::vector<QPointer<NoteController>> retired_;
  std::unique_ptr<NoteTitleController> titleController_;
  QTimer initTimer_;
  CoTimer idleSave_;
  VxeLine *tocCacheLine_ = nullptr;
  std::optional<QDateTime> tocCacheTime_;
  VxeLine *tocCacheResult_ = nullptr;
  bool tocCacheValid_ = false;
  bool saving_ = false;
  bool loadingMore_ = false;
  std::map<qint64, NoteSeen> dailySeen_;
  /// The newest remote version already warned about, so one version warns once.
  std::optional<NoteSeen> warnedFor_;
  /// The user was told that the open note was deleted on another device.
  bool deletedTold_ = false;
  /// The note's data as this copy last loaded or saved it: the base of a merge.
  MergeBase base_;
};
