#pragma once
// The state of the note tab: the folder tree's rows, the note list's rows, the current tree
// group, and the operations that change them. `openNote` is the one way a note is shown in the
// main window. No widgets: the panels draw this state and listen to its signals.
#include <QObject>
#include <memory>
#include <vector>

#include "app/notetab/note_list_item.h"
#include "app/notetab/note_opener.h"
#include "app/notetab/tree_group.h"

class NoteTabState : public QObject {
  Q_OBJECT
 public:
  /// Registers on the note store's notifier for its life; `opener` shows notes (may be null
  /// until the editing core is there: opening a note then only moves the list).
  explicit NoteTabState(NoteOpener *opener, QObject *parent = nullptr);
  ~NoteTabState() override;

  void setOpener(NoteOpener *opener) { opener_ = opener; }
  NoteOpener *opener() const { return opener_; }

  std::vector<TreeGroup::Ptr> treeGroupList;
  std::optional<std::vector<NoteListItem>> noteListItems;  // none until the first listBuild
  std::vector<TreeGroup::Ptr> groupHistory;                // back stack of the list taps
  NoteListShare share;
  bool hoverHold = false;
  bool rowMenuOpen = false;
  bool treeVisible = false;
  bool listVisible = false;
  bool tagListVisible = false;
  const ClLogger logger{QStringLiteral("noteTab")};

  /// The group the list shows (mirrored into NoteHelper's current group type).
  TreeGroup::Ptr curGroup() const { return curGroup_; }
  void setCurGroup(TreeGroup::Ptr group);

  /// Starts the tab: the change list when no group is current, then tree and list in one
  /// transaction (awaited here; the caller may spawn it). With `noteFollows` (a start that
  /// opens its saved note next, whose folder the list then shows) only the tree is built and
  /// the change list is read only once it is to be shown.
  QCoro::Task<> init(bool noteFollows = false);

  /// Shows a note (or opens a folder as the list) after saving and releasing the open one.
  /// Failures show "Open Note" / "Failed to open note"; the call then ends normally.
  QCoro::Task<> openNote(std::optional<QString> strId, std::optional<QString> groupStrId,
                         bool keepChangeList = false, std::optional<qint64> lineId = std::nullopt,
                         std::optional<QString> searchStr = std::nullopt);

  /// The list's rows for the current group (nothing without one). Fails for a group type it
  /// does not know.
  QCoro::Task<> listBuild(Txn txn);
  /// The tree's rows: All notes, Shared list, Trash, Note, then the folders in pre-order.
  QCoro::Task<> treeBuild(Txn txn);
  /// Both in one transaction of their own.
  QCoro::Task<> rebuildAll();
  /// The list alone in a transaction of its own.
  QCoro::Task<> listRebuild();

  QCoro::Task<> onTreeItemClick(TreeGroup::Ptr group);
  /// A row tap of the list: opens the note, enters the folder, or moves one folder up.
  QCoro::Task<> onListNoteTap(NoteListItem row, int index);
  /// A changed note that the list shows, still in the list's folder (or the change list): its
  /// row is updated and the list put in order again, in memory, without the tree. False when
  /// the change needs a rebuild (a folder, a move, a list read from the database).
  bool rowUpdate(const NoteItem *item);
  /// The store's notice: rebuilds tree and list, never two at once; notices during a rebuild
  /// fold into exactly one more pass. Answers when this call's passes are done.
  QCoro::Task<> onUpdateNoteList();
  /// The number of tree-and-list rebuild passes run so far (what the notices cost).
  int rebuildPasses() const { return rebuildPasses_; }

  // The pointer rules of the floating tree and list (the right layout). Each changes the flags
  // and tells the panels: `listPanelRefreshed` for the list column alone, `refreshed` for the tab.
  static constexpr qint64 kTreeLeaveGraceMs = 99;
  static constexpr double kListHoverEdge = 50;
  /// Into the tree: holds the hover, refreshing only the list column.
  void treeHoverEnter();
  /// Out of the tree: remembers when, drops the hold, refreshes only the list column.
  void treeHoverLeave();
  /// A move over the list panel at `x` from its left edge: opens the floating tree, except near
  /// the left edge unless the pointer came straight from the tree.
  void listHoverMove(double x);
  void listHoverLeave();
  /// The pointer entered the open note's editor: the floating tree closes.
  void editorEntered();
  /// Both floating panels open: the hover strip's box, the frame's "Show SideBar".
  void sideBarShow();
  /// A tap into the note: both floating panels close.
  void noteTapped();

  QCoro::Task<> newNote();
  /// Asks a folder name and adds the folder under `parent`, stores and synchronises it.
  QCoro::Task<> addGroup(NoteItem::Ptr parent);
  QCoro::Task<> changeChangeList();
  QCoro::Task<> tagSet(bool show);

  /// The sort mode of a group kind from the settings.
  static NoteListSortMode sortModeOf(TreeGroupType type);

 signals:
  void treeChanged();
  void listChanged();
  /// The whole tab should be redrawn (visibility flags, current group).
  void refreshed();
  /// Only the list column should be redrawn (hover changes).
  void listPanelRefreshed();

 private:
  QCoro::Task<> selectGroupOf(Txn txn, NoteItem *note);
  void spawnRebuild();
  NoteOpener *opener_;
  TreeGroup::Ptr curGroup_;
  bool listRebuilding_ = false;
  bool listRebuildAgain_ = false;
  bool changeListOwed_ = false;  // the change list is current but was not read yet
  int rebuildPasses_ = 0;
  std::optional<qint64> treeLeftMs_;
};

/// Asks a folder name and adds the folder under `parent`, stores and synchronises it; false when
/// cancelled or failed (the failure is shown).
QCoro::Task<bool> folderAddAsk(NoteItem::Ptr parent);

/// Marks an item of the current note list's rows as the open note (bold, blue bar).
bool isOpenNote(const NoteTabState &state, const NoteItem *item);
