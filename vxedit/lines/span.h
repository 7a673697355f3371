#pragma once
// What one document line renders to: a tree of text runs and inline views, the decoration ranges
// the paragraph paints itself, and the places where one rendered position stands for several
// characters of the line.
//
// Offsets: a line offset indexes the line's text (an inline item is one character); a rendered
// offset indexes the text the paragraph lays out, where a tab is four spaces and each run of code,
// superscript, subscript or expression text is one placeholder. VxePosLen records are the map
// between the two.
#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cobase/json.h"

/// The kind of run block line rendering is inside.
enum class LineBlockType { none, code, superScript, subScript, expression };
/// The kind of a text decoration.
enum class VxeDecoType { bg, underline, strikethrough, roundBox };
QString toString(LineBlockType v);
QString toString(VxeDecoType v);

/// A text style whose unset fields leave the enclosing style's value.
struct VxeTextStyle {
  std::optional<qreal> fontSize;  // logical pixels
  std::optional<int> weight;      // 400 normal, 700 bold
  std::optional<bool> italic;
  std::optional<QColor> color;
  std::optional<QString> family;  // the font family; none: the application font's
  std::optional<qreal> height;    // line height as a multiple of the font size
  std::optional<bool> underline;

  /// This style with every field `o` sets taken from `o`.
  VxeTextStyle merge(const VxeTextStyle &o) const;
  bool operator==(const VxeTextStyle &) const = default;
};

/// One decoration range of a rendered line (rendered offsets).
struct VxeTextDeco {
  int start = 0;
  int end = 0;
  VxeDecoType type = VxeDecoType::bg;
  std::optional<QColor> color;  // none paints black, white in dark mode
  int xShift = 0;               // roundBox only
  bool operator==(const VxeTextDeco &) const = default;
};

/// One placeholder of a rendered line: its rendered offset and how many line characters (tabs
/// counted as four) it stands for. A line's records are in increasing `pos` order.
struct VxePosLen {
  qint64 pos = 0;
  qint64 len = 0;
  bool operator==(const VxePosLen &) const = default;

  using List = std::vector<VxePosLen>;
  /// A paragraph offset widened by tabs (each counted as four) to a rendered offset.
  static qint64 minus(const List &records, qint64 a);
  /// A line offset (tabs counted as four) to a rendered offset, for caret metrics.
  static qint64 minus2(const List &records, qint64 a);
  /// A selection end to a rendered offset: a forward end inside a run moves to the run's
  /// placeholder, a backward or collapsed one behind it.
  static qint64 minus3(const List &records, qint64 a, bool forward);
  /// A rendered offset to the widened paragraph offset.
  static qint64 correction2(const List &records, qint64 a);
};

/// What a span stands for in the laid-out text.
enum class VxeSpanKind {
  text,     // `text` in `style`
  subRun,   // one placeholder holding `children` as a paragraph of their own
  item,     // one placeholder for the inline item `item`
  control,  // one placeholder after the line's text, made by `build`; no position of the line
};

class RenderBox;

/// One node of a rendered line. The root holds the runs of the line as children.
struct VxeTextSpan {
  VxeSpanKind kind = VxeSpanKind::text;
  QString text;
  VxeTextStyle style;
  std::vector<VxeTextSpan> children;
  // subRun: its kind, its source range in widened line offsets, its own decorations
  LineBlockType block = LineBlockType::none;
  int start = 0;
  int end = 0;
  std::optional<std::vector<VxeTextDeco>> decos;
  // item: the item's map, its index in the content list, the font size in force (0: none)
  Json item;
  int itemIndex = -1;
  qreal itemFontSize = 0;
  // control: what it shows (a rebuild with the same text keeps the built control) and its maker
  std::function<std::unique_ptr<RenderBox>()> build;
};

/// The result of line2span.
struct VxeSpan {
  VxeTextSpan span;                               // root: the base style, the runs as children
  std::optional<VxePosLen::List> posLen;          // none: no sub-run
  std::optional<std::vector<VxeTextDeco>> decos;  // none: no decoration
};
