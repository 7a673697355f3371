#pragma once
// GridPinnedHeader: the header row of a table with "tblFixedHeader" kept along the top of the
// editor while the table's title has scrolled above it and its body is still on screen. The
// table owns one; at every scroll of the editor it decides again, and while pinned the overlay
// draws the header row (a stack item "grid/header/<n>") and the table builds empty boxes of the
// same height in place of its header rows, so a row's view is never shown twice. An item still
// pinned when the table goes is taken out of the overlay with it.
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>

class RenderBox;
class VxeLine;
class VxeLineUi;
class VxeScope;
class VxeSelectionOverlay;

class GridPinnedHeader {
 public:
  struct Table {
    VxeScope *scope = nullptr;
    /// The block or table line whose paragraph is the title above the table.
    VxeLineUi *line = nullptr;
    /// The table's box: its top is the title's bottom, its height the rows'.
    std::function<RenderBox *()> box;
    /// The view of the header row to pin, built anew (the table then builds a placeholder in its
    /// place); none while there is nothing to pin (a header row inside a merged run).
    std::function<std::unique_ptr<RenderBox>()> headerView;
    /// The table rebuilds its rows (placeholders in or out).
    std::function<void()> rebuild;
    /// The height of a description line below the rows, which stays when the rows have gone by.
    std::function<qreal()> descHeight;
    /// The table sits in a sideways scroll view of its block: the overlay could not follow its
    /// columns, so it never pins.
    std::function<bool()> scrolls;
  };
  explicit GridPinnedHeader(Table table);
  ~GridPinnedHeader();
  GridPinnedHeader(const GridPinnedHeader &) = delete;
  GridPinnedHeader &operator=(const GridPinnedHeader &) = delete;

  /// The overlay holds this table's header now: its header rows are placeholders.
  bool pinned() const;
  const QString &id() const { return id_; }
  /// Adds or removes the overlay's item as the scroll position asks (only with "tblFixedHeader").
  void doFixedHeader();
  /// Whether the header is to be pinned now: the table's top (the title's bottom) lies above the
  /// viewport's top and the viewport's top has not passed into the last row (the table's height
  /// less the last row but one's first paragraph and a description). False whenever a view it
  /// needs is not laid out or while the table scrolls sideways; a table without a paragraph of
  /// its own (inside a division) never.
  bool checkFixedHeaderShow() const;
  /// The overlay's item is rebuilt from the table's current header row.
  void headerRebuilt();

 private:
  VxeSelectionOverlay *overlay() const;

  Table t_;
  QString id_;
  QMetaObject::Connection scrollConn_;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

/// A header row's place in its table while the overlay shows the row: an empty box as high as
/// the row's first cell (25 before that cell was laid out).
std::unique_ptr<RenderBox> gridHeaderPlaceholder(VxeLine *row);
