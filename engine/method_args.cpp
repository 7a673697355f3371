#include "engine/method_args.h"

#include <cstring>

namespace {
bool hasType(const QVariant &v, char type) {
  switch (type) {
    case 's':
      return v.typeId() == QMetaType::QString;
    case 'i':
      return v.typeId() == QMetaType::Int;
    case 'b':
      return v.typeId() == QMetaType::Bool;
    case 'y':
      return v.typeId() == QMetaType::QByteArray;
  }
  return false;
}
}  // namespace

std::optional<QVariantList> argumentList(const QVariant &arguments, const char *types) {
  if (arguments.typeId() != QMetaType::QVariantList) return std::nullopt;
  QVariantList l = arguments.toList();
  if (l.size() != qsizetype(std::strlen(types))) return std::nullopt;
  for (qsizetype i = 0; i < l.size(); ++i)
    if (!hasType(l[i], types[i])) return std::nullopt;
  return l;
}

QString badArgumentsMessage(int elements) {
  return QStringLiteral("Expected %1-element list").arg(elements);
}
