#include "vxedit/lines/color.h"

#include <algorithm>

QColor hex2color(const QString &text, QColor fallback) {
  if (text.isEmpty()) return fallback;
  QString digits = text.size() == 6 || text.size() == 7 ? QStringLiteral("ff") + text : text;
  if (const qsizetype hash = digits.indexOf(u'#'); hash >= 0) digits.remove(hash, 1);
  // Only digits: the number reader would also take a sign, spaces and "0x".
  const bool hex = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f');
  });
  bool ok = false;
  const qulonglong v = hex ? digits.toULongLong(&ok, 16) : 0;
  if (!ok) return fallback;  // not a number, or beyond 64 bits
  return QColor::fromRgba(QRgb(v & 0xFFFFFFFFu));
}

QString color2hex(const QColor &color) {
  return QStringLiteral("#%1").arg(color.rgba(), 8, 16, QChar(u'0'));
}

std::optional<QColor> note2color(const QString &code) {
  const QColor blue = QColor::fromRgba(0xFF2196F3);
  if (code == u"r") return QColor::fromRgba(0xFFF44336);
  if (code == u"b") return blue;
  if (code == u"g") return QColor::fromRgba(0xFF9E9E9E);
  if (code.isEmpty()) return std::nullopt;
  return hex2color(code, blue);
}
