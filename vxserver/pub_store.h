#pragma once
// The publications of users' notes, behind an interface of their own beside the Store: a
// publication names one item of a group by its ids (its content stays the item's, so the page
// shows the note as it is now), and keeps its settings and the hash of its password.
#include <cstdint>
#include <optional>
#include <string>

namespace vxserver {

struct NotePubRow {
  std::string key;  // the address's last segment: random, never derived from the note
  int64_t gid = 0, itemId = 0;
  int64_t owner = 0;  // the user who published it; only they read or change its settings
  bool enabled = false;
  std::string pwHash;  // Argon2id, empty without a password
  bool isDemo = false, isWebPage = false, isEdit = false;
  int64_t cts = 0, mts = 0;
  /// The ids the note named when its owner last saved it (a JSON list of texts): the items a
  /// visitor may ask the names and files of. None for a row older than the record.
  std::optional<std::string> links;
};

class PubStore {
 public:
  virtual ~PubStore() = default;
  /// The publication of item `itemId` of group `gid` (enabled or not).
  virtual std::optional<NotePubRow> pubOfItem(int64_t gid, int64_t itemId) = 0;
  virtual std::optional<NotePubRow> pubByKey(const std::string &key) = 0;
  /// Inserts the row, or replaces the row of the same key.
  virtual void putPub(const NotePubRow &p) = 0;
};

}  // namespace vxserver
