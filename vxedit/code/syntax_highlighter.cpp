#include "vxedit/code/syntax_highlighter.h"

#include <stdexcept>

namespace {

/// What one alternative of a mode's matcher stands for.
struct Alt {
  enum Kind { child, end, illegal, ident } kind = child;
  int mode = -1;  // the compiled mode it begins, for `child`
  int group = 0;   // the capture group wrapping the alternative
};

/// A mode ready to tokenize: one regular expression that finds the earliest of everything that
/// can happen inside it.
struct CompiledMode {
  const HlMode *def = nullptr;  // null for the top level
  QRegularExpression matcher;
  std::vector<Alt> alts;
};

void appendPlain(HlNode &into, QStringView s) {
  if (s.isEmpty()) return;
  if (!into.children.empty() && into.children.back().cls.isEmpty() && into.children.back().children.empty())
    into.children.back().text += s;
  else
    into.children.push_back({QString(), s.toString(), {}});
}

/// A classed node holding only plain text keeps it as its text.
HlNode settled(HlNode node) {
  if (!node.cls.isEmpty() && node.children.size() == 1 && node.children[0].cls.isEmpty() &&
      node.children[0].children.empty()) {
    node.text = std::move(node.children[0].text);
    node.children.clear();
  }
  return node;
}

/// `text` with every lone surrogate as U+FFFD (same length, so offsets stay): the matcher then
/// skips its check of the whole text on every match, which would make a pass quadratic.
QString validUtf16(const QString &text) {
  if (text.isValidUtf16()) return text;
  QString out = text;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar c = out[i];
    if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
      ++i;
    else if (c.isSurrogate())
      out[i] = QChar::ReplacementCharacter;
  }
  return out;
}

}  // namespace

struct Highlighter::Language {
  QString name;
  HlGrammar grammar;  // owns the modes the compiled ones point at
  QHash<QString, std::pair<QString, int>> keywords;  // word -> (class, relevance)
  std::vector<CompiledMode> modes;                    // 0: the top level
  QHash<const HlMode *, int> index;

