// Inserting into, cutting and normalising content lists.
#include <algorithm>
#include <stdexcept>

#include "vxdoc/core/char_cursor.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/txt_style.h"

namespace {

struct Found {
  int idx = -1;
  int offset = 0;
  bool isText = false;
};

// The element cnodeCharAt visits, found without reading any run's text.
Found elementAt(const Content &c, int pos, bool pre) {
  int s = 0;
  for (int i = 0; i < int(c.size()); ++i) {
    const CNode &e = c[i];
    if (e.isText()) {
      int n = e.width();
      if (pos < s + n || (pre && pos == s + n)) return {i, pos - s, true};
      s += n;
    } else if (e.isItem()) {
      if (pos == s) return {i, -1, false};
      s += 1;
    }
  }
  return {};
}

Json marker(std::string_view kind, const std::string &value) {
  Json m = Json::object();
  m["ty"] = std::string(kind);
  m["v"] = value;
  return m;
}

// Inserts in front of the element that holds `pos` (searched without `pre`); false when none.
bool insertBeforeHolder(Content &c, int pos, const Content &items) {
  Found f = elementAt(c, pos, false);
  if (f.idx < 0) return false;
  c.insert(c.begin() + f.idx, items.begin(), items.end());
  return true;
}

// Typing at the end of an expression's text or result; true when the items were placed.
bool insertAtExpressionEnd(Content &c, int k, int pos, const Content &items) {
  if (k == int(c.size()) - 1) {
    c.emplace_back(marker(TxtStyle::expression.ty, ""));
    c.insert(c.end(), items.begin(), items.end());
    return true;
  }
  int next = cnodeStyleNextIdx(c, k, std::string(TxtStyle::expression.ty));
  if (next < 0 || !c[next].value().empty()) return false;
  if (!insertBeforeHolder(c, pos, items)) c.insert(c.end(), items.begin(), items.end());
  return true;
}

bool affectsStyle(const CNode &n) {
  if (!n.isMap()) return false;
  // fromStr gives one of the constants: they are told apart by address.
  const TxtStyle *s = &TxtStyle::fromStr(n.ty());
  return !(s == &TxtStyle::uk || s == &TxtStyle::im || s == &TxtStyle::expression || s == &TxtStyle::lk ||
           s == &TxtStyle::ul || s == &TxtStyle::at);
}

// Normalising runs after every keystroke: its scratch lists keep their room between calls, so
// a line that needs no change costs no allocation. Markers are held by content index (nothing
// before the current element moves while a pass scans) and compared by kind and value through
// the element's own codes, so a pass reads no marker's map.
struct ArrangeScratch {
  std::vector<int> pending;   // the markers since the last run or item
  std::vector<int> remove;    // content indices to drop
  std::vector<int> inEffect;  // the marker in effect for each kind seen so far
};

ArrangeScratch &arrangeScratch() {
  thread_local ArrangeScratch s;
  return s;
}

// Drops the elements at the content indices `idx` (distinct; sorted here) in one pass.
void eraseIndices(Content &c, std::vector<int> &idx) {
  if (idx.empty()) return;
  std::sort(idx.begin(), idx.end());
  size_t to = size_t(idx[0]), next = 0;
  for (size_t from = to; from < c.size(); ++from) {
    if (next < idx.size() && size_t(idx[next]) == from) {
      ++next;
      continue;
    }
    c[to++] = std::move(c[from]);
  }
  c.erase(c.begin() + to, c.end());
}

// Pass 1 of normalisation; returns the number of elements that are not style markers.
int arrangeRuns(Content &c) {
  std::vector<int> &pending = arrangeScratch().pending;
  std::vector<int> &remove = arrangeScratch().remove;
  pending.clear();
  remove.clear();
  int counted = 0;
  auto settle = [&] {
    for (size_t j = 1; j < pending.size(); ++j) {
      if (c[pending[j]].tyIs(TxtStyle::fc.ty)) {
        std::swap(c[pending[j]], c[pending[0]]);
        break;
      }
    }
    pending.clear();
  };
  for (int i = 0; i < int(c.size());) {
    CNode &e = c[i];
    if (e.isText()) {
      if (e.width() == 0) {
        c.erase(c.begin() + i);
        continue;
      }
      settle();
      if (i > 0 && c[i - 1].isText()) {
        c[i - 1].textAppend(e);
        c.erase(c.begin() + i);
        continue;
      }
      ++counted;
    } else if (!e.isStyle()) {
      settle();
      ++counted;
    } else {
      for (auto it = pending.begin(); it != pending.end();) {
        if (c[*it].sameTy(e)) {
          remove.push_back(*it);
          it = pending.erase(it);
        } else {
          ++it;
        }
      }
      pending.push_back(i);
    }
    ++i;
  }
  eraseIndices(c, remove);
  return counted;
}

// Pass 3: drops markers that repeat the value in effect; true when any was dropped.
bool removeRedundantMarkers(Content &c) {
  std::vector<int> &inEffect = arrangeScratch().inEffect;
  std::vector<int> &remove = arrangeScratch().remove;
  inEffect.clear();
  remove.clear();
  for (int i = 0; i < int(c.size()); ++i) {
    const CNode &e = c[i];
    if (!e.isStyle()) continue;
    auto cur = std::find_if(inEffect.begin(), inEffect.end(), [&](int k) { return c[k].sameTy(e); });
    if (cur == inEffect.end() ? e.valueEmpty() : e.sameValue(c[*cur]))
      remove.push_back(i);
    else if (cur == inEffect.end())
      inEffect.push_back(i);
    else
      *cur = i;
  }
  bool any = !remove.empty();
  eraseIndices(c, remove);
  return any;
}

}  // namespace

