#pragma once
// The command table of the toolbars: for each command that can stand as a glyph button, its
// glyph, tooltip text and, for a few, a colour and a glyph size. Built on the first read and
// kept for the process, so its texts stay in the interface language of that read.
#include <QColor>
#include <QHash>
#include <QString>
#include <optional>

#include "vxedit/controller/vx_action.h"
#include "vxedit/items/icon_table.h"

struct MyToolbarIcon {
  IconGlyph icon;
  QString tooltip;              // translated when the table is built
  std::optional<QColor> color;  // none: the toolbar theme's icon colour
  std::optional<double> size;   // before the builder's factor; none: 25
};

/// The one table (117 entries).
const QHash<VxeAction, MyToolbarIcon> &kDefaultButtonIcons();

inline size_t qHash(VxeAction a, size_t seed = 0) {
  return ::qHash(int(a), seed);
}
