#include "cobase/local_zone.h"

#include <QtGlobal>

void localZoneKeep() {
  // Qt reads ":/etc/localtime" as the system zone too, so its own zone look-ups agree.
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
}
