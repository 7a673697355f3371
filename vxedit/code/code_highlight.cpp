#include "vxedit/code/code_highlight.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHash>

#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/code/code_worker.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/doc_ui.h"

namespace {

constexpr int kBold = 700;
constexpr qreal kCodeFontSize = 12;

using Theme = QHash<QString, CodeStyle>;

Theme themeOf(std::initializer_list<std::pair<QStringList, CodeStyle>> rows) {
  Theme t;
  for (const auto &[classes, style] : rows)
    for (const QString &c : classes) t.insert(c, style);
  return t;
}

const Theme &lightTheme() {
  static const Theme t = themeOf({
      {{"root"}, {.color = 0xFF000000, .background = 0xFFFFFFFF}},
      {{"comment", "quote"}, {.color = 0xFF880000}},
      {{"keyword", "selector-tag", "section", "name"}, {.color = 0xFF000088}},
      {{"title", "type", "attr", "built_in", "builtin-name", "params"}, {.color = 0xFF660066}},
      {{"doctag"}, {.color = 0xFF660066, .weight = kBold}},
      {{"variable", "template-variable"}, {.color = 0xFF666600}},
      {{"string", "selector-attr", "selector-pseudo", "regexp"}, {.color = 0xFF008800}},
      {{"literal", "symbol", "bullet", "meta", "number", "link"}, {.color = 0xFF006666}},
      {{"attribute", "subst"}, {.color = 0xFF000000}},
      {{"formula"}, {.background = 0xFFEEEEEE, .italic = true}},
      {{"selector-id", "selector-class"}, {.color = 0xFF9B703F}},
      // Beyond the base table: changes of a diff and marked-up text.
      {{"addition"}, {.color = 0xFF008800}},
      {{"deletion"}, {.color = 0xFF880000}},
      {{"strong"}, {.weight = kBold}},
      {{"emphasis"}, {.italic = true}},
  });
  return t;
}

const Theme &darkTheme() {
  static const Theme t = themeOf({
      {{"root"}, {.color = 0xFFF8F8F2, .background = 0xFF282A36}},
      {{"keyword", "selector-tag", "literal", "section"}, {.color = 0xFF8BE9FD, .weight = kBold}},
      {{"link"}, {.color = 0xFF8BE9FD}},
      {{"subst"}, {.color = 0xFFF8F8F2}},
      {{"string", "attribute", "symbol", "bullet", "addition", "variable", "template-tag",
        "template-variable"},
       {.color = 0xFFF1FA8C}},
      {{"title", "name", "type"}, {.color = 0xFFF1FA8C, .weight = kBold}},
      {{"comment", "quote", "deletion", "meta"}, {.color = 0xFF6272A4}},
      {{"doctag", "strong"}, {.weight = kBold}},
      {{"emphasis"}, {.italic = true}},
  });
  return t;
}

VxeTextStyle textStyleOf(const CodeStyle &c) {
  VxeTextStyle s;
  s.fontSize = kCodeFontSize;
  s.weight = c.weight;
  s.italic = c.italic;
  if (c.color) s.color = QColor::fromRgba(*c.color);
  return s;
}

/// Appends `text` in `style` to the runs of `root`, to the last run when that has the style.
void appendRun(VxeTextSpan &root, const QString &text, const VxeTextStyle &style) {
  if (text.isEmpty()) return;
  if (!root.children.empty() && root.children.back().style == style) {
    root.children.back().text += text;
    return;
  }
  VxeTextSpan run;
  run.text = text;
  run.style = style;
  root.children.push_back(std::move(run));
}

QString withTabsAsSpaces(QString text) {
  return text.replace(u'\t', QStringLiteral("    "));
}

/// Appends the runs of `node` to `out`, inside the merged style of its ancestors; `offset` is
/// the rendered offset reached.
void appendRuns(const HlNode &node, const VxeTextStyle &outer, bool dark, VxeSpan &out, int &offset) {
  const std::optional<CodeStyle> own = node.cls.isEmpty() ? std::nullopt : codeThemeStyle(node.cls, dark);
  const VxeTextStyle style = own ? outer.merge(textStyleOf(*own)) : outer;
  const int start = offset;
  if (node.children.empty()) {
    const QString t = withTabsAsSpaces(node.text);
    if (!t.isEmpty()) {
      appendRun(out.span, t, style);
      offset += int(t.size());
    }
  } else {
    for (const HlNode &c : node.children) appendRuns(c, style, dark, out, offset);
  }
  if (own && own->background && offset > start) {
    if (!out.decos) out.decos.emplace();
    out.decos->push_back({start, offset, VxeDecoType::bg, QColor::fromRgba(*own->background), 0});
  }
}

}  // namespace

