#pragma once
// A database kept in a given folder whose schema is one statement: what the tests and
// benchmarks of the transaction queue need, without the product's own schema.
#include <QString>
#include <utility>

#include "codb/co_sqlite.h"

class FolderDb : public CoSqlite {
 public:
  /// `schema` runs once, when the file is created.
  FolderDb(QString folder, const char *schema) : folder_(std::move(folder)), schema_(schema) {}

 protected:
  QString exAppDataPath() override { return folder_; }
  QCoro::Task<> dbCreate(Txn txn, bool) override {
    txn.execute(schema_);
    co_return;
  }

 private:
  QString folder_;
  const char *schema_;
};
