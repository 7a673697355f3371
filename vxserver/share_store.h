#pragma once
// The links between a shared note and its copies in the recipients' personal groups, behind an
// interface of its own beside the Store (its SQLite adapter is SqliteShareStore).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vxserver {

/// One recipient of a shared item: the original (src) and the recipient's copy (dst). The copy
/// is 0 while it waits for the recipient's note package.
struct ShareRow {
  int64_t srcGid = 0, srcItem = 0;
  int64_t dstGid = 0, dstItem = 0;
};

class ShareStore {
 public:
  virtual ~ShareStore() = default;
  virtual void insertShare(const ShareRow &s) = 0;
  /// Records the copy of a waiting share.
  virtual void setShareCopy(const ShareRow &s) = 0;
  virtual void deleteShare(int64_t srcGid, int64_t srcItem, int64_t dstGid) = 0;
  /// The recipients of an original, in the order of their groups.
  virtual std::vector<ShareRow> sharesOf(int64_t srcGid, int64_t srcItem) = 0;
  /// The share whose copy is that item.
  virtual std::optional<ShareRow> shareOfCopy(int64_t dstGid, int64_t dstItem) = 0;
  /// Whether a note of group `srcGid` is shared into group `dstGid` now.
  virtual bool sharesInto(int64_t srcGid, int64_t dstGid) = 0;
  /// The shares into group `dstGid` still waiting for their copy.
  virtual std::vector<ShareRow> waitingShares(int64_t dstGid) = 0;
  /// The ids and attributes of the live items of group `gid` without a parent (the packages),
  /// in id order.
  virtual std::vector<std::pair<int64_t, std::string>> liveTopItems(int64_t gid) = 0;
};

}  // namespace vxserver
