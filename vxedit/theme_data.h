#pragma once
// The editor's theme values that line rendering reads. Until the editor's theme is built the
// fallback theme stands for it, in light or dark brightness.
#include <QColor>

#include "render/geometry.h"
#include "vxedit/span.h"

struct VxeThemeData {
  VxeTextStyle defaultLineStyle;  // the text style of ordinary lines
  EdgeInsets linePadding = EdgeInsets::ltrb(0, 2, 0, 2);  // around each line of the document
  VxeTextStyle boldStyle;         // the first style of the attribute theme
  VxeTextStyle italicStyle;       // its second
  QColor textSelectionColor;
  QColor fontRed, fontBlue, fontGreen;
  QColor grey;  // the grey swatch's main shade
  QColor bgYellow, bgPink;
  QColor lineFocus, lineHover;
  QColor checkColor;

  /// The fallback theme; `fontSize` is the host's text size.
  static VxeThemeData fallback(bool dark, qreal fontSize = 14);
};
