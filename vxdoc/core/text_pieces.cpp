// A long text run held in parts (TextPieces, content.h): reading and editing a run at the cost
// of the characters touched. A run in one string of kLongRun code units or more is cut into
// parts at its first edit; each part views the run's string, held once, so the cut copies no
// character and counts no reference per part. Text typed into a part that still views the run
// stands beside the view, written at the end of one string of typed text the run keeps, so the
// first edit of a part copies none of the characters around it and allocates nothing; an edit
// elsewhere in the part makes it one string of its own.
// Parts grow to kMaxPart and are then cut in two; a part emptied goes; a run that shrinks below
// half of kLongRun becomes one string again. No part string leaves this file: readers get views
// or copies (a part that views or shares a buffer does not end in a terminating zero).
#include <bit>
#include <memory>

#include "vxdoc/core/content.h"

namespace {

using Part = TextPieces::Part;
using Parts = std::vector<Part>;

// A part grows to this many code units, then is cut in two; a run is cut into parts of half
// that, so that typing goes on in a part a while before it is cut, and an edit that makes a
// part one string of its own copies at most 4 KB.
constexpr int kMaxPart = 2048;
constexpr int kLongRun = TextPieces::kLongRun;

// The code units [from, from + n) of `s`, sharing its buffer (a view shares none: it stays a
// view of the same base).
QString slice(const QString &s, qsizetype from, qsizetype n) {
  QString::DataPointer part(s.data_ptr());  // one more reference to the buffer
  part.setBegin(part.data() + from);
  part.size = n;
  return QString(std::move(part));
}

// Appends `s` cut into parts of `size` code units (the last one shorter). A part may end
// between the halves of a surrogate pair: parts are read only as stretches of the run, and
// cutting reads no character (a long run's first edit would otherwise read its whole length).
void appendCut(Parts &out, const QString &s, qsizetype size) {
  out.reserve(out.size() + size_t((s.size() + size - 1) / size));
  for (qsizetype at = 0; at < s.size(); at += size)
    out.push_back(Part{slice(s, at, std::min(size, s.size() - at))});
}

// Appends views of `s` cut into parts of `size` code units, without a reference to its buffer:
// the caller keeps `s` among the bases.
void appendViews(Parts &out, const QString &s, qsizetype size) {
  const auto *data = reinterpret_cast<const char16_t *>(s.constData());
  out.reserve(out.size() + size_t((s.size() + size - 1) / size));
  for (qsizetype at = 0; at < s.size(); at += size)
    out.emplace_back().text.data_ptr() =
        QString::DataPointer::fromRawData(data + at, std::min(size, s.size() - at));
}

// Keeps the bases of `from` not yet among those of `t`.
void holdBases(TextPieces &t, const std::vector<QString> &from) {
  for (const QString &b : from)
    if (std::none_of(t.bases.begin(), t.bases.end(),
                     [&](const QString &h) { return h.constData() == b.constData(); }))
      t.bases.push_back(b);
}

// The part's text typed beside it put in place: the part becomes one string of its own, with
// room for `grow` more code units.
void mergeAdded(TextPieces &t, Part &p, qsizetype grow) {
  QString own;
  own.reserve(p.size() + grow);
  const QStringView text(p.text);
  own.append(text.first(p.addedAt));
  own.append(QStringView(t.typed).sliced(p.addedFrom, p.addedSize));
  own.append(text.sliced(p.addedAt));
  t.typedHeld -= p.addedSize;
  p = Part{std::move(own)};
}

// The text of a part about to be edited as one string, made its own string first when it views
// a base or shares a buffer: Qt would copy a shared one with room for all of the buffer before
// it, and a part of a long run's buffer has most of the run there.
QString &ownText(TextPieces &t, Part &p, qsizetype grow) {
  if (p.addedSize > 0 || !p.text.isDetached() || p.text.data_ptr().freeSpaceAtBegin() > kMaxPart)
    mergeAdded(t, p, grow);
  return p.text;
}

// The typed text with only the stretches the parts hold, once the others outgrow them.
void dropUnheld(TextPieces &t) {
  if (t.typed.size() <= 2 * qsizetype(t.typedHeld) + kMaxPart) return;
  QString kept;
  kept.reserve(t.typedHeld + kMaxPart);
  for (Part &p : t.parts)
    if (p.addedSize > 0) {
      const int from = int(kept.size());
      kept.append(QStringView(t.typed).sliced(p.addedFrom, p.addedSize));
      p.addedFrom = from;
    }
  t.typed = std::move(kept);
}

// Part p's typed stretch becomes [0, cut) of it, `s`, and [cut + skip, end) of it, written at
// the end of the typed text.
void rewriteAdded(TextPieces &t, Part &p, int cut, QStringView s, int skip) {
  const QStringView old = QStringView(t.typed).sliced(p.addedFrom, p.addedSize);
  QString now;
  now.reserve(p.addedSize + s.size());
  now.append(old.first(cut));
  now.append(s);
  now.append(old.sliced(cut + skip));
  const int change = int(s.size()) - skip;
  p.addedFrom = int(t.typed.size());
  p.addedSize += change;
  t.typedHeld += change;
  t.typed.append(now);
}

// Inserts `s` at `off` of the part. Into a part whose text views a base or is shared, and where
// nothing was typed elsewhere, the text goes in beside it: nothing around it is copied, and
// typing on at its end appends to the typed text.
void partInsert(TextPieces &t, Part &p, int off, QStringView s) {
  const int end = p.addedAt + p.addedSize;
  if (p.addedSize > 0 && off >= p.addedAt && off <= end) {
    if (off == end && p.addedFrom + p.addedSize == t.typed.size()) {
      t.typed.append(s);
      p.addedSize += int(s.size());
      t.typedHeld += int(s.size());
    } else {
      rewriteAdded(t, p, off - p.addedAt, s, 0);
    }
  } else if (p.addedSize == 0 && !p.text.isDetached()) {
    p.addedAt = off;
    p.addedFrom = int(t.typed.size());
    p.addedSize = int(s.size());
    t.typedHeld += p.addedSize;
    t.typed.append(s);
  } else {
    ownText(t, p, std::max<qsizetype>(s.size(), 64)).insert(off, s.data(), s.size());
    return;
  }
  dropUnheld(t);
}

// Removes [off, off + n) of the part, not all of it.
void partRemove(TextPieces &t, Part &p, int off, int n) {
  const int in = off - p.addedAt;
  if (p.addedSize == 0 || in < 0 || in + n > p.addedSize) {
    ownText(t, p, 0).remove(off, n);
    return;
  }
  if (in + n == p.addedSize) {
    if (p.addedFrom + p.addedSize == t.typed.size()) t.typed.chop(n);  // an undo of typing at the end
  } else if (in == 0) {
    p.addedFrom += n;
  } else {
    rewriteAdded(t, p, in, QStringView(), n);
    dropUnheld(t);
    return;
  }
  p.addedSize -= n;
  t.typedHeld -= n;
}

// The sizes of the parts and their block sums, `size(i)` that of part i. A block holds about
// the square root of the number of parts, so that both scans stay short.
template <class Size>
void indexSizes(TextPieces &t, Size size) {
  const size_t n = t.parts.size();
  t.blockShift = std::max(4, (int(std::bit_width(n)) + 1) / 2);
  t.sizes.resize(n);
  t.blocks.assign((n >> t.blockShift) + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    t.sizes[i] = size(i);
    t.blocks[i >> t.blockShift] += t.sizes[i];
  }
}

// The sizes of the parts, made again after parts were cut, added or dropped.
void index(TextPieces &t) {
  indexSizes(t, [&](size_t i) { return t.parts[i].size(); });
}

// Part `k` grew by `delta` code units.
void grow(TextPieces &t, size_t k, int delta) {
  t.sizes[k] += delta;
  t.blocks[k >> t.blockShift] += delta;
}

// A part grown past kMaxPart becomes parts of half that.
void splitPart(TextPieces &t, size_t k) {
  Parts cut;
  appendCut(cut, ownText(t, t.parts[k], 0), kMaxPart / 2);
  t.parts.erase(t.parts.begin() + qsizetype(k));
  t.parts.insert(t.parts.begin() + qsizetype(k), std::make_move_iterator(cut.begin()),
                 std::make_move_iterator(cut.end()));
  index(t);
}

// Cuts the part that holds `at` so that a part begins there; returns the index of that part
// (the number of parts when `at` is the end).
size_t partBeginningAt(TextPieces &t, int at) {
  if (t.parts.empty() || at >= t.partStart(int(t.parts.size()))) return t.parts.size();
  const auto [part, off] = t.locate(at);
  const size_t k = size_t(part);
  if (off == 0) return k;
  if (t.parts[k].addedSize > 0) mergeAdded(t, t.parts[k], 0);
  QString whole = std::move(t.parts[k].text);
  t.parts[k] = Part{slice(whole, 0, off)};
  t.parts.insert(t.parts.begin() + qsizetype(k) + 1, Part{slice(whole, off, whole.size() - off)});
  index(t);
  return k + 1;
}

}  // namespace

