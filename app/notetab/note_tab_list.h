#pragma once
// The note list panel: a header of list actions over the rows of the note tab's list. Rows are
// drawn, not made as widgets, so a folder of thousands of notes costs only the visible rows.
#include <QAbstractScrollArea>
#include <QPointer>

#include "app/notetab/note_list_item.h"
#include "app/notetab/row_view.h"

class NoteTabState;
class QToolButton;

/// The scrolling rows.
class NoteListView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit NoteListView(NoteTabState &tab, QWidget *parent = nullptr);
  /// The row height of the current view mode.
  int rowHeight() const;
  /// The row under a viewport position, or -1.
  int rowAt(const QPoint &pos) const;
  /// The drop zone of a viewport position over row `row`.
  DropZone zoneAt(const QPoint &pos, int row) const;
  /// Re-reads the rows (after a list build).
  void rowsChanged();

 protected:
  void paintEvent(QPaintEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dragMoveEvent(QDragMoveEvent *e) override;
  void dragLeaveEvent(QDragLeaveEvent *e) override;
  void dropEvent(QDropEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  /// The end marker and the pin list's separator say what they are; the pointer leaving the
  /// rows unlights the hovered one.
  bool viewportEvent(QEvent *e) override;

 private:
  const std::vector<NoteListItem> &rows() const;
  /// Row `row`'s rectangle in the viewport.
  QRect rowRect(int row) const;
  /// The tooltip of the icon of row `row` under `pos`: a mark's or the menu button's.
  QString iconTipAt(int row, const QPoint &pos) const;
  /// The left icon's tap: the note gets or loses the star (the system tag), then syncs.
  QCoro::Task<> starToggle(NoteItem::Ptr item);
  void paintRow(QPainter &p, const NoteListItem &row, int index, const QRect &r);
  /// The row's context menu: marks the row, saves the open note, shows the entries and starts
  /// the chosen action; the mark and the tab's menu flag are cleared however it ends.
  void openMenu(int row, const QPoint &globalPos);
  QCoro::Task<> menuRun(NoteItem::Ptr item, QPoint globalPos);
  NoteTabState &tab_;
  int pressRow_ = -1;
  QPoint pressPos_;
  int dropRow_ = -1;
  DropZone dropZone_ = DropZone::middle;
  bool pointerIn_ = false;  // the pointer is over the rows
};

/// The header and the rows.
class NoteTabList : public QWidget {
  Q_OBJECT
 public:
  explicit NoteTabList(NoteTabState &tab, QWidget *parent = nullptr);
  NoteListView *view() const { return view_; }
  /// Deletes every item of both bins, then synchronises; tells "Trash" when something went.
  QCoro::Task<> doEmptyTrash();

 protected:
  /// The header's icons are pictures in the colours of the theme they were drawn in: a new
  /// theme's palette draws them again.
  void changeEvent(QEvent *e) override;

 private:
  void headerRefresh();
  /// The next sort mode of the shown group's type, stored; the rows are built again in it.
  QCoro::Task<> sortOrderNext();
  /// Flips between the archived notes and the change list of the other notes.
  QCoro::Task<> archiveToggle();
  QCoro::Task<> showEmptyDailyToggle();
  NoteTabState &tab_;
  NoteListView *view_;
  QToolButton *changeList_, *viewMode_, *addFolder_, *addNote_, *emptyTrash_, *tagList_;
  QToolButton *sortOrder_, *showEmptyDaily_, *newNote_, *archive_;
  QWidget *divider_;
};
