#pragma once
// Admission to the password-hash workers. Each hash (a sign-up, a sign-in, a password change, a
// page password set or checked) takes tens of milliseconds and tens of megabytes on one of two
// workers that every sign-in waits behind: a caller may have a few queued at once and everyone
// together a few dozen, and a hash beyond that is refused at once instead of queued.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vxserver {

class HashQueue {
 public:
  explicit HashQueue(int maxTotal) : maxTotal_(maxTotal) {}

  /// A place in the queue, held until the last copy goes (that may be on a worker thread).
  using Place = std::shared_ptr<const void>;
  /// A place for a hash of `caller` (a user, or an address for those not signed in); throws
  /// ApiError "serverBusy" when the caller has `maxForCaller` queued, or everyone the total.
  Place admit(const std::string &caller, int maxForCaller);
  /// The hashes queued or running now.
  int queued() const;

 private:
  void leave(const std::string &caller);
  const int maxTotal_;
  mutable std::mutex mutex_;
  int total_ = 0;
  std::unordered_map<std::string, int> perCaller_;
};

}  // namespace vxserver
