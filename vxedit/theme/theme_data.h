#pragma once
// The editor's theme values that line rendering reads. Until the editor's theme is built the
// fallback theme stands for it, in light or dark brightness; the application lays its own two
// values (font size, indent width) over it.
#include <QColor>

#include "cobase/editor_theme_values.h"
#include "render/geometry.h"
#include "vxedit/lines/span.h"

class QPalette;
class QWidget;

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

  /// The fallback theme; `fontSize` is the host's text size.
  static VxeThemeData fallback(bool dark, qreal fontSize = 14);
  /// This theme with the application's values laid over it: its font size where it has one,
  /// its indent width always.
  VxeThemeData merge(const EditorThemeValues &app) const;
};

/// The fallback theme in the host's brightness and text size (VxeTunnel).
VxeThemeData vxeHostTheme();

/// True when `palette` draws light text on a dark window.
bool isDarkPalette(const QPalette &palette);

/// The theme of an editor shown in `context`: the fallback of the context's brightness merged
/// with the application's values.
VxeThemeData vxeThemeDataGet(const QWidget &context, const EditorThemeValues &app);