const QString &codeFontFamily() {
  // Named rather than the machine's generic monospace family, which may resolve to a font whose
  // glyphs share one advance although Qt does not report it as fixed-pitch (Noto Sans Mono);
  // scripts/install-deps.sh installs this one.
  static const QString family = QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono"))
                                    ? QStringLiteral("DejaVu Sans Mono")
                                    : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  return family;
}

Highlighter &myHighlight() {
  // Its engine must go before the application object does, which ends the process's Qt.
  static Highlighter *h = nullptr;
  if (!h) {
    h = new Highlighter;
    qAddPostRoutine([] {
      delete h;
      h = nullptr;
    });
  }
  return *h;
}

const QStringList &codeLanguages() {
  static const QStringList names{"dart",  "javascript", "python",   "java", "cpp",  "go",  "lua",  "json",
                                 "swift", "sql",        "markdown", "bash", "rust", "xml", "yaml", "php"};
  return names;
}

QString codeDetectInput(const QString &text) {
  if (text.size() <= kCodeDetectChars) return text;
  const qsizetype lastBreak = text.lastIndexOf(u'\n', kCodeDetectChars - 1);
  return text.left(lastBreak > 0 ? lastBreak + 1 : kCodeDetectChars);
}

std::optional<QString> codeDetect(const QString &text) {
  return myHighlight().detect(codeDetectInput(text));
}

std::optional<CodeStyle> codeThemeStyle(const QString &cls, bool dark) {
  const Theme &t = dark ? darkTheme() : lightTheme();
  const auto it = t.constFind(cls);
  if (it == t.constEnd()) return std::nullopt;
  return *it;
}

VxeSpan codeNodes2span(const std::vector<HlNode> &nodes, bool dark) {
  VxeSpan out;
  if (!dark) out.span.style.color = QColor::fromRgba(0xFF000000);
  out.span.style.family = codeFontFamily();
  int offset = 0;
  for (const HlNode &n : nodes) appendRuns(n, {}, dark, out, offset);
  return out;
}

namespace {

bool highlightable(const QString &text, const QString &language) {
  return text.size() <= kCodeHighlightChars && codeLanguages().contains(language);
}

VxeSpan plainCode(const QString &text, bool dark) {
  return codeNodes2span(text.isEmpty() ? std::vector<HlNode>{} : std::vector<HlNode>{{{}, text, {}}}, dark);
}

}  // namespace

VxeSpan code2span(const VxeLine &line, const QString &language) {
  const QString text = line.text();
  // The default host answers light, so only an installed host in dark mode gives the dark theme.
  const bool dark = VxeTunnel::g().isDark();
  if (!highlightable(text, language)) return plainCode(text, dark);
  return codeNodes2span(myHighlight().highlight(text, language).nodes, dark);
}

