#pragma once
// Readers of the map forms of records (a row's map, a record inside a server reply): a value of
// another kind fails with an error naming the key, so no record is half read.
#include "cobase/json.h"

#include <QString>

/// The integer under `key`; `def` when the key is missing or null.
qint64 mapInt(const Json &map, const char *key, qint64 def);
/// The integer under `key`; a missing or null key fails.
qint64 mapIntReq(const Json &map, const char *key);
/// The text under `key`; empty when the key is missing or null.
QString mapText(const Json &map, const char *key);
/// The text under `key`; a missing or null key fails.
QString mapTextReq(const Json &map, const char *key);
