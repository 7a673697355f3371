#include "cobase/utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool isAsciiAlnum(QChar c) {
  return c.unicode() < 128 && c.isLetterOrNumber();
}

// A number's shortest round-trip digits and the decimal exponent of the first of them.
struct Digits {
  std::string digits;
  int exponent;
};

Digits shortestDigits(double magnitude) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  const std::string text(buf, end);
  const size_t e = text.find('e');
  std::string digits = text.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  return {digits, std::stoi(text.substr(e + 1))};
}

}  // namespace

QString strLimit(const QString &text) {
  constexpr qsizetype limit = 3000;
  if (text.size() <= limit) return text;
  return text.left(limit) + QStringLiteral(" ...");
}

int versionName2Code(const QString &version) {
  const QStringList parts = version.split('.');
  auto part = [&](qsizetype i) {
    if (i >= parts.size())
      throw std::out_of_range("The version " + version.toStdString() + " has no part " +
                              std::to_string(i + 1));
    bool ok = false;
    const int value = parts[i].toInt(&ok);
    if (!ok) throw std::invalid_argument("The version part " + parts[i].toStdString() + " is not a number");
    return value;
  };
  const int major = part(0), minor = part(1), patch = part(2);
  return major * 10000 + minor * 100 + patch;
}

QString realText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  const QString sign = std::signbit(value) ? QStringLiteral("-") : QString();
  if (value == 0) return sign + QStringLiteral("0.0");
  const auto [digits, exponent] = shortestDigits(std::fabs(value));
  const QString d = QString::fromStdString(digits);
  const qsizetype k = d.size();
  const int n = exponent + 1;  // digits before the point
  if (n >= k && n <= 21) return sign + d + QString(n - k, '0') + QStringLiteral(".0");
  if (n > 0 && n <= 21) return sign + d.left(n) + '.' + d.mid(n);
  if (n > -6 && n <= 0) return sign + QStringLiteral("0.") + QString(-n, '0') + d;
  const QString mantissa = k > 1 ? d.left(1) + '.' + d.mid(1) : d;
  return sign + mantissa + 'e' + (exponent >= 0 ? '+' : '-') + QString::number(std::abs(exponent));
}

QString double2str(double value) {
  QString text = realText(value);
  if (text.endsWith(QLatin1String(".0"))) text.chop(2);
  return text;
}

QString twoDigits(int value) {
  return QString::number(value).rightJustified(2, '0');
}

QString duration2strMin(std::chrono::milliseconds duration) {
  using namespace std::chrono;
  auto mod = [](long long v, long long m) { return ((v % m) + m) % m; };
  const long long days = duration_cast<std::chrono::days>(duration).count();
  const int hours = int(mod(duration_cast<std::chrono::hours>(duration).count(), 24));
  const int minutes = int(mod(duration_cast<std::chrono::minutes>(duration).count(), 60));
  const QString dayPart = days != 0 ? QString::number(days) + QStringLiteral("D ") : QString();
  return dayPart + twoDigits(hours) + ':' + twoDigits(minutes);
}

bool wholeWordMatch(const QString &text, const QString &word) {
  const QString t = text.toUpper(), w = word.toUpper();
  const qsizetype at = t.indexOf(w);
  if (at < 0) return false;
  if (at > 0 && isAsciiAlnum(t[at - 1])) return false;
  const qsizetype end = at + w.size();
  return end >= t.size() || !isAsciiAlnum(t[end]);
}

const QRegularExpression &urlRegExp() {
  static const QRegularExpression re(
      QStringLiteral("(https?|ftp)://([-A-Z0-9.]+)(/[-A-Z0-9+&@#/%=~_|!:,.;]*)?"
                     "(\\?[A-Z0-9+&@#/%=~_|!:\u200C\u200B,.;-]*)?"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

bool codeIs(const QString &text) {
  if (text.isEmpty()) return false;
  static const QRegularExpression gaps(QStringLiteral("[ \t]+"));
  static const QRegularExpression marks(QStringLiteral("[-=({\\[;$]"));
  static const QRegularExpression triple(QStringLiteral("('''|\"\"\")"));
  QString openQuote;  // the quote of a triple-quoted string that runs on over lines
  for (const QString &raw : text.split('\n')) {
    if (!openQuote.isEmpty()) {
      if (raw.contains(openQuote)) openQuote.clear();
      continue;
    }
    const QString line = strSkipSpace(raw);
    if (line.isEmpty()) continue;
    const char16_t first = line[0].unicode();
    if (first > 128 || (first >= '0' && first <= '9')) return false;
    const QStringList words = line.split(gaps);
    if (words.size() >= 5 &&
        std::none_of(words.begin(), words.begin() + 5, [](const QString &w) { return w.contains(marks); }))
      return false;
    const QRegularExpressionMatch quote = triple.match(line);
    if (quote.hasMatch() && !triple.match(line, quote.capturedEnd()).hasMatch())
      openQuote = quote.captured(1);
  }
  return true;
}

QString strSkipSpace(const QString &text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return text.mid(i);
}
