// CSS declarations and colour values.
#include "html2vx/css_decl.h"

#include <QStringList>
#include <stdexcept>

namespace {

// "#" and one to eight hexadecimal digits.
std::optional<quint32> hexColour(const QString &term) {
  if (term.size() < 2 || term.size() > 9 || term[0] != u'#') return std::nullopt;
  bool ok = false;
  quint32 v = term.mid(1).toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return v;
}

// The arguments of a function term "name(a, b, ...)", split at top-level commas and trimmed.
QStringList functionArgs(const QString &term) {
  int open = term.indexOf(u'(');
  QString inner = term.mid(open + 1);
  if (inner.endsWith(u')')) inner.chop(1);
  QStringList out;
  int depth = 0, from = 0;
  for (int i = 0; i <= inner.size(); ++i) {
    if (i == inner.size() || (inner[i] == u',' && depth == 0)) {
      out.push_back(inner.mid(from, i - from).trimmed());
      from = i + 1;
    } else if (inner[i] == u'(') {
      ++depth;
    } else if (inner[i] == u')') {
      --depth;
    }
  }
  return out;
}

}  // namespace

std::vector<CssDeclaration> cssDeclarations(const QString &text) {
  std::vector<CssDeclaration> out;
  auto take = [&](const QString &part) {
    int colon = part.indexOf(u':');
    if (colon < 0) return;
    CssDeclaration d{part.left(colon).trimmed().toLower(), part.mid(colon + 1).trimmed()};
    if (d.value.endsWith(QStringLiteral("!important"), Qt::CaseInsensitive)) {
      d.value.chop(10);
      d.value = d.value.trimmed();
    }
    if (!d.property.isEmpty()) out.push_back(std::move(d));
  };
  int depth = 0, from = 0;
  QChar quote;
  for (int i = 0; i <= text.size(); ++i) {
    if (i == text.size()) {
      take(text.mid(from));
      break;
    }
    QChar ch = text[i];
    if (!quote.isNull()) {
      if (ch == quote) quote = QChar();
    } else if (ch == u'"' || ch == u'\'') {
      quote = ch;
    } else if (ch == u'(') {
      ++depth;
    } else if (ch == u')') {
      depth = std::max(depth - 1, 0);
    } else if (ch == u';' && depth == 0) {
      take(text.mid(from, i - from));
      from = i + 1;
    }
  }
  return out;
}

QString cssFirstTerm(const QString &value) {
  QString v = value.trimmed();
  int depth = 0;
  for (int i = 0; i < v.size(); ++i) {
    QChar ch = v[i];
    if (ch == u'(') {
      ++depth;
    } else if (ch == u')') {
      if (--depth == 0) return v.left(i + 1);
    } else if (depth == 0 && (ch.isSpace() || ch == u',')) {
      return v.left(i);
    }
  }
  return v;
}

std::optional<quint32> cssColor(const QString &value) {
  QString term = cssFirstTerm(value);
  if (term.startsWith(u'#')) return hexColour(term);
  QString name = term.left(term.indexOf(u'(')).trimmed().toLower();
  if (!term.contains(u'(')) return std::nullopt;
  if (name == u"var") {
    QStringList args = functionArgs(term);
    if (args.size() < 2) return std::nullopt;
    std::optional<quint32> fallback = hexColour(cssFirstTerm(args[1]));
    if (!fallback) throw std::runtime_error("css: the colour fallback is not a hexadecimal colour");
    return fallback;
  }
  if (name == u"rgb") {
    QStringList args = functionArgs(term);
    quint32 out = 0;
    bool all = args.size() == 3;
    for (int i = 0; all && i < 3; ++i) {
      bool ok = false;
      int v = args[i].toInt(&ok);
      all = ok && v >= 0 && v <= 255;
      out = out << 8 | quint32(all ? v : 0);
    }
    if (!all) throw std::runtime_error("css: rgb() needs three integers from 0 to 255");
    return out;
  }
  return std::nullopt;
}
