#pragma once
#include <QString>

/// A boolean as log lines write it: "true" or "false" (QString::arg would give 1 or 0).
inline QString logBool(bool b) {
  return b ? QStringLiteral("true") : QStringLiteral("false");
}
