#include "host/app_id.h"

#include <QFile>
#include <limits>

int parseAppId(const QByteArray &text) {
  if (text.isEmpty()) return 9999;
  qsizetype i = 0;
  // The white space of C's isspace: blank, tab, line feed, vertical tab, form feed, return.
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  qint64 value = 0;
  constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min(limit, value * 10 + (text[i] - '0'));
  if (negative) value = -value;
  return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QByteArray readAppIdFile(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QByteArray text = f.read(1024);
  const qsizetype nul = text.indexOf('\0');
  if (nul >= 0) text.truncate(nul);
  return text;
}
