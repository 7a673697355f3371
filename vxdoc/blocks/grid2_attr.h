#pragma once
// Lenient readers of the grid attributes, for the block files only: a stored note may hold a
// width as a real or a merge as text, and a lookup must not fail on it. Also the two walks
// those files share.
#include <QString>
#include <algorithm>
#include <cmath>

#include "vxdoc/core/line.h"

namespace grid2attr {

/// An integer attribute; a real is truncated, any other kind reads as the default.
inline qint64 num(const VxeLine *line, const LineAttr &a) {
  const Json *it = line->attrFind(a.key);
  if (!it) return a.defaultValue && a.defaultValue->is_number_integer() ? a.defaultValue->get<qint64>() : 0;
  if (it->is_number_integer()) return it->get<qint64>();
  if (it->is_number_float()) {
    double d = it->get<double>();
    return std::isfinite(d) && std::fabs(d) < 1e15 ? qint64(d) : 0;
  }
  return 0;
}

inline bool flag(const VxeLine *line, const LineAttr &a) {
  const Json *it = line->attrFind(a.key);
  if (!it || !it->is_boolean())
    return a.defaultValue && a.defaultValue->is_boolean() && a.defaultValue->get<bool>();
  return it->get<bool>();
}

inline QString str(const VxeLine *line, const LineAttr &a) {
  const Json *it = line->attrFind(a.key);
  if (!it || !it->is_string()) return QString();
  return QString::fromStdString(it->get<std::string>());
}

inline std::string key(const VxeLine *line, const LineAttr &a) {
  const Json *it = line->attrFind(a.key);
  return it && it->is_string() ? it->get<std::string>() : std::string();
}

/// The span of a merge: values below 1 read as 1.
inline int span(const VxeLine *line, const LineAttr &a) {
  qint64 v = num(line, a);
  return v < 1 ? 1 : int(std::min<qint64>(v, 1 << 20));
}

inline bool hasBlock(const VxeLine *line) {
  return !key(line, LineAttr::blk).empty();
}

/// The child at `i`; none outside the children (or for no line).
inline VxeLine *childAt(const VxeLine *l, int i) {
  return l && i >= 0 && i < l->childrenCount() ? l->children()[i] : nullptr;
}

/// Climbs from the line while a parent exists, answering the first line `hit` accepts: a
/// sub-document root is never examined.
template <class Pred>
VxeLine *climb(VxeLine *line, Pred hit) {
  for (VxeLine *l = line; l && l->parent(); l = l->parent())
    if (hit(l)) return l;
  return nullptr;
}

}  // namespace grid2attr
