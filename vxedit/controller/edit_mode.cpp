#include "vxedit/controller/edit_mode.h"

QString toString(VxeOperMode v) {
  return v == VxeOperMode::group ? QStringLiteral("VxeOperMode.group") : QStringLiteral("VxeOperMode.single");
}
QString toString(VxeKeyMode v) {
  return v == VxeKeyMode::normal ? QStringLiteral("VxeKeyMode.normal") : QStringLiteral("VxeKeyMode.mindmap");
}
QString toString(ChangeSource v) {
  return v == ChangeSource::local ? QStringLiteral("ChangeSource.local")
                                  : QStringLiteral("ChangeSource.remote");
}

int VxeEditMode::hashCode() const {
  return (canEdit ? 1000 : 0) | (canSelect ? 100 : 0) | (canFormat ? 10 : 0);
}

QString VxeEditMode::toString() const {
  auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
  return "VxeMode(canEdit: " + b(canEdit) + ", canSelect: " + b(canSelect) + ", canFormat: " + b(canFormat) +
         ")";
}
