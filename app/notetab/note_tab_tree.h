#pragma once
// The folder tree panel: "All notes", "Shared list", "Trash", the note package and its folders,
// drawn from the note tab's tree rows. Rows take taps, the group menu and drops; folder rows
// can be dragged.
#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <array>
#include <functional>

#include "app/notetab/note_list_item.h"
#include "app/notetab/tree_group.h"
#include "vxedit/items/icon_table.h"

class NoteTabState;
class QToolButton;

/// The icon of a tree row: a glyph per group type; a folder's own icon when its "icon" names an
/// entry of the editor's icon table (in the colour of a non-empty "iconCr"), else the folder.
struct TreeRowIcon {
  IconGlyph glyph;
  std::optional<QColor> color;  // none: the row's text colour
};
TreeRowIcon treeRowIcon(const TreeGroup &row);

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

/// Whether the folder of a folder row is folded (its strId is in the stored folding list).
bool treeRowFolded(const TreeGroup &row);
/// Whether a folder or divider row lies under a folded folder (any ancestor below the top
/// package), and so takes no space.
bool treeRowHidden(const TreeGroup &row);
/// The fold button a folder row shows: "+" when folded, "-" while hovered with a child folder,
/// none otherwise.
QString treeRowFoldText(const TreeGroup &row, bool hovered);
/// Stores `folder` as folded or unfolded, then announces a change without an item, upon which
/// the note tab rebuilds its tree and list.
QCoro::Task<> treeFoldSet(NoteItem::Ptr folder, bool folded);

/// Rows of tree groups, one per group, indented by level: taps, folding, the group menu, drags
/// of folder rows and drops on every row. The folder tree and the folder choice dialog each give
/// it their rows, the group drawn as current and what a tap does.
class NoteTreeView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  struct Source {
    std::function<const std::vector<TreeGroup::Ptr> &()> rows;
    std::function<TreeGroup::Ptr()> current;
    std::function<void(TreeGroup::Ptr)> tap;
    /// The tab whose tree and list the group menu rebuilds after a change; none in the dialog.
    QPointer<NoteTabState> tab;
  };
  explicit NoteTreeView(Source source, QWidget *parent = nullptr);
  static constexpr int kRowHeight = 26;
  static constexpr int kFoldWidth = 50, kFoldHeight = 24;
  /// The index in the rows of the row drawn at `pos`, or -1.
  int rowAt(const QPoint &pos) const;
  /// The rows that are drawn, in order (rows under folded folders are left out).
  const std::vector<int> &shownRows() const { return shown_; }
  /// Where the fold button of the drawn row `index` (a row index) sits; empty without one.
  QRect foldButtonRect(int index) const;
  /// Takes the rows anew (after they, their items' children or the folding changed).
  void rowsChanged();
  /// The count drawn beside row `index` (a row index); empty for none.
  QString countText(int index) const;

 protected:
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;
  void leaveEvent(QEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dragMoveEvent(QDragMoveEvent *e) override;
  void dragLeaveEvent(QDragLeaveEvent *e) override;
  void dropEvent(QDropEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  const std::vector<TreeGroup::Ptr> &rows() const { return source_.rows(); }
  /// The row's rectangle in the viewport from its place among the drawn rows.
  QRect rowRect(int shownIndex) const;
  QCoro::Task<> foldSet(NoteItem::Ptr folder, bool folded);
  QCoro::Task<> groupMenuRun(NoteItem::Ptr item, QString value);
  Source source_;
  const ClLogger logger{QStringLiteral("noteTreeItem")};
  std::vector<int> shown_;
  // Per row, read from the row's children at its first paint (the child folder at its first
  // hover) and kept until the row or the number of its children changes: a refresh, resize or
  // repaint with the same rows reads no children.
  struct RowFacts {
    TreeGroup::Ptr row;  // held, so that a new row never takes its address
    std::array<qsizetype, 2> children{};
    QString count;
    std::optional<bool> childFolder;
  };
  mutable std::vector<RowFacts> facts_;
  RowFacts &factsOf(int index) const;
  QString foldText(int index) const;
  int hoverRow_ = -1;
  int pressRow_ = -1;
  QPoint pressPos_;
  int dropRow_ = -1;
  DropZone dropZone_ = DropZone::middle;
};

/// The folder tree panel: the note tab's tree rows; a tap shows the row's group.
class NoteTabTree : public NoteTreeView {
  Q_OBJECT
 public:
  explicit NoteTabTree(NoteTabState &tab, QWidget *parent = nullptr);
};