TextPieces::Place TextPieces::locate(int pos) const {
  // `pos` is below the sum of all, so both scans stop inside.
  size_t b = 0;
  while (pos >= blocks[b]) pos -= blocks[b++];
  size_t k = b << blockShift;
  while (pos >= sizes[k]) pos -= sizes[k++];
  return {int(k), pos};
}

int TextPieces::partStart(int k) const {
  const size_t block = size_t(k) >> blockShift;
  int s = 0;
  for (size_t b = 0; b < block; ++b) s += blocks[b];
  for (size_t i = block << blockShift; i < size_t(k); ++i) s += sizes[i];
  return s;
}

void CNode::release(const TextPieces *t) noexcept {
  if (t->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete t;
}

void CNode::holdPieces(TextPieces *t, int width) noexcept {
  quintptr w = reinterpret_cast<quintptr>(t) | 1;
  std::memcpy(raw_, &w, sizeof w);
  std::memset(raw_ + sizeof w, 0, kTagAt - sizeof w);
  setWidth(width);
}

void CNode::piece() {
  auto t = std::make_unique<TextPieces>();
  const QString &run = plain();
  const int width = int(run.size()), cut = kMaxPart / 2;
  appendViews(t->parts, run, cut);
  t->bases.push_back(run);
  // The sizes are known without reading the parts back: a long run's parts do not stay in cache.
  const size_t last = t->parts.size() - 1;
  indexSizes(*t, [&](size_t i) { return i < last ? cut : width - int(last) * cut; });
  std::destroy_at(&plain());
  holdPieces(t.release(), width);
}

const QString &CNode::piecedWhole() const {
  const TextPieces &t = pieces();
  if (QString *w = t.whole.load(std::memory_order_acquire)) return *w;
  auto made = std::make_unique<QString>();
  made->reserve(width());
  for (const Part &p : t.parts) p.stretches(t.typed, 0, p.size(), [&](QStringView v) { made->append(v); });
  // Two readers of copies sharing the parts may both make it: the first one kept serves both.
  QString *none = nullptr;
  if (t.whole.compare_exchange_strong(none, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
    return *made.release();
  return *none;
}

void CNode::unpiece() {
  QString whole = piecedWhole();
  destroy();
  ::new (static_cast<void *>(raw_)) QString(std::move(whole));
}

TextPieces &CNode::piecesToEdit() {
  auto *t = const_cast<TextPieces *>(&pieces());
  if (t->refs.load(std::memory_order_acquire) != 1) {
    auto own = std::make_unique<TextPieces>(*t);
    const int width = this->width();
    destroy();
    t = own.release();
    holdPieces(t, width);
  } else if (QString *w = t->whole.exchange(nullptr, std::memory_order_relaxed)) {
    delete w;
  }
  return *t;
}

QChar CNode::piecedCharAt(int i) const {
  const TextPieces &t = pieces();
  const auto [k, off] = t.locate(i);
  return t.parts[size_t(k)].at(t.typed, off);
}

QString CNode::piecedMid(int from, int n) const {
  from = std::clamp(from, 0, width());
  int to = n < 0 ? width() : std::min(width(), from + n);
  QString out;
  out.reserve(std::max(0, to - from));
  textParts(from, to, [&](QStringView v) { out.append(v); });
  return out;
}

bool CNode::sameText(const CNode &o) const {
  return width() == o.width() && cnodeTextEqual(*this, 0, o, 0, width());
}

void CNode::longInsert(int at, QStringView s) {
  if (s.isEmpty()) return;
  if (!isPieced()) piece();
  TextPieces &t = piecesToEdit();
  // At the end of a part, that part takes the text.
  const TextPieces::Place p = at > 0 ? t.locate(at - 1) : TextPieces::Place{0, -1};
  const size_t k = size_t(p.part);
  Part &part = t.parts[k];
  partInsert(t, part, p.offset + 1, s);
  grow(t, k, int(s.size()));
  if (part.size() > kMaxPart) splitPart(t, k);
  setWidth(width() + int(s.size()));
}

void CNode::piecedInsert(int at, const CNode &run) {
  if (!isPieced()) piece();
  // The parts of `run` go in as they are, sharing their buffers; the text typed beside them
  // joins this run's.
  Parts added = run.pieces().parts;
  const std::vector<QString> bases = run.pieces().bases;
  const QString typed = run.pieces().typed;
  TextPieces &t = piecesToEdit();
  holdBases(t, bases);
  for (Part &p : added)
    if (p.addedSize > 0) {
      const int from = int(t.typed.size());
      t.typed.append(QStringView(typed).sliced(p.addedFrom, p.addedSize));
      p.addedFrom = from;
      t.typedHeld += p.addedSize;
    }
  const size_t k = partBeginningAt(t, at);
  t.parts.insert(t.parts.begin() + qsizetype(k), added.begin(), added.end());
  index(t);
  setWidth(width() + run.width());
}

void CNode::piecedRemove(int at, int n) {
  TextPieces &t = piecesToEdit();
  const auto [firstPart, firstOff] = t.locate(at);
  const size_t first = size_t(firstPart);
  size_t k = first;
  int off = firstOff, left = n;
  bool emptied = false;
  for (; left > 0 && k < t.parts.size(); ++k, off = 0) {
    Part &part = t.parts[k];
    int take = std::min(left, part.size() - off);
    if (take == part.size()) {
      t.typedHeld -= part.addedSize;
      part = Part();
      emptied = true;
    } else {
      partRemove(t, part, off, take);
      grow(t, k, -take);
    }
    left -= take;
  }
  if (emptied) {
    t.parts.erase(std::remove_if(t.parts.begin() + qsizetype(first), t.parts.begin() + qsizetype(k),
                                 [](const Part &p) { return p.size() == 0; }),
                  t.parts.begin() + qsizetype(k));
    index(t);
  }
  setWidth(width() - (n - left));
  if (width() < kLongRun / 2) unpiece();
}

CNode CNode::textTakeFrom(int at) {
  if (!isPieced() && width() < kLongRun) {
    CNode rest(plain().mid(at));
    plain().truncate(at);
    return rest;
  }
  if (!isPieced()) piece();
  // The parts from `at` on move to the new run as they are.
  TextPieces &t = piecesToEdit();
  const size_t k = partBeginningAt(t, at);
  auto tail = std::make_unique<TextPieces>();
  tail->bases = t.bases;
  tail->typed = t.typed;
  tail->parts.assign(std::make_move_iterator(t.parts.begin() + qsizetype(k)),
                     std::make_move_iterator(t.parts.end()));
  t.parts.erase(t.parts.begin() + qsizetype(k), t.parts.end());
  for (const Part &p : tail->parts) tail->typedHeld += p.addedSize;
  t.typedHeld -= tail->typedHeld;
  index(*tail);
  index(t);
  CNode rest{QString()};
  const int restWidth = width() - at;
  rest.destroy();
  rest.holdPieces(tail.release(), restWidth);
  setWidth(at);
  if (restWidth < kLongRun / 2) rest.unpiece();
  if (at < kLongRun / 2) unpiece();
  return rest;
}

bool cnodeTextEqualPieced(const CNode &a, int ai, const CNode &b, int bi, int n) {
  bool same = true;
  int at = bi;
  a.textParts(ai, ai + n, [&](QStringView v) {
    const int end = at + int(v.size());
    b.textParts(at, end, [&](QStringView w) {
      same = same && v.first(w.size()) == w;
      v = v.mid(w.size());
    });
    at = end;
  });
  return same;
}
