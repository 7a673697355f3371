#pragma once
// The folder tree panel: "All notes", "Shared list", "Trash", the note package and its folders,
// drawn from the note tab's tree rows. Rows take taps, the group menu and drops; folder rows
// can be dragged.
#include <QAbstractScrollArea>

#include "app/notetab/note_list_item.h"
#include "app/notetab/tree_group.h"

class NoteTabState;

/// Whether the tree row of `row` is drawn as current while `current` is the shown group.
bool treeRowIsCurrent(const TreeGroup &row, const TreeGroup *current);
/// The count beside a tree row: notes of a folder (no dividers or folders), both bins' entries
/// (folders included) for the trash; none for rows without an item.
std::optional<int> treeRowCount(const TreeGroup &row);
/// Moves the payload of a drop on the tree row of `target` in `zone` (packages always take the
/// middle). False when nothing moves. Writes in `txn`.
QCoro::Task<bool> treeRowDrop(Txn txn, NoteItem *dragged, NoteItem *target, DropZone zone);
/// Whether a tree row takes the payload: rows with an item that is not a bin.
bool treeRowAccepts(const TreeGroup &row, const NoteDragItem &payload);

class NoteTabTree : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit NoteTabTree(NoteTabState &tab, QWidget *parent = nullptr);
  static constexpr int kRowHeight = 26;
  int rowAt(const QPoint &pos) const;

 protected:
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dragMoveEvent(QDragMoveEvent *e) override;
  void dropEvent(QDropEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  void rowsChanged();
  NoteTabState &tab_;
  int pressRow_ = -1;
  QPoint pressPos_;
  int dropRow_ = -1;
  DropZone dropZone_ = DropZone::middle;
};
