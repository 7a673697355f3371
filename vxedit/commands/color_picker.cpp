#include "vxedit/commands/color_picker.h"

#include "vxedit/editor/color_picker.h"

namespace {
std::unique_ptr<VxeColorPicker> &slot() {
  static std::unique_ptr<VxeColorPicker> picker;
  return picker;
}
}  // namespace

VxeColorPicker::~VxeColorPicker() = default;

VxeColorPicker &VxeColorPicker::g() {
  if (!slot()) slot() = std::make_unique<VxeColorPicker>();
  return *slot();
}

void VxeColorPicker::install(std::unique_ptr<VxeColorPicker> picker) {
  slot() = std::move(picker);
}

QCoro::Task<std::optional<QColor>> VxeColorPicker::pick(VxeViewContext context, QColor initial) {
  if (!context) co_return std::nullopt;
  const std::optional<QColor> chosen = co_await colorPickerDialog(context, initial);
  co_return chosen;
}
