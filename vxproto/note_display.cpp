#include "vxproto/note_display.h"

#include "cobase/ml.h"

std::span<const DocEditMode *const> DocEditMode::listed() {
  static const DocEditMode *const kListed[] = {&edit, &view, &study};
  return kListed;
}
std::span<const DocWidth *const> DocWidth::listed() {
  static const DocWidth *const kListed[] = {&infinite, &normal, &wide};
  return kListed;
}
std::span<const DocPadding *const> DocPadding::listed() {
  static const DocPadding *const kListed[] = {&compact, &normal};
  return kListed;
}

QString docEditModeDesc(const DocEditMode &mode) {
  if (mode == DocEditMode::edit) return ml("Edit");
  if (mode == DocEditMode::view) return ml("View");
  if (mode == DocEditMode::study) return ml("Study");
  return ml("Unknown value") + "[" + mode.code() + "]";
}
