#pragma once
// line2span: one document line to what its paragraph shows (Part of the line rendering).
//
// A pure function of the line, its ancestors' "lc", the theme and a few host settings; it keeps
// nothing between calls. Style markers switch a style on from their position until a later
// marker of the same kind; runs of code, superscript, subscript and expression text become one
// placeholder each (a sub-run), recorded in `posLen`.
#include <optional>

#include "vxedit/controller/view_api.h"
#include "vxedit/lines/span.h"
#include "vxedit/theme/theme_data.h"

class VxeLine;
class VxeScope;

struct Line2SpanArgs {
  VxeTextStyle base;  // the enclosing text style (the theme's line style for editor lines)
  const VxeThemeData *theme = nullptr;
  bool dark = false;  // the host's dark mode
  /// The editor showing the line; none for read-only renderings (contents, titles), which drop
  /// inline items and get fewer trailing controls.
  VxeScope *scope = nullptr;
  /// Where the controls' commands anchor their dialogs.
  VxeViewContext context = nullptr;
  bool selectable = false;
  /// Merged last into every run; the caller has already merged the controller's own override.
  std::optional<VxeTextStyle> overrideStyle;
};

/// The line's runs, then its trailing controls (control spans that take no position).
VxeSpan line2span(VxeLine &line, const Line2SpanArgs &args);

/// The text colour of an "fc" code: "#..." hexadecimal, "r", "b", "gn", "g" theme colours;
/// anything else black, white in dark mode.
QColor str2fg(const VxeThemeData &theme, bool dark, const QString &code);
/// The font size of a size step 10..17; none for any other step.
std::optional<qreal> sizeOfStep(int step);
