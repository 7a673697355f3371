#pragma once
// Local ids of items made here: random numbers 1..9999 that no row of the table uses; the
// server's ids (10000 and more) replace them after the upload.
#include "codb/co_sqlite.h"

/// A free local id of `table` ("knowItem" or "config"), whatever the group. Fails with
/// "Failed to generate id for table[<table>]" after 99,999 draws found only used ids.
qint64 uidGen(Txn txn, const QString &table);
