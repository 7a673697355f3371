// Sequence diff and the three-way merge of a line's content.
#include "vxdoc/interchange/line_merge.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// Items compared as numbers: a code unit as itself, an inline item as 65536 plus the index of
// its map among the distinct maps met (equal maps, equal numbers).
class ItemKeys {
 public:
  qint64 of(const CNode &item) {
    if (item.isText()) return item.text().isEmpty() ? 0 : item.text().at(0).unicode();
    auto [it, fresh] = objects_.try_emplace(item.map().dump(), qint64(objects_.size()));
    return 65536 + it->second;
  }
  std::vector<qint64> of(const Content &seq) {
    std::vector<qint64> out;
    out.reserve(seq.size());
    for (const CNode &n : seq) out.push_back(of(n));
    return out;
  }

 private:
  std::unordered_map<std::string, qint64> objects_;
};

using Match = std::pair<int, int>;  // index in the first sequence, index in the second

// The matches of the longest common subsequence of a[from..) and b[from..) up to the given
// ends, by the table of prefix lengths and the walk back from the ends.
std::vector<Match> lcsTable(const std::vector<qint64> &a, const std::vector<qint64> &b, int aFrom, int aTo,
                            int bFrom, int bTo) {
  const int n = aTo - aFrom, m = bTo - bFrom;
  std::vector<int> len(size_t(n + 1) * size_t(m + 1), 0);
  auto at = [&](int i, int j) -> int & { return len[size_t(i) * size_t(m + 1) + size_t(j)]; };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j)
      at(i, j) =
          a[aFrom + i - 1] == b[bFrom + j - 1] ? at(i - 1, j - 1) + 1 : std::max(at(i, j - 1), at(i - 1, j));
  std::vector<Match> out;
  for (int i = n, j = m; i > 0 && j > 0;) {
    if (a[aFrom + i - 1] == b[bFrom + j - 1]) {
      out.emplace_back(aFrom + i - 1, bFrom + j - 1);
      --i, --j;
    } else if (at(i, j - 1) > at(i - 1, j)) {
      --j;
    } else {
      --i;
    }
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// ---- the items of one version of a line

using StyleState = std::vector<std::pair<std::string, std::string>>;  // kind -> value, sorted, no ""

struct Item {
  CNode node;    // a one-character run or an inline item
  int state;     // index into Version::states
  Content lead;  // zero-width maps other than style markers that stand before it
};

struct Version {
  std::vector<Item> items;
  std::vector<StyleState> states;
  Content trailing;  // zero-width maps other than style markers after the last item
  std::vector<qint64> keys;
};

Version versionOf(const Content &c, ItemKeys &keys) {
  Version v;
  std::map<std::string, std::string> style;
  bool changed = true;
  Content lead;
  auto push = [&](CNode node) {
    if (changed) {
      v.states.emplace_back(style.begin(), style.end());
      changed = false;
    }
    v.keys.push_back(keys.of(node));
    v.items.push_back({std::move(node), int(v.states.size()) - 1, std::move(lead)});
    lead = Content();
  };
  for (const CNode &n : c) {
    if (n.isText()) {
      for (QChar ch : n.text()) push(CNode(QString(ch)));
    } else if (n.isObject()) {
      push(n);
    } else if (n.isStyle()) {
      if (n.valueEmpty())
        changed = style.erase(n.ty()) > 0 || changed;
      else if (std::string &cur = style[n.ty()]; cur != n.value())
        cur = n.value(), changed = true;
    } else {
      lead.push_back(n);
    }
  }
  v.trailing = std::move(lead);
  return v;
}

std::string valueIn(const StyleState &s, const std::string &kind) {
  auto it = std::lower_bound(s.begin(), s.end(), kind,
                             [](const auto &e, const std::string &k) { return e.first < k; });
  return it != s.end() && it->first == kind ? it->second : std::string();
}

// Per style kind: the local value where the local side changed it, else the remote one.
StyleState styleMerged(const StyleState &o, const StyleState &l, const StyleState &r) {
  if (l == o) return r;
  if (r == o) return l;
  std::map<std::string, std::string> out;
  for (const auto *s : {&o, &l, &r})
    for (const auto &[kind, value] : *s) out.emplace(kind, std::string());
  for (auto &[kind, value] : out) {
    std::string vo = valueIn(o, kind), vl = valueIn(l, kind);
    value = vl != vo ? vl : valueIn(r, kind);
  }
  StyleState res;
  for (auto &[kind, value] : out)
    if (!value.empty()) res.emplace_back(kind, value);
  return res;
}

// ---- hunks: what one side did to a range of the base

struct Hunk {
  int from = 0, to = 0;        // the base range [from, to) replaced
  int newFrom = 0, newTo = 0;  // by these items of the side's version
  bool insertOnly() const { return from == to; }
};

// The changed places between the matches of a base-to-side subsequence.
std::vector<Hunk> hunksOf(const std::vector<Match> &matches, int baseLen, int sideLen) {
  std::vector<Hunk> out;
  int pa = -1, pb = -1;
  auto gap = [&](int a, int b) {
    if (a > pa + 1 || b > pb + 1) out.push_back({pa + 1, a, pb + 1, b});
  };
  for (const Match &m : matches) {
    gap(m.first, m.second);
    pa = m.first, pb = m.second;
  }
  gap(baseLen, sideLen);
  return out;
}

// Matches of the base against a side: common prefix and suffix directly, the middle by the
// table. The table is refused beyond this many entries (a quarter of a gigabyte of lengths).
constexpr size_t kMaxTableEntries = size_t(64) << 20;

std::vector<Match> baseMatches(const std::vector<qint64> &a, const std::vector<qint64> &b) {
  int n = int(a.size()), m = int(b.size()), pre = 0, suf = 0;
  while (pre < n && pre < m && a[pre] == b[pre]) ++pre;
  while (suf < n - pre && suf < m - pre && a[n - 1 - suf] == b[m - 1 - suf]) ++suf;
  if (size_t(n - pre - suf + 1) * size_t(m - pre - suf + 1) > kMaxTableEntries)
    throw MergeError(MergeError::Kind::failure, "merge: the line is too long to compare");
  std::vector<Match> out;
  for (int i = 0; i < pre; ++i) out.emplace_back(i, i);
  std::vector<Match> mid = lcsTable(a, b, pre, n - suf, pre, m - suf);
  out.insert(out.end(), mid.begin(), mid.end());
  for (int i = suf; i > 0; --i) out.emplace_back(n - i, m - i);
  return out;
}

bool sameHunk(const Hunk &l, const Version &lv, const Hunk &r, const Version &rv) {
  return l.from == r.from && l.to == r.to &&
         std::equal(lv.keys.begin() + l.newFrom, lv.keys.begin() + l.newTo, rv.keys.begin() + r.newFrom,
                    rv.keys.begin() + r.newTo);
}

// One side's change lost to the other's: overlapping ranges, or an insertion inside a range
// the other side replaced.
bool clash(const Hunk &a, const Hunk &b) {
  if (std::max(a.from, b.from) < std::min(a.to, b.to)) return true;
  if (a.insertOnly() && b.from < a.from && a.from < b.to) return true;
  if (b.insertOnly() && a.from < b.from && b.from < a.to) return true;
  return false;
}

}  // namespace

