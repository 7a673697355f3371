#pragma once
// The uid-to-line table of a sub-document. Finding the line a record names should cost one
// cache line of the table, and the table should cost little next to the lines it finds.
//
// Open addressing over groups of seven slots, each group one aligned cache line: seven tag
// bytes, a count byte and seven line pointers. A slot holds only the pointer: the uid is read
// through the line, whose object the caller reads next anyway, so a slot is 8 bytes, not 16.
// The tag (7 bits of the uid's hash, top bit set; 0 is a free slot) lets a probe skip slots of
// other uids without touching their lines. An entry lives in the first group with a free slot
// from its home group on; each full group it went past counts it, so a probe stops at the first
// group that nothing went past, and an erase only clears its slot and counts down: no tombstones.
// The table is kept at most 7/8 full, where probes stay about one group long.
//
// Contract: a line's uid does not change while the line is held (the holder erases it under
// its old uid and puts it back); `Line` has a public `uid`.
#include <QtGlobal>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

template <class Line>
class UidTableOf {
 public:
  UidTableOf() { clear(); }
  /// The line held for `uid`, or null.
  Line *find(qint64 uid) const {
    const quint64 h = hash(uid);
    const quint64 want = matchAll(tagOf(h));
    for (size_t g = home(h);; g = (g + 1) & mask_) {
      const Group &grp = groups_[g];
      for (quint64 m = hits(grp, want); m; m &= m - 1) {
        Line *l = grp.lines[slotOf(m)];
        if (l->uid == uid) return l;
      }
      if (grp.passed == 0) return nullptr;
    }
  }
  /// Puts `line` (whose uid is `uid`) under `uid` unless the uid is held already; returns the
  /// line held and whether it was added.
  std::pair<Line *, bool> emplace(qint64 uid, Line *line) {
    Q_ASSERT(line->uid == uid);
    if (Line *held = find(uid)) return {held, false};
    if (size_ + 1 > limit()) rehash(groups_.size() * 2);
    put(uid, line);
    ++size_;
    return {line, true};
  }
  /// Asks the memory for the group a lookup of `uid` reads first, so that a run of inserts
  /// (a note's lines, whose uids spread over the whole table) can overlap their misses.
  void prefetch(qint64 uid) const { __builtin_prefetch(&groups_[home(hash(uid))]); }
  /// Takes `line` out, found from the home of `uid` (the uid it was put under, even if the line
  /// holds another one now); false when it was not held there.
  bool erase(qint64 uid, const Line *line) {
    const quint64 h = hash(uid);
    const size_t start = home(h);
    const quint64 want = matchAll(tagOf(h));
    for (size_t g = start;; g = (g + 1) & mask_) {
      Group &grp = groups_[g];
      for (quint64 m = hits(grp, want); m; m &= m - 1) {
        int i = slotOf(m);
        if (grp.lines[i] != line) continue;
        grp.tags[i] = 0;
        grp.lines[i] = nullptr;
        for (size_t p = start; p != g; p = (p + 1) & mask_)
          if (groups_[p].passed != kStuck) --groups_[p].passed;
        --size_;
        return true;
      }
      if (grp.passed == 0) return false;
    }
  }
  /// Room for `n` entries without regrowing.
  void reserve(size_t n) {
    size_t want = kMinGroups;
    while (want * kSlots * 7 / 8 < n) want *= 2;
    if (want > groups_.size()) rehash(want);
  }
  void clear() {
    groups_.assign(kMinGroups, Group{});
    sized();
    size_ = 0;
  }
  size_t size() const { return size_; }
  /// Calls `fn(uid, line)` for every entry, in no particular order.
  template <class Fn>
  void forEach(Fn &&fn) const {
    for (const Group &grp : groups_)
      for (int i = 0; i < kSlots; ++i)
        if (grp.tags[i]) fn(qint64(grp.lines[i]->uid), grp.lines[i]);
  }

 private:
  static constexpr int kSlots = 7;
  static constexpr size_t kMinGroups = 2;
  static constexpr quint8 kStuck = 255;  // a count that overflowed stays, until a rehash
  struct alignas(64) Group {
    quint8 tags[kSlots] = {};
    quint8 passed = 0;  // entries held past this group, their home at or before it
    Line *lines[kSlots] = {};
  };
  static_assert(sizeof(Group) == 64);
  static_assert(std::endian::native == std::endian::little, "tag bytes are read as one word");
  static constexpr quint64 kLow = 0x0001010101010101ull;   // one bit per tag byte
  static constexpr quint64 kHigh = 0x0080808080808080ull;  // the top bit of each tag byte

  // Uids are handed out counting up; the multiply spreads neighbours over the groups.
  static quint64 hash(qint64 uid) { return quint64(uid) * 0x9E3779B97F4A7C15ull; }
  size_t home(quint64 h) const { return size_t(h >> homeShift_); }
  // The seven bits below the group bits: not shared by all entries of one home group.
  quint8 tagOf(quint64 h) const { return quint8(0x80 | (h >> tagShift_)); }
  static quint64 matchAll(quint8 tag) { return kLow * tag; }
  static quint64 word(const Group &grp) {
    quint64 w;
    std::memcpy(&w, &grp, sizeof w);
    return w;
  }
  // The top bit of each held slot whose tag is `want`'s. A borrow may also mark a held slot
  // above a true match, never a free one (its top bit differs), and the lowest mark is a true
  // match: every mark is checked against the line anyway.
  static quint64 hits(const Group &grp, quint64 want) {
    quint64 x = word(grp) ^ want;
    return (x - kLow) & ~x & kHigh;
  }
  static quint64 frees(const Group &grp) { return ~word(grp) & kHigh; }
  static int slotOf(quint64 m) { return std::countr_zero(m) >> 3; }
  size_t limit() const { return groups_.size() * kSlots * 7 / 8; }

  void put(qint64 uid, Line *line) {
    const quint64 h = hash(uid);
    for (size_t g = home(h);; g = (g + 1) & mask_) {
      Group &grp = groups_[g];
      if (quint64 m = frees(grp)) {
        int i = slotOf(m);
        grp.tags[i] = tagOf(h);
        grp.lines[i] = line;
        return;
      }
      if (grp.passed != kStuck) ++grp.passed;
    }
  }
  void sized() {
    mask_ = groups_.size() - 1;
    homeShift_ = 64 - std::countr_zero(groups_.size());
    tagShift_ = homeShift_ - 7;
  }
  void rehash(size_t groups) {
    std::vector<Group> old(groups);
    old.swap(groups_);
    sized();
    for (const Group &grp : old)
      for (int i = 0; i < kSlots; ++i)
        if (grp.tags[i]) put(grp.lines[i]->uid, grp.lines[i]);
  }

  std::vector<Group> groups_;  // a power of two long, at most 7/8 of the slots held
  size_t mask_ = 0;
  int homeShift_ = 64, tagShift_ = 57;
  size_t size_ = 0;
};

class VxeLine;
using UidTable = UidTableOf<VxeLine>;
