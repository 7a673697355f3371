#pragma once
// The uid-to-line table of a sub-document: open addressing in one flat array, so that finding
// the line a record names costs one probe into memory, not a bucket and then a node as a node
// map does (on a note of 100,000 lines each of those is a cache miss).
#include <QtGlobal>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

class VxeLine;

class UidTable {
 public:
  /// The line held for `uid`, or null.
  VxeLine *find(qint64 uid) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(uid);; i = (i + 1) & mask()) {
      const Slot &s = slots_[i];
      if (s.uid == uid) return s.line;
      if (s.uid == kEmpty) return nullptr;
    }
  }
  /// Puts `line` under `uid` unless the uid is held already; returns the line held and whether
  /// it was added.
  std::pair<VxeLine *, bool> emplace(qint64 uid, VxeLine *line);
  /// Takes the uid out; false when it was not held.
  bool erase(qint64 uid);
  void clear();
  size_t size() const { return size_; }
  /// Calls `fn(uid, line)` for every entry, in no particular order.
  template <class Fn>
  void forEach(Fn &&fn) const {
    for (const Slot &s : slots_)
      if (s.uid != kEmpty && s.uid != kGone) fn(s.uid, s.line);
  }

 private:
  // Uids the reader accepts lie within plus or minus kMaxId: the two lowest values mark free slots.
  static constexpr qint64 kEmpty = std::numeric_limits<qint64>::min();
  static constexpr qint64 kGone = kEmpty + 1;  // erased: the probe goes on past it
  struct Slot {
    qint64 uid = kEmpty;
    VxeLine *line = nullptr;
  };
  size_t mask() const { return slots_.size() - 1; }
  size_t home(qint64 uid) const {
    // Uids are handed out counting up; the multiply spreads neighbours over the table.
    return size_t((quint64(uid) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void grow();

  std::vector<Slot> slots_;  // a power of two long, at most half full counting erased slots
  size_t size_ = 0;
  size_t used_ = 0;  // held and erased slots
  int shift_ = 64;
};
