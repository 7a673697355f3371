#pragma once
// The PubStore on the server's SQLite connection. Its table is its own: it is made when
// missing, whatever the schema version of the Store's tables.
#include "vxserver/pub_store.h"
#include "vxserver/sql_conn.h"

namespace vxserver {

class SqlitePubStore : public PubStore {
 public:
  /// Makes the table on `db` when it is missing. The caller keeps the connection open longer.
  explicit SqlitePubStore(SqlConn &db);

  std::optional<NotePubRow> pubOfItem(int64_t gid, int64_t itemId) override;
  std::optional<NotePubRow> pubByKey(const std::string &key) override;
  void putPub(const NotePubRow &p) override;

 private:
  SqlConn &db_;
};

}  // namespace vxserver