int cnodeStyleInsert(Content &c, int pos, const std::string &kind, const std::string &value, bool replace) {
  int at = int(c.size());
  if (pos < cnodeLength(c)) {
    Found f = elementAt(c, pos, false);
    if (f.idx < 0) throw std::runtime_error("invalid styleInsert with targetIndex");
    at = f.idx;
    if (f.isText && f.offset != 0 && f.offset != -1) {
      CNode rest = c[f.idx].textTakeFrom(f.offset);
      c.insert(c.begin() + f.idx + 1, std::move(rest));
      at = f.idx + 1;
    }
  }
  if (!replace) {
    for (int k = at - 1; k >= 0 && c[k].isStyle(); --k)
      if (c[k].tyIs(kind)) return at;
  }
  c.insert(c.begin() + at, CNode(marker(kind, value)));
  return at;
}

namespace {

// cnodeInsert, or with `joinText` a single text item typed into a run goes into the run itself
// where the list would otherwise take it between the run's two halves.
void insertItems(Content &c, int pos, const Content &items, bool pre, bool joinText) {
  int n = cnodeLength(c);
  if (pos < 0 || pos > n) pos = n;
  Found f = elementAt(c, pos, pre);
  if (f.idx < 0) {
    c.insert(c.end(), items.begin(), items.end());
    return;
  }
  if (!f.isText) {
    c.insert(c.begin() + f.idx, items.begin(), items.end());
    return;
  }
  const CNode &run = c[f.idx];
  bool atRunEnd = f.offset == run.width();
  if (atRunEnd && !cnodeStyleGet(c, pos - 1, std::string(TxtStyle::expression.ty)).empty() &&
      insertAtExpressionEnd(c, f.idx, pos, items))
    return;
  if (atRunEnd && run.width() > 0 && run.charAt(run.width() - 1) == ' ' && f.idx + 1 < int(c.size()) &&
      c[f.idx + 1].isMap() && insertBeforeHolder(c, pos, items))
    return;
  if (joinText && items.size() == 1 && items[0].isText()) {
    c[f.idx].textInsertRun(f.offset, items[0]);
    return;
  }
  CNode rest = c[f.idx].textTakeFrom(f.offset);
  c.insert(c.begin() + f.idx + 1, std::move(rest));
  c.insert(c.begin() + f.idx + 1, items.begin(), items.end());
}

}  // namespace

void cnodeInsert(Content &c, int pos, const Content &items, bool pre) {
  insertItems(c, pos, items, pre, false);
}

void cnodeInsertArranging(Content &c, int pos, const Content &items, bool pre) {
  insertItems(c, pos, items, pre, true);
}

