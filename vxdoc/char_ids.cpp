#include "vxdoc/char_ids.h"

#include <algorithm>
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

std::vector<Run> runsOf(const std::vector<qint64> &ids) {
  std::vector<Run> out;
  for (qint64 id : ids) pushRun(out, {id, 1});
  return out;
}

}  // namespace

CharIds &CharIds::operator=(CharIds &&other) noexcept {
  first_ = std::exchange(other.first_, 0);
  many_ = std::move(other.many_);
  other.many_.reset();
  size_ = std::exchange(other.size_, 0);
  return *this;
}

CharIds::CharIds(std::initializer_list<qint64> ids) : CharIds(std::vector<qint64>(ids)) {}

CharIds::CharIds(const std::vector<qint64> &ids) {
  assignRuns(runsOf(ids));
}

CharIds CharIds::sequence(qint64 first, int count) {
  CharIds out;
  out.insertRun(0, first, count);
  return out;
}

qint64 CharIds::operator[](size_t pos) const {
  assert(pos < size());
  if (!many_) return first_ + qint64(pos);
  auto it = std::upper_bound(many_->begin(), many_->end(), int(pos),
                             [](int p, const Slot &s) { return p < s.start; });
  --it;
  return it->first + (qint64(pos) - it->start);
}

int CharIds::indexOf(qint64 id) const {
  for (int i = 0, n = runCount(); i < n; ++i) {
    Run r = run(i);
    if (id >= r.first && id - r.first < r.count)
      return (many_ ? (*many_)[size_t(i)].start : 0) + int(id - r.first);
  }
  return -1;
}

CharIds::Run CharIds::run(int index) const {
  if (!many_) return {first_, size_};
  const std::vector<Slot> &runs = *many_;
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
    many_.reset();
    first_ = runs.empty() ? 0 : runs[0].first;
    size_ = runs.empty() ? 0 : int(runs[0].count);
    return;
  }
  if (!many_) many_.emplace();
  many_->clear();
  many_->reserve(runs.size());
  for (const Run &r : runs) {
    many_->push_back({r.first, size_});
    size_ += int(r.count);
  }
}

void CharIds::splice(int pos, int count, const std::vector<Run> &runs) {
  pos = std::clamp(pos, 0, size_);
  count = std::clamp(count, 0, size_ - pos);
  // Typing at the end of a line typed in order: the fresh ids continue its run.
  if (!many_ && count == 0 && pos == size_ && runs.size() == 1 &&
      (size_ == 0 || first_ + size_ == runs[0].first)) {
    if (size_ == 0) first_ = runs[0].first;
    size_ += int(runs[0].count);
    return;
  }
  std::vector<Run> out;
  out.reserve(size_t(runCount()) + runs.size() + 1);
  int start = 0;
  std::vector<Run> held = runList();
  for (const Run &r : held) {  // the part of each run before `pos`
    int end = start + int(r.count);
    if (start < pos) pushRun(out, {r.first, std::min(end, pos) - start});
    start = end;
  }
  for (const Run &r : runs) pushRun(out, r);
  start = 0;
  for (const Run &r : held) {  // the part after the replaced range
    int end = start + int(r.count);
    int from = std::max(start, pos + count);
    if (from < end) pushRun(out, {r.first + (from - start), end - from});
    start = end;
  }
  assignRuns(out);
}

void CharIds::push_back(qint64 id) {
  if (size_ > 0 && back() + 1 == id) {
    ++size_;  // the last run grows
    return;
  }
  if (size_ == 0) {
    first_ = id;
  } else {
    if (!many_) many_.emplace(1, Slot{first_, 0});
    many_->push_back({id, size_});
  }
  ++size_;
}

void CharIds::insert(int pos, const CharIds &ids) {
  splice(pos, 0, ids.runList());
}

void CharIds::insertRun(int pos, qint64 first, int count) {
  if (count > 0) splice(pos, 0, {{first, count}});
}

void CharIds::erase(int pos, int count) {
  if (count > 0) splice(pos, count, {});
}

CharIds CharIds::slice(int from, int to) const {
  from = std::clamp(from, 0, size_);
  to = std::clamp(to, from, size_);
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
