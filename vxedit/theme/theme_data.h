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

struct VxeThemeData {
  VxeTextStyle defaultLineStyle;                          // the text style of ordinary lines
  EdgeInsets linePadding = EdgeInsets::ltrb(0, 2, 0, 2);  // around each line of the document
  VxeTextStyle boldStyle;                                 // the first style of the attribute theme
  VxeTextStyle italicStyle;                               // its second
  QColor textSelectionColor;
  QColor fontRed, fontBlue, fontGreen;
  QColor grey;  // the grey swatch's main shade
  QColor bgYellow, bgPink;
  QColor lineFocus, lineHover;
  QColor checkColor;
  qreal indentWidth = 14;  // one indentation level, in logical pixels
  std::optional<ToolbarTheme> toolbarTheme;

  /// The fallback theme; `fontSize` is the host's text size.
  static VxeThemeData fallback(bool dark, qreal fontSize = 14);
  /// This theme with the application's values laid over it: its font size where it has one,
  /// its indent width always.
  VxeThemeData merge(const EditorThemeValues &app) const;
  /// Themes are equal by their line styles, indent width and toolbar theme; the colours of the
  /// colour codes and bands take no part, so a dependent is rebuilt only when those change.
  bool operator==(const VxeThemeData &o) const {
    return defaultLineStyle == o.defaultLineStyle && linePadding == o.linePadding &&
           boldStyle == o.boldStyle && italicStyle == o.italicStyle && indentWidth == o.indentWidth &&
           toolbarTheme == o.toolbarTheme;
  }
};

/// The fallback theme in the host's brightness and text size (VxeTunnel).
VxeThemeData vxeHostTheme();

/// True when `palette` draws light text on a dark window.
bool isDarkPalette(const QPalette &palette);

/// The theme of an editor shown in `context`: the fallback of the context's brightness merged
/// with the application's values.
VxeThemeData vxeThemeDataGet(const QWidget &context, const EditorThemeValues &app);
