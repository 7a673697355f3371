#include "vxedit/lines/color.h"

QColor hex2color(const QString &text, QColor fallback) {
  const QStringView digits =
      QStringView(text).startsWith(u'#') ? QStringView(text).mid(1) : QStringView(text);
  if (digits.size() != 6 && digits.size() != 8) return fallback;
  bool ok = false;
  const uint v = digits.toUInt(&ok, 16);
  if (!ok) return fallback;
  return QColor::fromRgba(digits.size() == 6 ? (0xFF000000u | v) : v);
}

QString color2hex(const QColor &color) {
  return color.name(QColor::HexArgb).toLower();
}
