#pragma once
// The box a block line is drawn in: its border and fill modes and colours, picked by the user or
// from the nesting depth of the block, with the dark-mode twin keys read while the host reports
// dark mode; and what the cells of every block share: their custom fill and the display order of
// a table's rows sorted by a header column.
#include <QColor>
#include <QRgb>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class RenderBox;
class VxeLine;
class VxeScope;

struct GridAttr {
  int bdTy = 0;    // border: 0 none, 1 automatic, 2 custom (other values: on, transparent)
  int fillTy = 0;  // fill: the same
  QColor bdCr = QColor::fromRgba(0);
  QColor fillCr = QColor::fromRgba(0);
  std::optional<std::array<qreal, 2>> dash;  // painted, gap of a dotted border
};

/// The automatic palettes by box nesting level: borders in dark mode, fills in light mode.
inline constexpr std::array<QRgb, 4> kAutoBorderDark = {0xFF448AFF, 0xC8F19EC2, 0xC85F9284, 0xC8FFF799};
inline constexpr std::array<QRgb, 4> kAutoFillLight = {0xFFFFF9DF, 0xFFBCF8FC, 0xFFB4F5D9, 0xFFF3CDC8};
inline constexpr QRgb kCustomBorderDefault = 0xFF448AFF;
inline constexpr QRgb kCellFillDefault = 0x01000000;
/// Default header colours of tables in a light and a dark theme.
inline constexpr QRgb gridHeaderCr = 0xFF90CAF9;
inline constexpr QRgb gridHeaderCrDark = 0xFF2196F3;

/// The box style of a block line, by its attributes, its nesting level and the host's dark mode.
GridAttr gridAttr(const VxeLine &line);
/// The editing outlines of blocks without box, material blue (grid) and green at alpha 70.
inline constexpr QRgb kOutlineGrid = 0x462196F3;
inline constexpr QRgb kOutlineOther = 0x464CAF50;

/// Whether the block line shows its editing outline: in an editable scope, when the block is the
/// innermost block over the line under the pointer, or every block in the host's design mode.
bool isDrawBox(const VxeScope *scope, const VxeLine &block);
/// The custom fill of a cell line; none unless its fill mode is exactly 2.
std::optional<QColor> cellColor(const VxeLine &cell);
/// The display order of a table's rows sorted by the cell at `column` (by its text in lower case,
/// compared by code units): the header first, a childless last row (the description) last, the
/// rows between sorted; a row without that cell sorts as the empty text. Needs one row at least.
std::vector<VxeLine *> childrenSort(const std::vector<VxeLine *> &rows, int column, bool descending);

/// The box of a block (a paper, a grid, a table): fill and border by its attributes (a dotted
/// border dashed), else the editing outline or a 1-pixel inset, which take the same room.
std::unique_ptr<RenderBox> blockWrapBox(std::unique_ptr<RenderBox> child, const VxeLine &line,
                                        const VxeScope *scope);