QString TextObjDiffItem::toString() const {
  return QStringLiteral("oPos:%1,mpos:%2,add:%3,ss:%4")
      .arg(oPos)
      .arg(mpos)
      .arg(add ? QStringLiteral("true") : QStringLiteral("false"))
      .arg(QString::fromStdString(contentToJson(ss).dump()));
}

Content contentSequence(const Content &c) {
  Content out;
  for (const CNode &n : c) {
    if (n.isText())
      for (QChar ch : n.text()) out.emplace_back(QString(ch));
    else if (n.isObject())
      out.push_back(n);
  }
  return out;
}

LcsResultObj lcsRecursionObj(const Content &a, const Content &b) {
  ItemKeys keys;
  std::vector<qint64> ka = keys.of(a), kb = keys.of(b);
  LcsResultObj res;
  for (const Match &m : lcsTable(ka, kb, 0, int(ka.size()), 0, int(kb.size()))) {
    res.common.push_back(a[m.first]);
    res.firstIdx.push_back(m.first);
    res.secondIdx.push_back(m.second);
  }
  return res;
}

std::vector<TextObjDiffItem> strObjDiff(const Content &a, const Content &b) {
  LcsResultObj c = lcsRecursionObj(a, b);
  std::vector<TextObjDiffItem> out;
  auto slice = [](const Content &s, int from, int to) { return Content(s.begin() + from, s.begin() + to); };
  if (c.common.empty()) {
    if (!a.empty()) out.push_back({0, 0, false, a});
    if (!b.empty()) out.push_back({0, 0, true, b});
    return out;
  }
  int prevA = -1, prevB = -1;
  for (size_t k = 0; k < c.common.size(); ++k) {
    int ia = c.firstIdx[k], ib = c.secondIdx[k];
    if (ia > prevA + 1) out.push_back({prevA + 1, prevB + 1, false, slice(a, prevA + 1, ia)});
    if (ib > prevB + 1) out.push_back({prevA + 1, prevB + 1, true, slice(b, prevB + 1, ib)});
    if (k + 1 == c.common.size()) {
      if (ia != int(a.size()) - 1) out.push_back({ia + 1, ib + 1, false, slice(a, ia + 1, int(a.size()))});
      if (ib != int(b.size()) - 1) out.push_back({ia + 1, ib + 1, true, slice(b, ib + 1, int(b.size()))});
    }
    prevA = ia, prevB = ib;
  }
  return out;
}

