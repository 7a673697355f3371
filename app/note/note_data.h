#pragma once
// One open note in one editor: the item shown, its body and title documents with their
// controllers, the focus nodes and keys through which the views of the note screen find each
// other, the start timer, the cache of the table of contents' focus line, and the one save in
// flight. Made by an opener after `prepareNoteItem`, started by `initNoteData`, ended by
// `cleanup`:
//
//   NoteItem *item = co_await prepareNoteItem({.strId = id});
//   auto data = std::make_unique<NoteData>(item->self());
//   co_await data->initNoteData();
//   auto *view = new NoteEditState(NoteEdit{data.get()}, parent);   // note_edit.h
//   ...
//   data->cleanup();
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/note/note_doc.h"
#include "app/script/my_lua.h"
#include "cobase/clock.h"
#include "render/focus_node.h"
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
  /// A new body controller with the offsets; the previous one is kept until the next
  /// replacement (views may still hold it while they rebuild).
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

  // ---- the one save in flight (note_save.cpp)
  bool saving() const { return saving_; }

  // ---- the save state (note_data.cpp)
  /// Whether the note holds edits not saved yet (the body's or the title's change notifier).
  bool unsaved() const;
  /// An edit of the note: the idle save is due `kIdleSaveMs` after the last one, through the
  /// one save of the editing state, so a crash loses at most that moment of typing.
  void edited();
  static constexpr int kIdleSaveMs = 2000;

 signals:
  /// A save of this note ended (stored, skipped or failed).
  void saveEnded();
  /// `unsaved()` may have changed.
  void saveStateChanged();

 private:
  friend class NoteEditState;
  friend class NoteSaveGuard;
  void titleInit();
  /// Relays the change notifier of a new body or title document as `saveStateChanged`.
  void saveStateWatch(MyNoteDoc &doc);
  void idleSave();
  std::unique_ptr<NoteController> controller_;
  std::unique_ptr<NoteController> retired_;  // the controller replaced last
  std::unique_ptr<NoteTitleController> titleController_;
  QTimer initTimer_;
  CoTimer idleSave_;
  VxeLine *tocCacheLine_ = nullptr;
  std::optional<QDateTime> tocCacheTime_;
  VxeLine *tocCacheResult_ = nullptr;
  bool tocCacheValid_ = false;
  bool saving_ = false;
  bool loadingMore_ = false;
};
