#include "vxdoc/core/char_ids.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace {

using Run = CharIds::Run;

// Appends `r`, merged into the last run when it continues it, so that a list built this way
// is the one canonical form of its ids (equal ids, equal runs).
void pushRun(std::vector<Run> &out, Run r) {
  if (r.count <= 0) return;
  if (!out.empty() && out.back().first + out.back().count == r.first)
    out.back().count += r.count;
  else
    out.push_back(r);
}

}  // namespace

CharIds &CharIds::operator=(const CharIds &other) {
  if (this == &other) return *this;
  if (other.many_) {
    listMake() = *other.list_;
  } else {
    listDrop();
    first_ = other.first_;
  }
  size_ = other.size_;
  return *this;
}

CharIds &CharIds::operator=(CharIds &&other) noexcept {
  if (this == &other) return *this;
  listDrop();
  if (other.many_)
    list_ = std::exchange(other.list_, nullptr);
  else
    first_ = other.first_;
  many_ = other.many_;
  size_ = other.size_;
  other.first_ = 0;
  other.many_ = false;
  other.size_ = 0;
  return *this;
}

std::vector<CharIds::Slot> &CharIds::listMake() {
  if (!many_) {
    int n = size_ > 0 ? 1 : 0;
    list_ = new std::vector<Slot>(size_t(n), Slot{first_, 0});
    many_ = true;
  }
  return *list_;
}

void CharIds::listDrop() {
  if (!many_) return;
  delete list_;
  first_ = 0;
  many_ = false;
}

CharIds::CharIds(std::initializer_list<qint64> ids) : CharIds(std::vector<qint64>(ids)) {}

CharIds::CharIds(const std::vector<qint64> &ids) {
  for (qint64 id : ids) push_back(id);
}

CharIds CharIds::sequence(qint64 first, int count) {
  CharIds out;
  out.insertRun(0, first, count);
  return out;
}

qint64 CharIds::operator[](size_t pos) const {
  assert(pos < size());
  if (!many_) return first_ + qint64(pos);
  auto it = std::upper_bound(list_->begin(), list_->end(), int(pos),
                             [](int p, const Slot &s) { return p < s.start; });
  --it;
  return it->first + (qint64(pos) - it->start);
}

int CharIds::indexOf(qint64 id) const {
  if (!many_) return id >= first_ && id - first_ < size_ ? int(id - first_) : -1;
  // One pass over the slots: a run ends where the next one starts.
  const std::vector<Slot> &runs = *list_;
  for (size_t i = 0, n = runs.size(); i < n; ++i) {
    int end = i + 1 < n ? runs[i + 1].start : size_;
    if (id >= runs[i].first && id - runs[i].first < end - runs[i].start)
      return runs[i].start + int(id - runs[i].first);
  }
  return -1;
}

CharIds::Run CharIds::run(int index) const {
  if (!many_) return {first_, size_};
  const std::vector<Slot> &runs = *list_;
  const Slot &s = runs[size_t(index)];
  int end = size_t(index) + 1 < runs.size() ? runs[size_t(index) + 1].start : size_;
  return {s.first, end - s.start};
}

std::vector<Run> CharIds::runList() const {
  std::vector<Run> out;
  out.reserve(size_t(runCount()));
  for (int i = 0, n = runCount(); i < n; ++i) out.push_back(run(i));
  return out;
}

void CharIds::assignRuns(const std::vector<Run> &runs) {
  size_ = 0;
  if (runs.size() <= 1) {
    listDrop();
    first_ = runs.empty() ? 0 : runs[0].first;
    size_ = runs.empty() ? 0 : int(runs[0].count);
    return;
  }
  std::vector<Slot> &list = listMake();
  list.clear();
  list.reserve(runs.size());
  for (const Run &r : runs) {
    list.push_back({r.first, int(size_)});
    size_ += int(r.count);
  }
}

