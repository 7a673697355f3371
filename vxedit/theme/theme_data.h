#pragma once
// The editor's theme values that line rendering reads. Until the editor's theme is built the
// fallback theme stands for it, in light or dark brightness; the application lays its own two
// values (font size, indent width) over it.
#include <QColor>
#include <optional>

#include "cobase/editor_theme_values.h"
#include "render/geometry.h"
#include "vxedit/lines/span.h"

class QPalette;
class QWidget;

/// The toolbar's colours. `desktop` is always true.
struct ToolbarTheme {
  bool desktop = true;
  std::optional<QColor> color;        // background of the rows and their scroll arrows
  std::optional<QColor> toggleColor;  // carried; no view reads it
  QColor iconColor;                   // enabled icons and the scroll arrows
  std::optional<QColor> disabledIconColor;

  /// Grey 400 (light) or 800 behind, grey 500 or 900 as toggle colour, the palette's text
  /// colour for icons and its disabled text colour for disabled buttons.
  static ToolbarTheme fallback(const QPalette &palette);
  /// `o` laid over this: its colours where set, its icon colour always.
  ToolbarTheme merge(const std::optional<ToolbarTheme> &o) const;
  /// Equal colours; `desktop` takes no part.
  bool operator==(const ToolbarTheme &o) const {
    return color == o.color && toggleColor == o.toggleColor && iconColor == o.iconColor &&
           disabledIconColor == o.disabledIconColor;
  }
};

/// A line's look: its text style and the insets around it.
struct LineTheme {
  VxeTextStyle textStyle;
  std::optional<EdgeInsets> padding;

  /// `o` laid over this: its set style fields, its padding where set.
  LineTheme merge(const LineTheme &o) const;
  bool operator==(const LineTheme &) const = default;
};

/// A block's look: the style its lines start from, and the insets around it and its lines.
struct BlockTheme {
  std::optional<VxeTextStyle> textStyle;
  bool inheritLineStyle = false;  // the block's lines start from the line style
  EdgeInsets padding;             // around the block
  std::optional<EdgeInsets> linePadding;

  /// `o` laid over this: styles merged (or `o`'s when this has none), its flag and padding,
  /// its line padding where set.
  BlockTheme merge(const BlockTheme &o) const;
  bool operator==(const BlockTheme &) const = default;
};

/// The styles of text attributes. The line renderer reads `bold` and `italic`; the headings
/// and blocks are carried, merged and compared for the themes applications lay over ours.
struct AttributeTheme {
  VxeTextStyle bold, italic, link;
  LineTheme heading1, heading2, heading3;
  BlockTheme blockA, blockB, dimmedBlock, codeBlock;

  /// Each member merged with `o`'s by the rule of its kind; none gives this.
  AttributeTheme merge(const std::optional<AttributeTheme> &o) const;
  bool operator==(const AttributeTheme &) const = default;
  /// The attribute styles for `line` in the monospace family of this platform, links in
  /// `linkColor`.
  static AttributeTheme fallback(const LineTheme &line, const QColor &linkColor);
};

/// The attribute styles derived from `line`: headings sized 34, 24 and 20 in the line's colour
/// at 0.7, quieter and code blocks, code in `monoFamily`.
AttributeTheme genAttributeTheme(const QString &monoFamily, const LineTheme &line, const QColor &linkColor);

/// The monospace family of the code block: "Menlo" on macOS and iOS, "Consolas" elsewhere on
/// the desktop.
QString themeMonospaceFamily();

/// The editor's look. Colours left invalid are unset: a merge keeps the other theme's.
struct VxeThemeData {
  LineTheme defaultLineTheme{{}, EdgeInsets::ltrb(0, 2, 0, 2)};  // ordinary lines
  std::optional<AttributeTheme> attributeTheme;
  QColor textSelectionColor;
  QColor fontRed, fontBlue, fontGreen;
  QColor fontGrey;  // the grey swatch's main shade
  QColor bgYellow, bgPink;
  QColor lineFocus, lineHover;
  QColor checkBoxColor;
  qreal indentWidth = 14;  // one indentation level, in logical pixels
  std::optional<ToolbarTheme> toolbarTheme;

  /// The fallback theme; `fontSize` is the host's text size. Made once per brightness and size
  /// (the views read it for every line they build) and kept.
  static const VxeThemeData &fallback(bool dark, qreal fontSize = 15);
  /// The theme an application makes of its two settings: the line font size where it has one
  /// and the indent width; nothing else set.
  static VxeThemeData ofApplication(const EditorThemeValues &app);
  /// `o` laid over this: line and attribute themes merged, `o`'s indent width, its colours
  /// where set; the grey and the check box colour stay this theme's.
  VxeThemeData merge(const VxeThemeData &o) const;
  /// The style of bold and italic runs (weight 700 and italic without an attribute theme).
  VxeTextStyle boldStyle() const;
  VxeTextStyle italicStyle() const;
  /// Themes are equal by their line theme, attribute theme, indent width and toolbar theme;
  /// the colours of the colour codes and bands take no part, so a dependent is rebuilt only
  /// when those change.
  bool operator==(const VxeThemeData &o) const {
    return defaultLineTheme == o.defaultLineTheme && attributeTheme == o.attributeTheme &&
           indentWidth == o.indentWidth && toolbarTheme == o.toolbarTheme;
  }
};

/// The fallback theme in the host's brightness and text size (VxeTunnel).
VxeThemeData vxeHostTheme();

/// True when `palette` draws light text on a dark window.
bool isDarkPalette(const QPalette &palette);

/// The theme of an editor shown in `context`: the fallback of the context's brightness merged
/// with the application's theme.
VxeThemeData vxeThemeDataGet(const QWidget &context, const EditorThemeValues &app);
