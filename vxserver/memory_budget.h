#pragma once
// The bytes of request and answer bodies the server holds in memory at once, whichever
// connection holds them: a body is let in only while its bytes fit, so that many large uploads
// or commands sent at once cannot take more memory than the budget.
#include <atomic>
#include <cstdint>
#include <memory>

namespace vxserver {

class MemoryBudget {
 public:
  explicit MemoryBudget(int64_t bytes) : limit_(bytes) {}

  /// A hold on `bytes` of the budget until its last copy goes (on any thread), or none when
  /// they do not fit beside what is held now.
  using Hold = std::shared_ptr<const void>;
  Hold take(int64_t bytes) {
    int64_t held = held_.load();
    do {
      if (held + bytes > limit_) return nullptr;
    } while (!held_.compare_exchange_weak(held, held + bytes));
    return Hold(static_cast<const void *>(this), [this, bytes](const void *) { held_ -= bytes; });
  }
  int64_t held() const { return held_.load(); }

 private:
  const int64_t limit_;
  std::atomic<int64_t> held_{0};
};

}  // namespace vxserver