void CharIds::splice(int pos, int count, std::span<const Run> runs) {
  pos = std::clamp(pos, 0, int(size_));
  count = std::clamp(count, 0, int(size_) - pos);
  // Typing at the end of a line typed in order: the fresh ids continue its run.
  if (!many_ && count == 0 && pos == size_ && runs.size() == 1 &&
      (size_ == 0 || first_ + size_ == runs[0].first)) {
    if (size_ == 0) first_ = runs[0].first;
    size_ += int(runs[0].count);
    return;
  }
  // Only the runs around the edit change: the one holding the position before it (its head
  // stays), those replaced, and the one holding the position after (its tail stays); those
  // beyond keep their ids and only move. A keystroke's edit so costs no allocation once the
  // line holds a few runs.
  const int n = runCount();
  auto startOf = [&](int k) { return many_ ? (*list_)[size_t(k)].start : 0; };
  auto runAt = [&](int p) {  // the run holding position p (below the size)
    if (!many_) return 0;
    auto it =
        std::upper_bound(list_->begin(), list_->end(), p, [](int v, const Slot &s) { return v < s.start; });
    return int(it - list_->begin()) - 1;
  };
  int lo = size_ == 0 ? 0 : runAt(std::max(pos - 1, 0));
  int hi = size_ == 0 ? 0 : runAt(std::min(pos + count, int(size_) - 1)) + 1;
  int from = size_ == 0 ? 0 : startOf(lo);

  std::array<Run, 8> local;
  std::vector<Run> spill;  // only for an edit that makes more runs than `local` holds
  int made = 0;
  auto push = [&](Run r) {
    if (r.count <= 0) return;
    Run *last = made == 0 ? nullptr : made <= int(local.size()) ? &local[size_t(made - 1)] : &spill.back();
    if (last && last->first + last->count == r.first) {
      last->count += r.count;
      return;
    }
    if (made < int(local.size())) {
      local[size_t(made)] = r;
    } else {
      if (spill.empty()) spill.assign(local.begin(), local.end());
      spill.push_back(r);
    }
    ++made;
  };
  if (size_ > 0) {
    Run head = run(lo);
    push({head.first, std::min(pos - from, int(head.count))});
  }
  for (const Run &r : runs) push(r);
  if (size_ > 0 && pos + count < size_) {
    Run tail = run(hi - 1);
    int tailStart = startOf(hi - 1);
    int skip = pos + count - tailStart;
    push({tail.first + skip, tail.count - skip});
  }
  const Run *piece = spill.empty() ? local.data() : spill.data();

  int inserted = 0;
  for (const Run &r : runs) inserted += int(r.count);
  int newSize = size_ - count + inserted;
  int total = n - (hi - lo) + made;
  if (total <= 1) {
    // Everything left is one run: the piece, or the one run outside the window.
    Run only = made == 1 ? piece[0] : total == 1 ? run(lo == 0 ? hi : 0) : Run{};
    listDrop();
    first_ = only.first;
    size_ = unsigned(newSize);
    return;
  }
  std::vector<Slot> &list = listMake();  // n is 0 or 1 when it is made here
  int grow = made - (hi - lo);
  if (grow > 0) list.insert(list.begin() + hi, size_t(grow), Slot{});
  if (grow < 0) list.erase(list.begin() + hi + grow, list.begin() + hi);
  int at = from;
  for (int k = 0; k < made; ++k) {
    list[size_t(lo + k)] = {piece[k].first, at};
    at += int(piece[k].count);
  }
  for (size_t k = size_t(lo + made); k < list.size(); ++k) list[k].start += inserted - count;
  size_ = unsigned(newSize);
}

void CharIds::push_back(qint64 id) {
  if (size_ > 0 && back() + 1 == id) {
    ++size_;  // the last run grows
    return;
  }
  if (size_ == 0) {
    first_ = id;
  } else {
    listMake().push_back({id, int(size_)});
  }
  ++size_;
}

void CharIds::insert(int pos, const CharIds &ids) {
  if (!ids.many_) {
    insertRun(pos, ids.first_, ids.size_);
    return;
  }
  splice(pos, 0, ids.runList());
}

void CharIds::insertRun(int pos, qint64 first, int count) {
  Run r{first, count};
  if (count > 0) splice(pos, 0, std::span<const Run>(&r, 1));
}

void CharIds::erase(int pos, int count) {
  if (count > 0) splice(pos, count, {});
}

CharIds CharIds::slice(int from, int to) const {
  from = std::clamp(from, 0, int(size_));
  to = std::clamp(to, from, int(size_));
  std::vector<Run> out;
  int start = 0;
  for (int i = 0, n = runCount(); i < n; ++i) {
    Run r = run(i);
    int end = start + int(r.count);
    int a = std::max(start, from), b = std::min(end, to);
    if (a < b) pushRun(out, {r.first + (a - start), b - a});
    start = end;
  }
  CharIds result;
  result.assignRuns(out);
  return result;
}

std::vector<qint64> CharIds::toVector() const {
  std::vector<qint64> out;
  out.reserve(size());
  for (int i = 0, n = runCount(); i < n; ++i) {
    Run r = run(i);
    for (qint64 k = 0; k < r.count; ++k) out.push_back(r.first + k);
  }
  return out;
}

bool operator==(const CharIds &a, const CharIds &b) {
  if (a.size_ != b.size_ || a.runCount() != b.runCount()) return false;
  for (int i = 0, n = a.runCount(); i < n; ++i) {
    CharIds::Run x = a.run(i), y = b.run(i);
    if (x.first != y.first || x.count != y.count) return false;
  }
  return true;
}
