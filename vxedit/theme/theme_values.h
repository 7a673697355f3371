#pragma once
// The application's own values of the editor theme, laid over the editor's fallback theme
// (VxeThemeData::merge). Qt Core only, so the settings store keeps them without the editor.
#include <QtGlobal>
#include <optional>

struct EditorThemeValues {
  std::optional<qreal> fontSize;  // of the default line style; none keeps the fallback's
  qreal indentWidth = 14;         // always replaces the fallback's
};
