#include "vxdoc/core/line_arena.h"

#include <algorithm>

#include "vxdoc/core/line.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A free slot is poisoned, so a line used after the document freed it is still reported.
#define VX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VX_POISON(p, n) ((void)(p), (void)(n))
#define VX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr size_t kFirstSlots = 8;   // a note of a few lines takes little
constexpr size_t kMostSlots = 256;  // a block of a long note stays a few tens of KB

}  // namespace

LineArena::Pool::Pool(size_t size, size_t align, VxeLine *(*line)(void *))
    : size_((std::max(size, sizeof(void *)) + align - 1) / align * align), align_(align), line_(line) {}

LineArena::Pool::~Pool() {
  for (const Block &b : blocks_) {
    VX_UNPOISON(b.data, b.count * size_);
    ::operator delete(b.data, std::align_val_t(align_));
  }
}

void *LineArena::Pool::take() {
  if (free_) {
    void *slot = free_;
    VX_UNPOISON(slot, size_);
    free_ = *static_cast<void **>(slot);
    return slot;
  }
  if (blocks_.empty() || used_ == blocks_.back().count) {
    size_t n = blocks_.empty() ? kFirstSlots : std::min(blocks_.back().count * 2, kMostSlots);
    auto *data = static_cast<std::byte *>(::operator new(n *size_, std::align_val_t(align_)));
    try {
      blocks_.push_back({data, n});
    } catch (...) {
      ::operator delete(data, std::align_val_t(align_));
      throw;
    }
    VX_POISON(data, n * size_);
    used_ = 0;
  }
  void *slot = blocks_.back().data + used_++ * size_;
  VX_UNPOISON(slot, size_);
  return slot;
}

void LineArena::Pool::give(void *slot) {
  *static_cast<void **>(slot) = free_;
  free_ = slot;
  VX_POISON(slot, size_);
}

std::vector<const void *> LineArena::Pool::freeSorted() const {
  std::vector<const void *> out;
  for (void *slot = free_; slot;) {
    out.push_back(slot);
    VX_UNPOISON(slot, sizeof(void *));
    void *next = *static_cast<void **>(slot);
    VX_POISON(slot, sizeof(void *));
    slot = next;
  }
  std::sort(out.begin(), out.end());
  return out;
}

LineArena::~LineArena() {
  eachLine([&](VxeLine *l) { destroy(l); });
}

LineArena::Pool &LineArena::poolOf(std::type_index type, size_t size, size_t align,
                                   VxeLine *(*line)(void *)) {
  // Nearly every line of a document is of one class: the pool found last answers without a
  // hash of the class's name, which a lookup makes for every line a load reads.
  if (last_ && last_->first == type) return last_->second;
  auto it = pools_.find(type);
  if (it == pools_.end()) it = pools_.emplace(type, Pool(size, align, line)).first;
  last_ = &*it;
  return it->second;
}

void LineArena::destroy(VxeLine *line) {
  const std::type_index type = typeid(*line);
  Pool &pool = last_ && last_->first == type ? last_->second : pools_.at(type);
  void *slot = dynamic_cast<void *>(line);  // the whole object, whatever its class
  line->~VxeLine();
  pool.give(slot);
  --count_;
}

void LineArena::truncate(size_t count) {
  for (size_t i = count; i < made_.size(); ++i)
    if (made_[i]) destroy(made_[i]);
  made_.resize(std::min(count, made_.size()));
}

void LineArena::unmark() {
  if (--marks_ > 0) return;
  // A load lists every line it made: that room goes with the list. A record's few stay.
  if (made_.capacity() > 64)
    std::vector<VxeLine *>().swap(made_);
  else
    made_.clear();
}
