#pragma once
// The share links on the server's SQLite connection (the table `shares`).
#include "vxserver/share_store.h"
#include "vxserver/sql_conn.h"

namespace vxserver {

class SqliteShareStore : public ShareStore {
 public:
  explicit SqliteShareStore(SqlConn &db) : db_(db) {}
  void insertShare(const ShareRow &s) override;
  void setShareCopy(const ShareRow &s) override;
  void deleteShare(int64_t srcGid, int64_t srcItem, int64_t dstGid) override;
  std::vector<ShareRow> sharesOf(int64_t srcGid, int64_t srcItem) override;
  std::optional<ShareRow> shareOfCopy(int64_t dstGid, int64_t dstItem) override;
  bool sharesInto(int64_t srcGid, int64_t dstGid) override;
  std::vector<ShareRow> waitingShares(int64_t dstGid) override;
  std::vector<std::pair<int64_t, std::string>> liveTopItems(int64_t gid) override;

 private:
  SqlConn &db_;
};

}  // namespace vxserver
