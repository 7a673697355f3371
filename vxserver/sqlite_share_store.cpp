#include "vxserver/sqlite_share_store.h"

namespace vxserver {

namespace {

#define SHARE_COLS "src_gid, src_item, dst_gid, dst_item"

ShareRow shareOf(const SqlRowView &r) {
  return {r.i(0), r.i(1), r.i(2), r.i(3)};
}

}  // namespace

void SqliteShareStore::insertShare(const ShareRow &s) {
  db_.run("INSERT INTO shares (" SHARE_COLS ") VALUES (?, ?, ?, ?)",
          {s.srcGid, s.srcItem, s.dstGid, s.dstItem});
}

void SqliteShareStore::setShareCopy(const ShareRow &s) {
  db_.run("UPDATE shares SET dst_item = ? WHERE src_gid = ? AND src_item = ? AND dst_gid = ?",
          {s.dstItem, s.srcGid, s.srcItem, s.dstGid});
}

void SqliteShareStore::deleteShare(int64_t srcGid, int64_t srcItem, int64_t dstGid) {
  db_.run("DELETE FROM shares WHERE src_gid = ? AND src_item = ? AND dst_gid = ?", {srcGid, srcItem, dstGid});
}

std::vector<ShareRow> SqliteShareStore::sharesOf(int64_t srcGid, int64_t srcItem) {
  std::vector<ShareRow> out;
  db_.run("SELECT " SHARE_COLS " FROM shares WHERE src_gid = ? AND src_item = ? ORDER BY dst_gid",
          {srcGid, srcItem}, [&](const SqlRowView &r) { out.push_back(shareOf(r)); });
  return out;
}

std::optional<ShareRow> SqliteShareStore::shareOfCopy(int64_t dstGid, int64_t dstItem) {
  std::optional<ShareRow> out;
  db_.run("SELECT " SHARE_COLS " FROM shares WHERE dst_gid = ? AND dst_item = ?", {dstGid, dstItem},
          [&](const SqlRowView &r) {
            if (!out) out = shareOf(r);
          });
  return out;
}

bool SqliteShareStore::sharesInto(int64_t srcGid, int64_t dstGid) {
  return db_.queryInt("SELECT 1 FROM shares WHERE src_gid = ? AND dst_gid = ? LIMIT 1", {srcGid, dstGid})
      .has_value();
}

std::vector<ShareRow> SqliteShareStore::waitingShares(int64_t dstGid) {
  std::vector<ShareRow> out;
  db_.run("SELECT " SHARE_COLS " FROM shares WHERE dst_gid = ? AND dst_item = 0 ORDER BY src_gid, src_item",
          {dstGid}, [&](const SqlRowView &r) { out.push_back(shareOf(r)); });
  return out;
}

std::vector<std::pair<int64_t, std::string>> SqliteShareStore::liveTopItems(int64_t gid) {
  std::vector<std::pair<int64_t, std::string>> out;
  db_.run("SELECT item_id, attr FROM items WHERE gid = ? AND pid = 0 AND deleted = 0 ORDER BY item_id", {gid},
          [&](const SqlRowView &r) { out.emplace_back(r.i(0), r.t(1)); });
  return out;
}

}  // namespace vxserver