Content lineMerge(const Content &orig, const Content &local, const Content &remote) {
  ItemKeys keys;
  Version o = versionOf(orig, keys), l = versionOf(local, keys), r = versionOf(remote, keys);
  const int n = int(o.items.size());
  std::vector<Match> toL = baseMatches(o.keys, l.keys), toR = baseMatches(o.keys, r.keys);
  std::vector<Hunk> hl = hunksOf(toL, n, int(l.items.size())), hr = hunksOf(toR, n, int(r.items.size()));
  std::vector<int> inL(size_t(n), -1), inR(size_t(n), -1);
  for (const Match &m : toL) inL[size_t(m.first)] = m.second;
  for (const Match &m : toR) inR[size_t(m.first)] = m.second;

  // Local hunks that the remote side made identically are applied once, as the remote's.
  std::vector<bool> localDone(hl.size(), false);
  for (size_t i = 0; i < hl.size(); ++i)
    for (const Hunk &h : hr) {
      if (sameHunk(hl[i], l, h, r)) {
        localDone[i] = true;
        break;
      }
      if (clash(hl[i], h))
        throw MergeError(MergeError::Kind::conflict, "merge: both sides changed the same text");
    }

  // The merged items, each with its style; then written as a content list.
  struct Out {
    const Item *item;
    StyleState style;
  };
  std::vector<Out> merged;
  auto takeSide = [&](const Version &v, const Hunk &h) {
    for (int k = h.newFrom; k < h.newTo; ++k)
      merged.push_back({&v.items[size_t(k)], v.states[size_t(v.items[size_t(k)].state)]});
  };
  size_t il = 0, ir = 0;
  for (int i = 0; i <= n;) {
    // Insertions at this place: the remote's first, then the local one.
    const Hunk *replaced = nullptr;
    const Version *replacedBy = nullptr;
    for (; ir < hr.size() && hr[ir].from == i; ++ir) {
      if (hr[ir].insertOnly()) {
        takeSide(r, hr[ir]);
      } else {
        replaced = &hr[ir++], replacedBy = &r;
        break;
      }
    }
    for (; il < hl.size() && hl[il].from == i; ++il) {
      if (localDone[il]) continue;
      if (hl[il].insertOnly()) {
        takeSide(l, hl[il]);
      } else {
        replaced = &hl[il++], replacedBy = &l;
        break;
      }
    }
    if (replaced) {
      takeSide(*replacedBy, *replaced);
      i = replaced->to;
      continue;
    }
    if (i == n) break;
    const Item &ri = r.items[size_t(inR[size_t(i)])];
    const Item &li = l.items[size_t(inL[size_t(i)])];
    merged.push_back({&ri, styleMerged(o.states[size_t(o.items[size_t(i)].state)], l.states[size_t(li.state)],
                                       r.states[size_t(ri.state)])});
    ++i;
  }

  Content out;
  StyleState cur;
  for (const Out &m : merged) {
    out.insert(out.end(), m.item->lead.begin(), m.item->lead.end());
    if (m.style != cur) {
      std::map<std::string, std::string> kinds;
      for (const StyleState *s : {static_cast<const StyleState *>(&cur), &m.style})
        for (const auto &[kind, value] : *s) kinds.emplace(kind, std::string());
      for (const auto &[kind, unused] : kinds)
        if (std::string v = valueIn(m.style, kind); v != valueIn(cur, kind))
          out.emplace_back(Json{{"ty", kind}, {"v", v}});
      cur = m.style;
    }
    out.push_back(m.item->node);
  }
  out.insert(out.end(), r.trailing.begin(), r.trailing.end());
  if (out.empty()) out.emplace_back(QString());
  cnodeArrange(out);
  return out;
}