  QRegularExpression::PatternOptions options() const {
    return QRegularExpression::MultilineOption |
           (grammar.caseInsensitive ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
  }

  /// Builds the matcher of mode `at` from its alternatives (pattern, kind, child).
  void buildMatcher(int at, const std::vector<std::tuple<QString, Alt::Kind, int>> &parts) {
    QString pattern;
    int groups = 0;
    std::vector<Alt> alts;
    for (const auto &[src, kind, mode] : parts) {
      const QRegularExpression one(src, options());
      if (!one.isValid())
        throw std::invalid_argument(QStringLiteral("%1: bad pattern \"%2\": %3").arg(name, src, one.errorString()).toStdString());
      if (!pattern.isEmpty()) pattern += u'|';
      pattern += u'(' + src + u')';
      alts.push_back({kind, mode, groups + 1});
      groups += 1 + one.captureCount();
    }
    modes[size_t(at)].matcher = QRegularExpression(pattern, options());
    modes[size_t(at)].matcher.optimize();
    modes[size_t(at)].alts = std::move(alts);
  }

  std::vector<std::tuple<QString, Alt::Kind, int>> childParts(const std::vector<HlMode> &children) {
    std::vector<std::tuple<QString, Alt::Kind, int>> parts;
    for (const HlMode &c : children) parts.emplace_back(c.begin, Alt::child, compile(&c));
    return parts;
  }

  /// The compiled index of `m`, compiling it (and what it holds) on first sight.
  int compile(const HlMode *m) {
    if (auto it = index.find(m); it != index.end()) return *it;
    const int at = int(modes.size());
    modes.push_back({m, {}, {}});
    index.insert(m, at);
    auto parts = childParts(m->contains);
    if (m->top) {
      auto more = childParts(grammar.modes);
      parts.insert(parts.end(), more.begin(), more.end());
    }
    if (!m->end.isEmpty()) parts.emplace_back(m->end, Alt::end, -1);
    if (m->top && !keywords.isEmpty()) parts.emplace_back(grammar.ident, Alt::ident, -1);
    buildMatcher(at, parts);
    return at;
  }

  void compileAll() {
    for (const auto &[cls, words] : grammar.keywords)
      for (const QString &w : words.split(u' ', Qt::SkipEmptyParts)) {
        const bool none = w.endsWith(QStringLiteral("|0"));
        const QString word = none ? w.chopped(2) : w;
        keywords.insert(grammar.caseInsensitive ? word.toLower() : word, {cls, none ? 0 : 1});
      }
    modes.push_back({});  // the top level
    auto parts = childParts(grammar.modes);
    if (!grammar.illegal.isEmpty()) parts.emplace_back(grammar.illegal, Alt::illegal, -1);
    if (!keywords.isEmpty()) parts.emplace_back(grammar.ident, Alt::ident, -1);
    buildMatcher(0, parts);
  }
};

Highlighter::Highlighter() = default;
Highlighter::~Highlighter() = default;

void Highlighter::registerLanguage(const QString &name, const HlGrammar &grammar) {
  if (hasLanguage(name)) throw std::invalid_argument("language registered twice: " + name.toStdString());
  auto lang = std::make_unique<Language>();
  lang->name = name;
  lang->grammar = grammar;
  lang->compileAll();
  languages_.push_back(std::move(lang));
}

QStringList Highlighter::languages() const {
  QStringList out;
  for (const auto &l : languages_) out << l->name;
  return out;
}

bool Highlighter::hasLanguage(const QString &name) const {
  for (const auto &l : languages_)
    if (l->name == name) return true;
  return false;
}

HlResult Highlighter::highlight(const QString &original, const QString &language, bool ignoreIllegals) const {
  const QString text = validUtf16(original);
  const Language *lang = nullptr;
  for (const auto &l : languages_)
    if (l->name == language) lang = l.get();
  if (!lang) throw std::invalid_argument("unknown language: " + language.toStdString());

  struct Frame {
    int mode;
    HlNode node;
  };
  std::vector<Frame> stack{{0, {}}};
  HlResult r;
  qsizetype pos = 0;
  const qsizetype n = text.size();
  const QStringView all(text);
  while (pos <= n) {
    const CompiledMode &cm = lang->modes[size_t(stack.back().mode)];
    const QRegularExpressionMatch m =
        cm.matcher.match(text, pos, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!m.hasMatch()) break;
    const qsizetype at = m.capturedStart(0), to = m.capturedEnd(0);
    appendPlain(stack.back().node, all.mid(pos, at - pos));
    const Alt *alt = nullptr;
    for (const Alt &a : cm.alts)
      if (m.capturedStart(a.group) >= 0) {
        alt = &a;
        break;
      }
    Q_ASSERT(alt);
    if (to == at && alt->kind != Alt::end) {
      // Nothing to take here: the character stays plain, so the pass always moves on.
      if (at >= n) break;
      appendPlain(stack.back().node, all.mid(at, 1));
      pos = at + 1;
      continue;
    }
    const QStringView matched = all.mid(at, to - at);
    switch (alt->kind) {
      case Alt::end: {
        Frame done = std::move(stack.back());
        stack.pop_back();
        appendPlain(done.node, matched);
        stack.back().node.children.push_back(settled(std::move(done.node)));
        break;
      }
      case Alt::illegal:
        if (!ignoreIllegals) return {{}, 0, true};
        appendPlain(stack.back().node, matched);
        break;
      case Alt::ident: {
        const auto it = lang->keywords.constFind(lang->grammar.caseInsensitive ? matched.toString().toLower() : matched.toString());
        if (it == lang->keywords.constEnd()) {
          appendPlain(stack.back().node, matched);
        } else {
          r.relevance += it->second;
          stack.back().node.children.push_back({it->first, matched.toString(), {}});
        }
        break;
      }
      case Alt::child: {
        const HlMode &d = *lang->modes[size_t(alt->mode)].def;
        r.relevance += d.relevance;
        HlNode node{d.cls, QString(), {}};
        if (d.groups.isEmpty()) {
          appendPlain(node, matched);
        } else {
          qsizetype cur = at;
          for (int i = 0; i < d.groups.size(); ++i) {
            const int g = alt->group + 1 + i;
            const qsizetype s = m.capturedStart(g), e = m.capturedEnd(g);
            if (s < cur || e <= s) continue;
            appendPlain(node, all.mid(cur, s - cur));
            if (d.groups[i].isEmpty())
              appendPlain(node, all.mid(s, e - s));
            else
              node.children.push_back({d.groups[i], all.mid(s, e - s).toString(), {}});
            cur = e;
          }
          appendPlain(node, all.mid(cur, to - cur));
        }
        if (!d.end.isEmpty()) {
          stack.push_back({alt->mode, std::move(node)});
        } else if (d.cls.isEmpty()) {
          for (HlNode &c : node.children) {
            if (c.cls.isEmpty())
              appendPlain(stack.back().node, c.text);
            else
              stack.back().node.children.push_back(std::move(c));
          }
        } else {
          stack.back().node.children.push_back(settled(std::move(node)));
        }
        break;
      }
    }
    pos = to;
  }
  if (pos < n) appendPlain(stack.back().node, all.mid(pos));
  // Regions the text leaves open end with it.
  while (stack.size() > 1) {
    Frame done = std::move(stack.back());
    stack.pop_back();
    stack.back().node.children.push_back(settled(std::move(done.node)));
  }
  r.nodes = std::move(stack.front().node.children);
  return r;
}

std::optional<QString> Highlighter::detect(const QString &text) const {
  std::optional<QString> best;
  int bestScore = 0;
  for (const auto &l : languages_) {
    const HlResult r = highlight(text, l->name, false);
    if (!r.illegal && r.relevance > bestScore) {
      bestScore = r.relevance;
      best = l->name;
    }
  }
  return best;
}
