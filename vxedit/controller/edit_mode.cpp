#include "vxedit/controller/edit_mode.h"

#include "cobase/ml.h"

QString toString(InterfaceMode v) {
  return v == InterfaceMode::mouse ? QStringLiteral("InterfaceMode.mouse") : QStringLiteral("InterfaceMode.touch");
}
QString toString(VxeOperMode v) {
  return v == VxeOperMode::group ? QStringLiteral("VxeOperMode.group") : QStringLiteral("VxeOperMode.single");
}
QString toString(VxeKeyMode v) {
  return v == VxeKeyMode::normal ? QStringLiteral("VxeKeyMode.normal") : QStringLiteral("VxeKeyMode.mindmap");
}
QString toString(ChangeSource v) {
  return v == ChangeSource::local ? QStringLiteral("ChangeSource.local") : QStringLiteral("ChangeSource.remote");
}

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

int VxeEditMode::hashCode() const { return (canEdit ? 1000 : 0) | (canSelect ? 100 : 0) | (canFormat ? 10 : 0); }

QString VxeEditMode::toString() const {
  auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
  return "VxeMode(canEdit: " + b(canEdit) + ", canSelect: " + b(canSelect) + ", canFormat: " + b(canFormat) + ")";
}
