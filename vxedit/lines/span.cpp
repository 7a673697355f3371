#include "vxedit/lines/span.h"

#include <algorithm>

QString toString(LineBlockType v) {
  static const char *names[] = {"none", "code", "superScript", "subScript", "expression"};
  return QStringLiteral("LineBlockType.") + QLatin1String(names[int(v)]);
}

QString toString(VxeDecoType v) {
  static const char *names[] = {"bg", "underline", "strikethrough", "roundBox"};
  return QStringLiteral("VxeDecoType.") + QLatin1String(names[int(v)]);
}

VxeTextStyle VxeTextStyle::merge(const VxeTextStyle &o) const {
  VxeTextStyle s = *this;
  if (o.fontSize) s.fontSize = o.fontSize;
  if (o.weight) s.weight = o.weight;
  if (o.italic) s.italic = o.italic;
  if (o.color) s.color = o.color;
  if (o.family) s.family = o.family;
  if (o.height) s.height = o.height;
  if (o.underline) s.underline = o.underline;
  return s;
}

// Each walk stops at the first record its rule names; the records before it shift the offset.

qint64 VxePosLen::minus(const List &records, qint64 a) {
  for (const VxePosLen &r : records) {
    if (a < r.pos) break;
    a -= r.len - 1;
  }
  return a;
}

qint64 VxePosLen::minus2(const List &records, qint64 a) {
  for (const VxePosLen &r : records) {
    if (r.pos >= a) break;
    a -= std::min(a - r.pos - 1, r.len - 1);
  }
  return a;
}

qint64 VxePosLen::minus3(const List &records, qint64 a, bool forward) {
  for (const VxePosLen &r : records) {
    if (forward ? r.pos >= a : a < r.pos) break;
    a -= std::min(forward ? a - r.pos : a - r.pos - 1, r.len - 1);
  }
  return a;
}

qint64 VxePosLen::correction2(const List &records, qint64 a) {
  for (const VxePosLen &r : records) {
    if (r.pos >= a) break;
    a += r.len - 1;
  }
  return a;
}
