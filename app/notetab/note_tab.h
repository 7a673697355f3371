#pragma once
// The note tab widget the main screen hosts: the folder tree, the note list and the editor area
// in a split bar whose widths are the user's settings. Left layout: tree, list, editor. Right
// layout ("app.rightLayout"): the editor first and the list after it; the tree floats over the
// editor's right edge while shown, and with "note.autoHideTree" the list floats there too,
// opened by the hover strip ("note.hoverShowSideBar") or a tree click, closed by the pointer
// entering the note and by a tap into it. The list column holds the note list over the open
// note's table of contents: in a proportional split, or ("app.hideToc") the list 200 high over
// the contents, taking the whole column while the pointer holds it or a row menu is open.
#include <QPointer>
#include <QWidget>
#include <optional>

class NoteTabState;
class NoteTabTree;
class NoteTreeHeader;
class NoteTags;
class NoteTabList;
class SplitBar;

class NoteTab : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kStripWidth = 15;
  static constexpr int kStripBoxHeight = 200;
  static constexpr int kHiddenTocListHeight = 200;

  /// `state` must outlive the tab; `editorArea` (the open note's frame, may be a placeholder)
  /// becomes the tab's child.
  NoteTab(NoteTabState &state, QWidget *editorArea, QWidget *parent = nullptr);

  NoteTabState &state() const { return state_; }
  NoteTabTree *tree() const { return tree_; }
  /// The header above the tree, which stays while the tags panel takes the tree's place.
  NoteTreeHeader *treeHeader() const { return treeHeader_; }
  /// The header over the tree or the tags panel: the tab's left panel.
  QWidget *treeColumn() const { return treeColumn_; }
  /// The tags panel while it is shown, else null.
  NoteTags *tags() const;
  NoteTabList *list() const { return list_; }
  /// The column of the note list and the table of contents.
  QWidget *listColumn() const { return listColumn_; }
  /// The table of contents now under the list (an empty panel without a note).
  QWidget *tocPanel() const { return toc_; }
  /// Puts `toc` (the open note's table of contents; null: an empty panel) under the list. The
  /// caller owns it and takes it away again with `setTocPanel(nullptr)` before deleting it.
  void setTocPanel(QWidget *toc);
  SplitBar *splitBar() const { return bar_; }
  /// The floating column over the editor's right edge, or null while nothing floats.
  QWidget *overlay() const { return overlay_; }
  /// The hover strip's box, or null without the strip.
  QWidget *hoverBox() const { return shape_ && shape_->strip ? hoverBox_ : nullptr; }

  /// Puts `panel` (null: none) over the list column, top to bottom, with a 1-pixel divider on
  /// its left: from the tree's right edge `leftExtra` wider than the list in the left layout, at
  /// the right edge `rightExtra` wider than the list in the right layout. The tab owns it; the
  /// panel shown before is deleted.
  void setSidePanel(QWidget *panel, int leftExtra = 0, int rightExtra = 0);
  /// The frame of the side panel shown now (its divider and the panel), or null.
  QWidget *sideFrame() const { return side_; }

  /// Lays the tab out again when the settings or the floating flags changed since the last time.
  void relayout();

 protected:
  void resizeEvent(QResizeEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  struct Shape {
    bool right = false, autoHide = false, strip = false, treeFloats = false, listFloats = false;
    bool tags = false;  // the tags panel stands in place of the folder tree
    bool operator==(const Shape &) const = default;
  };
  Shape shapeNow() const;
  void build(const Shape &shape);
  void placeOverlay();
  void placeSide();
  /// Lays the list column out again from the settings and the hover flags.
  void buildListColumn();
  /// Puts the header and then the tags panel, the tree, or (floating) the tree in a frame that
  /// closes the on-screen keyboard into the tree column.
  void buildTreeColumn(const Shape &shape);

  NoteTabState &state_;
  NoteTabTree *tree_;
  NoteTreeHeader *treeHeader_;
  QWidget *treeColumn_;
  QPointer<QWidget> treeDismiss_;
  /// Made while the left layout shows the tag list, dropped when it is hidden.
  QPointer<NoteTags> tags_;
  NoteTabList *list_;
  QWidget *listColumn_;
  QWidget *tocEmpty_;
  QWidget *toc_;
  SplitBar *listSplit_ = nullptr;
  std::optional<std::pair<bool, bool>> listShape_;  // "app.hideToc", and the list taking the column
  QWidget *editorArea_;
  QWidget *strip_;
  QWidget *hoverBox_ = nullptr;
  SplitBar *bar_ = nullptr;
  QWidget *overlay_ = nullptr;
  QWidget *side_ = nullptr;
  int sideLeftExtra_ = 0, sideRightExtra_ = 0;
  std::optional<Shape> shape_;
};
