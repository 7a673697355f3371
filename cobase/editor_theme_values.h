#pragma once
// The application's own values of the editor theme (its preferences "edit.fontSize" and
// "edit.indentWidth"), laid over the editor's fallback theme. The settings make them and the
// editor reads them, so they live where both can reach them.
#include <QtGlobal>
#include <optional>

struct EditorThemeValues {
  std::optional<qreal> fontSize;  // of the default line style; none keeps the fallback's
  qreal indentWidth = 14;         // always replaces the fallback's
};
