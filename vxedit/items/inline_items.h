#pragma once
// The views of inline items: check box, icon, link to a note, web link, file (InlineFile),
// alarm, and a box for an item kind this editor does not know. `item2widget` is the factory
// line spans use for item placeholders. Each view sits in a click guard, so clicking it leaves
// the caret alone; whatever needs the application (opening notes, the item dialogs, names)
// goes through the host interface.
#include <memory>

#include "cobase/json.h"
#include "render/render_box.h"
#include "vxedit/controller/view_api.h"
#include "vxedit/theme/theme_data.h"

class VxeLine;
class VxeController;

/// Where an item is shown.
struct ItemViewContext {
  VxeLine *line = nullptr;
  VxeController *controller = nullptr;
  const VxeThemeData *theme = nullptr;
  VxeViewContext context = nullptr;  // what dialogs are anchored to
};

/// The view of the item map `item` at content index `itemIndex`, drawn at `fontSize` (the size
/// step in force, 0 for none).
std::unique_ptr<RenderBox> item2widget(const ItemViewContext &ctx, const Json &item, int itemIndex,
                                       qreal fontSize);

/// Colours of item views.
namespace ItemColors {
inline constexpr QRgb unknownBox = 0xFF607D8B;        // blue grey
inline constexpr QRgb docText = 0xFF4CAF50;           // green
inline constexpr QRgb linkHover = 0xFF2196F3;         // blue
inline constexpr QRgb alarmSoon = 0xFFF44336;         // red
inline constexpr QRgb alarmPassed = 0xFF9E9E9E;       // grey, read on the dark page
inline constexpr QRgb alarmPassedLight = 0xFF616161;  // darker grey, read on the light page
}  // namespace ItemColors

/// Replaces the item map at content index `index` of `line` in place, keeping the character ids
/// (no record, no notice); nothing for an index outside the content.
void itemMapSet(VxeLine *line, int index, Json map);

/// Opens a web link as a user asked: a published note through the host, a web or mail address
/// in the browser; any other address is refused and the user told why.
void webLinkOpen(const QString &url, VxeViewContext context);
