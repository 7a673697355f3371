#pragma once
// The local time zone, read once for the run. Header-only: the host program, which links no
// library of ours but its own, calls it first thing.
#include <QtGlobal>

/// With TZ unset, the C library looks at /etc/localtime again (a file status) for every local
/// date-time made or converted, and the start makes tens of thousands of them. Naming that same
/// file in TZ keeps the zone, its daylight-saving rules included, and makes each look-up a
/// string compare; a zone the user named is left as it is. A change of the system's zone is
/// then seen at the next start. Call it before the first thread starts: glibc's getenv takes no
/// lock against it (the host's main does; the app's start calls it again for programs without
/// that main, where it changes nothing once TZ is set).
inline void localZoneKeep() {
  // Qt reads ":/etc/localtime" as the system zone too, so its own zone look-ups agree.
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
}
