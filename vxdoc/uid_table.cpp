#include "vxdoc/uid_table.h"

#include <bit>

std::pair<VxeLine *, bool> UidTable::emplace(qint64 uid, VxeLine *line) {
  Q_ASSERT(uid != kEmpty && uid != kGone);
  if ((used_ + 1) * 2 > slots_.size()) grow();
  Slot *gone = nullptr;
  for (size_t i = home(uid);; i = (i + 1) & mask()) {
    Slot &s = slots_[i];
    if (s.uid == uid) return {s.line, false};
    if (s.uid == kGone && !gone) gone = &s;
    if (s.uid == kEmpty) {
      Slot &to = gone ? *gone : s;
      if (!gone) ++used_;
      to = {uid, line};
      ++size_;
      return {line, true};
    }
  }
}

bool UidTable::erase(qint64 uid) {
  if (slots_.empty()) return false;
  for (size_t i = home(uid);; i = (i + 1) & mask()) {
    Slot &s = slots_[i];
    if (s.uid == uid) {
      s = {kGone, nullptr};
      --size_;
      return true;
    }
    if (s.uid == kEmpty) return false;
  }
}

void UidTable::clear() {
  slots_.clear();
  size_ = used_ = 0;
  shift_ = 64;
}

void UidTable::grow() {
  // Room for twice the held entries; erased slots are dropped on the way.
  size_t want = std::max<size_t>(16, std::bit_ceil((size_ + 1) * 4));
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(want, Slot{});
  shift_ = 64 - std::countr_zero(want);
  size_ = used_ = 0;
  for (const Slot &s : old)
    if (s.uid != kEmpty && s.uid != kGone) emplace(s.uid, s.line);
}
