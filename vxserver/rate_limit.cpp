#include "vxserver/rate_limit.h"

#include <algorithm>

namespace vxserver {

int RateLimiter::count(const std::string &key, int64_t windowMs, int64_t nowMs) {
  longestWindowMs_ = std::max(longestWindowMs_, windowMs);
  sweep(nowMs);
  auto it = events_.find(key);
  if (it == events_.end()) return 0;
  return int(
      std::count_if(it->second.begin(), it->second.end(), [&](int64_t t) { return t > nowMs - windowMs; }));
}

void RateLimiter::add(const std::string &key, int64_t nowMs) {
  std::deque<int64_t> &q = events_[key];
  q.push_back(nowMs);
  // No limit here counts more than a few dozen events; older ones cannot matter.
  while (q.size() > 256) q.pop_front();
}

bool RateLimiter::take(const std::string &key, int limit, int64_t windowMs, int64_t nowMs) {
  if (count(key, windowMs, nowMs) >= limit) return false;
  add(key, nowMs);
  return true;
}

void RateLimiter::drop(const std::string &key, int64_t atMs) {
  auto it = events_.find(key);
  if (it == events_.end()) return;
  const auto at = std::find(it->second.rbegin(), it->second.rend(), atMs);
  if (at != it->second.rend()) it->second.erase(std::next(at).base());
}

void RateLimiter::sweep(int64_t nowMs) {
  if (++calls_ % 1024 != 0) return;
  for (auto it = events_.begin(); it != events_.end();) {
    if (it->second.empty() || it->second.back() <= nowMs - longestWindowMs_)
      it = events_.erase(it);
    else
      ++it;
  }
}

}  // namespace vxserver
