#pragma once
// The folder picker: the user's folders as tree rows rooted at the note package (folding, the
// group menu and drags as in the folder tree), a "No parent" box for notes, and the buttons
// "Change" and "Cancel".
#include <QWidget>

#include "app/notetab/tree_group.h"

class NoteTreeView;
class QCheckBox;
class QPushButton;

/// The picker's choice rules, apart from its widgets.
class NoteTreeSelectState {
 public:
  explicit NoteTreeSelectState(NoteItem::Ptr item);

  NoteItem::Ptr item;
  std::optional<std::vector<TreeGroup::Ptr>> treeList;  // none until buildTree finished
  TreeGroup::Ptr selected;
  bool noParent;  // starts ticked for a memo
  const ClLogger logger{QStringLiteral("noteTreeSelect")};

  /// "Note" (type group, level 0, the note package) and then its folders from level 1.
  QCoro::Task<> buildTree(Txn txn);
  /// A folder cannot be given no parent, so only notes get the box.
  bool noParentOffered() const { return !item->noteIsGroup(); }
  void select(TreeGroup::Ptr group);
  void setNoParent(bool value);
  /// What "Change" closes with: `NoteItem::noParent()`, the selected folder, or nothing (the
  /// dialog stays open).
  NoteItem *answer() const;
};

/// The dialog body over a state; closes its dialog with the chosen item's address.
class NoteTreeSelect : public QWidget {
  Q_OBJECT
 public:
  explicit NoteTreeSelect(NoteItem::Ptr item, QWidget *parent = nullptr);
  NoteTreeSelectState &state() { return state_; }
  /// Fills the rows (after the state's tree is built).
  void refresh();
  QPushButton *changeButton() const { return change_; }
  QPushButton *cancelButton() const { return cancel_; }
  QCheckBox *noParentBox() const { return noParentBox_; }
  /// The rows; a tap selects a row's folder.
  NoteTreeView *tree() const { return tree_; }

 signals:
  /// The chosen item (null: cancelled).
  void chosen(NoteItem *item);

 private:
  NoteTreeSelectState state_;
  NoteTreeView *tree_;
  QCheckBox *noParentBox_;
  QPushButton *change_;
  QPushButton *cancel_;
};

/// Shows the picker titled "Change the parent group" for `item`: the chosen folder,
/// `NoteItem::noParent()`, or null when cancelled.
QCoro::Task<NoteItem *> popupNoteTreeSelect(QWidget *context, NoteItem::Ptr item);
