#pragma once
// Counts events per key in a sliding window (memory only: a restart forgets them).
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

namespace vxserver {

class RateLimiter {
 public:
  /// The events of `key` within the last `windowMs` before `nowMs`.
  int count(const std::string &key, int64_t windowMs, int64_t nowMs);
  void add(const std::string &key, int64_t nowMs);
  /// Records an event unless `limit` events already fall in the window; false when refused.
  bool take(const std::string &key, int limit, int64_t windowMs, int64_t nowMs);
  void clear(const std::string &key) { events_.erase(key); }
  /// Takes back one event of `key` recorded at `atMs` (an attempt counted before its outcome
  /// was known, that turned out well).
  void drop(const std::string &key, int64_t atMs);

 private:
  // Drops keys whose newest event is older than the longest window, now and then.
  void sweep(int64_t nowMs);
  std::unordered_map<std::string, std::deque<int64_t>> events_;
  int64_t longestWindowMs_ = 0;
  int calls_ = 0;
};

}  // namespace vxserver