std::optional<VxeSpan> codeSpanCarried(const CodeShown &shown, const QString &text) {
  const std::vector<VxeTextSpan> &runs = shown.span.span.children;
  const QString was = withTabsAsSpaces(shown.text), now = withTabsAsSpaces(text);
  qsizetype shownChars = 0;
  for (const VxeTextSpan &r : runs) {
    if (r.kind != VxeSpanKind::text) return std::nullopt;
    shownChars += r.text.size();
  }
  if (shownChars != was.size()) return std::nullopt;
  // What the edit left at the start and at the end.
  const qsizetype n0 = was.size(), n1 = now.size();
  qsizetype head = 0;
  while (head < n0 && head < n1 && was[head] == now[head]) ++head;
  qsizetype tail = 0;
  while (tail < n0 - head && tail < n1 - head && was[n0 - 1 - tail] == now[n1 - 1 - tail]) ++tail;
  const qsizetype tailFrom = n0 - tail;  // in `was`
  VxeSpan out;
  out.span.style = shown.span.span.style;
  VxeTextStyle changed = runs.empty() ? VxeTextStyle{} : runs.front().style;
  qsizetype at = 0;
  for (const VxeTextSpan &r : runs) {
    const qsizetype end = at + r.text.size();
    if (at < head) appendRun(out.span, r.text.left(std::min(end, head) - at), r.style);
    if (head > 0 && at < head && head <= end) changed = r.style;
    at = end;
  }
  appendRun(out.span, now.mid(head, n1 - tail - head), changed);
  at = 0;
  for (const VxeTextSpan &r : runs) {
    const qsizetype end = at + r.text.size();
    if (end > tailFrom) appendRun(out.span, r.text.mid(std::max(at, tailFrom) - at), r.style);
    at = end;
  }
  if (shown.span.decos) {
    const qsizetype moved = n1 - n0;
    auto startOf = [&](qsizetype x) { return x < head ? x : x >= tailFrom ? x + moved : head; };
    auto endOf = [&](qsizetype x) { return x <= head ? x : x >= tailFrom ? x + moved : n1 - tail; };
    for (VxeTextDeco d : *shown.span.decos) {
      d.start = int(startOf(d.start));
      d.end = int(endOf(d.end));
      if (d.end <= d.start) continue;
      if (!out.decos) out.decos.emplace();
      out.decos->push_back(d);
    }
  }
  return out;
}

VxeSpan codeSpanNow(const VxeLine &line, const QString &language, const CodeShown *shown, bool &pending) {
  const QString text = line.text();
  const bool dark = VxeTunnel::g().isDark();
  pending = false;
  if (!highlightable(text, language)) return plainCode(text, dark);
  if (const HlResult *known = CodeWorker::g().highlighted(text, language))
    return codeNodes2span(known->nodes, dark);
  pending = true;
  if (shown && shown->language == language && shown->dark == dark)
    if (std::optional<VxeSpan> carried = codeSpanCarried(*shown, text)) return std::move(*carried);
  return plainCode(text, dark);
}

std::optional<QString> codeLanguageOf(const VxeLine &line) {
  const auto *cell = dynamic_cast<const VxeLineUi *>(line.parent());
  if (!cell || !cell->codeLang || !codeLanguages().contains(*cell->codeLang)) return std::nullopt;
  return cell->codeLang;
}

void langInit(VxeLineUi &cell) {
  if (cell.codeLangInit) return;
  cell.codeLangInit = true;
  cell.codeLangTicket.renew();  // a detection still under way is for what the cell was
  QString lang = cell.attrGetStr(LineAttr::code);
  if (lang.isEmpty()) {
    cell.codeLang.reset();
    return;
  }
  if (lang != u"_auto") {
    cell.codeLang = lang;
    return;
  }
  QString text;
  for (const VxeLine *child : cell.children()) {
    if (text.size() > kCodeDetectChars) break;
    text += child->text() + u'\n';
  }
  text = codeDetectInput(text);
  CodeWorker &worker = CodeWorker::g();
  if (const std::optional<QString> *known = worker.detected(text)) {
    cell.codeLang = known->value_or(QStringLiteral("javascript"));
    return;
  }
  cell.codeLang.reset();
  // The stamp still counting means the cell lives and has not been worked out again since.
  worker.detect(text, cell.codeLangTicket.stamp(), [c = &cell](const std::optional<QString> &found) {
    c->codeLang = found.value_or(QStringLiteral("javascript"));
    for (VxeLine *child : c->children())
      if (VxeLineViewState *view = static_cast<VxeLineUi *>(child)->lineKey.current()) view->uiRefresh();
  });
}
