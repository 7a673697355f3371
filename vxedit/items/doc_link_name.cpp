#include "vxedit/items/doc_link_name.h"

QString docNameCorrect(const QString &storedName, const std::optional<QString> &name) {
  static const QString deleted = QStringLiteral("<DeletedNote>");
  if (storedName.isEmpty()) return name.value_or(deleted);
  if (!name) return storedName + deleted;
  return storedName;
}
