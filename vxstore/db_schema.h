#pragma once
// The local database's schema at version 9: the 26 tables with their declared column types (part
// of the file format) and indexes, its creation, the upgrade steps from older files and the drop.
#include <QString>
#include <span>

#include "codb/co_sqlite.h"

struct DbIndexDef {
  const char *name;
  bool unique;
  const char *columns;  // "groupUid, pid, cts DESC"
};

struct DbTableDef {
  const char *name;
  const char *columns;  // the column definitions, as declared
  std::span<const DbIndexDef> indexes;
};

/// Every table of the schema, in creation order (`devConfig` first).
std::span<const DbTableDef> dbSchemaTables();

/// Creates the schema on `txn`: unless `isClear`, `devConfig` with its one "devUuid" row, then
/// every other table, each followed by its indexes.
void dbSchemaCreate(Txn txn, bool isClear);
/// Brings a file of `oldVersion` to `newVersion`: 7 gets `chat`, 8 its column `lastMsgTs`, both
/// keeping every row; any older file is dropped and created again empty (`devConfig` stays).
void dbSchemaUpgrade(Txn txn, int oldVersion, int newVersion);
/// Drops every table of this and earlier schemas that exists, except `devConfig`.
void dbSchemaDropAll(Txn txn);