Content cnodeStyleGetAll(const Content &c, int pos) {
  int i = cnodeIndex(c, pos);
  if (i < 0) i = int(c.size()) - 1;
  Content out;
  for (int k = 0; k < i; ++k)
    if (affectsStyle(c[k])) out.push_back(c[k]);
  return out;
}

Content cnodeClosers(const Content &c, const Content &next) {
  std::vector<std::string> open;
  for (const CNode &n : c) {
    if (!n.isStyle()) continue;
    std::erase(open, n.ty());
    if (!n.value().empty()) open.push_back(n.ty());
  }
  Content out;
  for (const std::string &kind : open)
    if (cnodeStyleGet(next, 0, kind).empty()) out.emplace_back(marker(kind, ""));
  return out;
}

Content cnodeCut(const Content &c, int start, int end) {
  if (start == 0 && end == -1) return c;
  if (end == -1) end = cnodeLength(c);
  Content out;
  int p = 0;
  for (const CNode &e : c) {
    if (e.isText()) {
      int n = e.width();
      if (start < p + n && p <= end) {
        int from = std::max(start - p, 0), to = std::min(n, end - p);
        // An end before the start takes nothing (mid would read a negative count as "the rest").
        if (from == 0 && to == n)
          out.push_back(e);
        else
          out.emplace_back(e.textMid(from, std::max(to - from, 0)));
      }
      p += n;
    } else if (e.isItem()) {
      if (p >= start && p < end) out.push_back(e);
      p += 1;
    } else if (p > start && p < end) {
      out.push_back(e);
    }
    if (p >= end) break;
  }
  Content styles = cnodeStyleGetAll(c, start);
  out.insert(out.begin(), styles.begin(), styles.end());
  for (const CNode &s : styles) out.emplace_back(marker(s.ty(), ""));
  return out;
}

bool cnodeSameChars(const Content &a, const Content &b) {
  CharCursor x{a}, y{b};
  while (true) {
    bool moreA = x.settle(), moreB = y.settle();
    if (!moreA || !moreB) return moreA == moreB;
    const CNode &na = a[x.i], &nb = b[y.i];
    if (na.isText() != nb.isText()) return false;
    if (!na.isText()) {
      if (!(na == nb)) return false;
      ++x.i, ++y.i;
      continue;
    }
    int n = std::min(na.width() - x.off, nb.width() - y.off);
    if (!cnodeTextEqual(na, x.off, nb, y.off, n)) return false;
    x.off += n, y.off += n;
  }
}

void cnodeArrange(Content &c, bool isRemoveDupStyle) {
  if (arrangeRuns(c) == 0) {
    c.eraseIf([](const CNode &e) { return e.isStyle(); });
    return;
  }
  if (isRemoveDupStyle && removeRedundantMarkers(c)) cnodeArrange(c, false);
}

bool cnodeArranged(const Content &c) {
  // One pass for both of cnodeArrange's: neither changes a list before the first element this
  // finds, so the second reads the list the first would leave.
  std::vector<int> &inEffect = arrangeScratch().inEffect;
  inEffect.clear();
  size_t group = 0;  // where the markers since the last run or item begin
  bool counted = false;
  for (size_t i = 0; i < c.size(); ++i) {
    const CNode &e = c[i];
    if (e.isStyle()) {
      // A kind twice in one group, the earlier overridden.
      for (size_t k = group; k < i; ++k)
        if (c[k].sameTy(e)) return false;
      // A marker that repeats the value in effect, or closes a kind that none opened.
      auto cur = std::find_if(inEffect.begin(), inEffect.end(), [&](int k) { return c[k].sameTy(e); });
      if (cur == inEffect.end() ? e.valueEmpty() : e.sameValue(c[*cur])) return false;
      if (cur == inEffect.end())
        inEffect.push_back(int(i));
      else
        *cur = int(i);
      continue;
    }
    // An empty run, or two runs side by side.
    if (e.isText() && (e.width() == 0 || (i > 0 && c[i - 1].isText()))) return false;
    // A font colour marker that a run or item finds after others of its group.
    for (size_t k = group + 1; k < i; ++k)
      if (c[k].tyIs(TxtStyle::fc.ty)) return false;
    group = i + 1;
    counted = true;
  }
  // Markers alone vanish.
  return counted || c.empty();
}
