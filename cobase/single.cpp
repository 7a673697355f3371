#include "cobase/single.h"

QString toString(RunType type) {
  switch (type) {
    case RunType::prod:
      return QStringLiteral("RunType.prod");
    case RunType::unittest:
      return QStringLiteral("RunType.unittest");
    case RunType::autotest:
      return QStringLiteral("RunType.autotest");
  }
  return QStringLiteral("RunType.unknown");
}
