#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "controller_fixture.h"
#include "render/render_host.h"
#include "render_fixture.h"
#include "testing/wait_for.h"
#include "view_test_util.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/code/code_highlight.h"
#include "vxedit/code/code_worker.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/render_context.h"
#include "vxedit/views/line_view.h"

namespace {

/// The text of a node tree, in order.
QString textOf(const std::vector<HlNode> &nodes) {
  QString out;
  for (const HlNode &n : nodes) out += n.children.empty() ? n.text : textOf(n.children);
  return out;
}

HlNode plain(const QString &t) {
  return {QString(), t, {}};
}
HlNode node(const QString &cls, const QString &t) {
  return {cls, t, {}};
}
HlNode tree(const QString &cls, std::vector<HlNode> children) {
  return {cls, QString(), std::move(children)};
}

struct DarkHost : VxeTunnel {
  bool isDark() override { return true; }
};

/// A node tree as marked-up text: a classed node is "<class>" + its contents + "</>".
QString markup(const std::vector<HlNode> &nodes) {
  QString out;
  for (const HlNode &n : nodes) {
    const QString inner = n.children.empty() ? n.text : markup(n.children);
    out += n.cls.isEmpty() ? inner : "<" + n.cls + ">" + inner + "</>";
  }
  return out;
}

TEST(CodeHighlight, RegistersTheSixteenLanguagesOnce) {
  const QStringList want{"dart",  "javascript", "python",   "java", "cpp",  "go",  "lua",  "json",
                         "swift", "sql",        "markdown", "bash", "rust", "xml", "yaml", "php"};
  EXPECT_EQ(myHighlight().languages(), want);
  EXPECT_EQ(codeLanguages(), want);
  EXPECT_EQ(&myHighlight(), &myHighlight());
  EXPECT_THROW(myHighlight().highlight("x", "cobol"), std::invalid_argument);
}

struct DetectRow {
  const char *text;
  std::optional<QString> lang;
};

const DetectRow kDetect[] = {
    {"def area(r):\n    return 3.14 * r * r\n", "python"},
    {"import os\nclass Cache:\n    def get(self, key):\n        return None\n", "python"},
    {"{\"name\": \"vellumix\", \"version\": 2, \"tags\": [\"a\", \"b\"], \"ok\": true}", "json"},
    {"SELECT id, name FROM users WHERE age > 30 ORDER BY name;", "sql"},
    {"<note><to>Tove</to><from>Jani</from></note>", "xml"},
    {"<?xml version=\"1.0\"?>\n<list/>", "xml"},
    {"#!/bin/bash\nfor f in *.txt; do\n  echo \"$f\"\ndone\n", "bash"},
    {"<?php\n$name = 'x';\necho $name;\n", "php"},
    {"package main\n\nimport \"fmt\"\n\nfunc main() {\n\tx := 1\n\tfmt.Println(x)\n}\n", "go"},
    {"fn main() {\n    let mut v: Vec<i32> = Vec::new();\n    println!(\"{}\", v.len());\n}\n", "rust"},
    {"#include <iostream>\nint main() { std::cout << 1; }\n", "cpp"},
    {"local function add(a, b)\n  return a .. b\nend\n", "lua"},
    {"# Title\n\nSome **bold** text and a [link](http://example.com).\n", "markdown"},
    {"---\nname: vellumix\nitems:\n  - one\n  - two\n", "yaml"},
    {"void main() {\n  final name = 'Bob';\n  print('Hello $name');\n}\n", "dart"},
    {"const add = (a, b) => a + b;\nconsole.log(add(1, 2));\n", "javascript"},
    {"public class Main {\n  public static void main(String[] args) {\n    System.out.println(1);\n  }\n}\n",
     "java"},
    {"import UIKit\nlet x: Int = 5\nguard let y = x else { return }\n", "swift"},
    {"", std::nullopt},
    {"hello world", std::nullopt},
};

TEST(CodeHighlight, DetectsLanguagesThatAreEasyToTellApart) {
  for (const DetectRow &r : kDetect) EXPECT_EQ(codeDetect(r.text), r.lang) << r.text;
}

TEST(CodeHighlight, EveryLanguageKeepsTheTextWhole) {
  // Whatever the language, the tree holds the text as it was, in order (unclosed regions too).
  for (const QString &lang : myHighlight().languages())
    for (const DetectRow &r : kDetect) {
      const QString text = QString::fromUtf8(r.text) + "\n\"open string /* open comment";
      EXPECT_EQ(textOf(myHighlight().highlight(text, lang).nodes), text)
          << lang.toStdString() << ": " << r.text;
    }
}

TEST(CodeHighlight, ALoneSurrogateIsShownAsAReplacementCharacter) {
  // Broken text is mended in place before it is highlighted: offsets stay as they were.
  const QString text = QString("x = \"a") + QChar(0xD800) + "b\" # " + QChar(0xDC00);
  const QString mended = QString(text)
                             .replace(QChar(0xD800), QChar::ReplacementCharacter)
                             .replace(QChar(0xDC00), QChar::ReplacementCharacter);
  for (const QString &lang : myHighlight().languages())
    EXPECT_EQ(textOf(myHighlight().highlight(text, lang).nodes), mended) << lang.toStdString();
  const QString pair = QString("s = \"") + QChar(0xD83D) + QChar(0xDE00) + "\"";  // an emoji stays
  EXPECT_EQ(textOf(myHighlight().highlight(pair, "python").nodes), pair);
}

TEST(CodeHighlight, TreesAndScoresAreThoseOfThePinnedVersion) {
  // Recorded once from highlight.js 10.7.3 on its reference runtime.
  struct Row {
    const char *lang;
    const char *text;
    const char *markup;
    int relevance;
  };
  const Row rows[] = {
      {"python", "def f(x): # hi", "<function><keyword>def</> <title>f</>(<params>x</>):</> <comment># hi</>",
       3},
      {"python", "x = f\"{y}\" + '''d'''", "x = <string>f\"<subst>{y}</>\"</> + <string>'''d'''</>", 12},
      {"javascript", "`a${b}c`", "<string>`a<subst>${b}</>c`</>", 2},
      {"javascript", "s = \"a\\\"b\" + 1", "s = <string>\"a\\\"b\"</> + <number>1</>", 1},
      {"javascript", "const add = (a, b) => a + b; // sum",
       "<keyword>const</> add = <function>(<params>a, b</>) =></> a + b; <comment>// sum</>", 4},
      {"xml", "<a href=\"x\">t</a>",
       "<tag><<name>a</> <attr>href</>=<string>\"x\"</>></>t<tag></<name>a</>></>", 3},
      {"sql", "Select id From t Where n > 1",
       "<keyword>Select</> id <keyword>From</> t <keyword>Where</> n <operator>></> <number>1</>", 3},
      {"cpp", "#include <vector>", "<meta>#<meta-keyword>include</> <meta-string><vector></></>", 3},
      {"cpp", "int main() { return 0; }",
       "<function><keyword>int</> <title>main</><params>()</> </>{ <keyword>return</> <number>0</>; }", 3},
      {"json", "{\"k\": null, \"n\": [1, true]}",
       "{<attr>\"k\"</>: <literal>null</>, <attr>\"n\"</>: [<number>1</>, <literal>true</>]}", 10},
      {"bash", "echo \"$HOME\" # home",
       "<built_in>echo</> <string>\"<variable>$HOME</>\"</> <comment># home</>", 4},
      {"go", "func main() { x := 1 }",
       "<function><keyword>func</> <title>main</><params>()</></> { x := <number>1</> }", 3},
      {"rust", "fn main() { let v: Vec<i32> = vec![]; }",
       "<function><keyword>fn</> <title>main</></>() { <keyword>let</> v: <built_in>Vec</><<built_in>i32</>> "
       "= <built_in>vec!</>[]; }",
       5},
      {"java", "public class A { int x = 1; }",
       "<keyword>public</> <class><keyword>class</> <title>A</> </>{ <keyword>int</> x = <number>1</>; }", 4},
      {"lua", "local function f(a) return a .. \"x\" end",
       "<keyword>local</> <function><keyword>function</> <title>f</><params>(a)</></> <keyword>return</> a "
       ".. <string>\"x\"</> <keyword>end</>",
       6},
      {"yaml", "name: vellumix # n", "<attr>name:</> <string>vellumix</> <comment># n</>", 2},
      {"markdown", "# Title with **bold**", "<section># Title with <strong>**bold**</></>", 2},
      {"php", "<?php echo $x; ?>", "<meta><?php</> <keyword>echo</> <variable>$x</>; <meta>?></>", 13},
      {"dart", "final name = 'Bob';", "<keyword>final</> name = <string>'Bob'</>;", 2},
      {"swift", "let x: Int = 5", "<keyword>let</> x: <type>Int</> <operator>=</> <number>5</>", 1},
      {"python", "", "", 0},
  };
  for (const Row &r : rows) {
    const HlResult got = myHighlight().highlight(r.text, r.lang);
    EXPECT_EQ(markup(got.nodes), r.markup) << r.lang << ": " << r.text;
    EXPECT_EQ(got.relevance, r.relevance) << r.lang << ": " << r.text;
  }
  // A classed node of one text keeps it as its text.
  EXPECT_EQ(myHighlight().highlight("# hi", "python").nodes, (std::vector<HlNode>{node("comment", "# hi")}));
}

TEST(CodeHighlight, IllegalTextRulesALanguageOutOfDetectionOnly) {
  const QString text = "f = (x) => x\n";
  const HlResult shown = myHighlight().highlight(text, "python");
  EXPECT_FALSE(shown.illegal);
  EXPECT_EQ(textOf(shown.nodes), text);
  const HlResult detecting = myHighlight().highlight(text, "python", false);
  EXPECT_TRUE(detecting.illegal);
  EXPECT_EQ(detecting.relevance, 0);
}

TEST(CodeHighlight, ASecondCallOnTheSameTextIsAnsweredFromTheCache) {
  Highlighter &h = myHighlight();
  // The cache lives as long as the process: a run of this case repeated in it asks anew.
  static int run = 0;
  const QString text =
      QString("while True: pass  # only run %1 of this test asks about this text").arg(++run);
  const int before = h.engineCalls();
  const HlResult first = h.highlight(text, "python");
  EXPECT_EQ(h.engineCalls(), before + 1);
  EXPECT_EQ(markup(h.highlight(text, "python").nodes), markup(first.nodes));
  EXPECT_EQ(h.engineCalls(), before + 1);
  h.highlight(text, "python", false);  // other questions about the same text
  h.highlight(text, "lua");
  EXPECT_EQ(h.engineCalls(), before + 3);
  EXPECT_EQ(h.detect(text), "python");
  EXPECT_EQ(h.detect(text), "python");
  EXPECT_EQ(h.engineCalls(), before + 4);
}

// ---------------------------------------------------------------- code2span

struct Code2Span : RenderFixture {
  void TearDown() override { VxeTunnel::install(nullptr); }
  VxeSpan spanOfText(const char *text, const QString &lang) {
    Json root = {{"l", {{{"c", {text}}}}}};
    VxeLine *l = load(root.dump().c_str());
    return code2span(*l, lang);
  }
};

TEST_F(Code2Span, ThemesColourTheClassesAndOnlyStyledRunsAre12px) {
  struct Row {
    bool dark;
    std::optional<QRgb> outer;
    QRgb keyword;
    std::optional<int> keywordWeight;
    QRgb comment;
  };
  const Row rows[] = {{false, 0xFF000000, 0xFF000088, std::nullopt, 0xFF880000},
                      {true, std::nullopt, 0xFF8BE9FD, 700, 0xFF6272A4}};
  for (const Row &r : rows) {
    VxeTunnel::install(r.dark ? std::make_unique<DarkHost>() : nullptr);
    const VxeSpan s = spanOfText("if x: # c", "python");
    ASSERT_EQ(s.span.children.size(), 3u) << r.dark;
    EXPECT_EQ(s.span.style.color ? std::optional(s.span.style.color->rgba()) : std::nullopt, r.outer)
        << r.dark;
    EXPECT_FALSE(s.span.style.fontSize.has_value());
    EXPECT_EQ(s.span.style.family, codeFontFamily());
    // Every glyph one advance, measured: Qt's fixed-pitch flag is false for some monospace fonts.
    const QFontMetricsF metrics{QFont(codeFontFamily())};
    for (QChar c : QStringLiteral("iW. m_"))
      EXPECT_EQ(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QLatin1Char('x')))
          << codeFontFamily().toStdString() << " " << c.toLatin1();
    const VxeTextSpan &kw = s.span.children[0], &rest = s.span.children[1], &comment = s.span.children[2];
    EXPECT_EQ(kw.text, "if");
    EXPECT_EQ(kw.style.color->rgba(), r.keyword) << r.dark;
    EXPECT_EQ(kw.style.weight, r.keywordWeight) << r.dark;
    EXPECT_EQ(kw.style.fontSize, 12);
    EXPECT_EQ(rest.text, " x: ");
    EXPECT_EQ(rest.style, VxeTextStyle{});  // unstyled: the enclosing text's size and colour
    EXPECT_EQ(comment.style.color->rgba(), r.comment) << r.dark;
    EXPECT_FALSE(s.posLen.has_value());
    EXPECT_FALSE(s.decos.has_value());
  }
}

TEST_F(Code2Span, TabsShowAsFourSpacesAndTheDocumentKeepsThem) {
  VxeLine *l = load(R"({"l":[{"c":["\tx = \"\ta\""]}]})");
  const VxeSpan s = code2span(*l, "python");
  QString shown;
  for (const VxeTextSpan &run : s.span.children) shown += run.text;
  EXPECT_EQ(shown, "    x = \"    a\"");
  EXPECT_EQ(l->text(), "\tx = \"\ta\"");
}

TEST_F(Code2Span, EmptyLinesUnknownLanguagesAndNestedNodes) {
  EXPECT_TRUE(spanOfText("", "python").span.children.empty());
  const VxeSpan unknown = spanOfText("if x", "cobol");  // shown as it is
  ASSERT_EQ(unknown.span.children.size(), 1u);
  EXPECT_EQ(unknown.span.children[0].text, "if x");
  EXPECT_EQ(unknown.span.children[0].style, VxeTextStyle{});

  // A node inside a styled node: its own style over the outer one.
  const VxeSpan nested = spanOfText("`a${b}`", "javascript");
  ASSERT_EQ(nested.span.children.size(), 3u);
  EXPECT_EQ(nested.span.children[0].style.color->rgba(), 0xFF008800u);  // string
  EXPECT_EQ(nested.span.children[1].text, "${b}");
  EXPECT_EQ(nested.span.children[1].style.color->rgba(), 0xFF000000u);  // subst
  EXPECT_EQ(nested.span.children[1].style.fontSize, 12);

  // Background and italic of a class, with a bold child keeping both.
  const VxeSpan formula =
      codeNodes2span({plain("a "), tree("formula", {plain("x"), node("strong", "y")})}, false);
  ASSERT_EQ(formula.span.children.size(), 3u);
  EXPECT_EQ(formula.span.children[1].style.italic, true);
  EXPECT_EQ(formula.span.children[2].style.italic, true);
  EXPECT_EQ(formula.span.children[2].style.weight, 700);
  ASSERT_TRUE(formula.decos.has_value());
  EXPECT_EQ(*formula.decos,
            (std::vector<VxeTextDeco>{{2, 4, VxeDecoType::bg, QColor::fromRgba(0xFFEEEEEE), 0}}));
  EXPECT_EQ(codeThemeStyle("formula", true), std::nullopt);
  EXPECT_EQ(codeThemeStyle("root", true), (CodeStyle{.color = 0xFFF8F8F2, .background = 0xFF282A36}));
}

// ---------------------------------------------------------------- code cells

struct CodeCells : RenderedControllerTest {
  void TearDown() override {
    host.setRoot(std::unique_ptr<RenderBox>());  // the views go while the tunnel they use is there
    VxeTunnel::install(nullptr);
    RenderedControllerTest::TearDown();
  }
  /// A document of `lines`, the line of uid 2 wrapped in a code box of `lang`; its cell line.
  VxeLineUi *codeBox(const Json &lines, const std::string &lang) {
    Json root = {{"u", 1}, {"c", {""}}, {"l", Json::array()}};
    qint64 uid = 2;
    for (const Json &c : lines) root["l"].push_back({{"u", uid++}, {"c", c}});
    make(root.dump().c_str());
    return static_cast<VxeLineUi *>(codeBoxSet(line(2), 0, lang)->parent());
  }
};

TEST_F(CodeCells, LangInitResolvesTheCellsLanguageOnce) {
  struct Row {
    const char *code;
    Json lines;
    std::optional<QString> lang;
  };
  const Row rows[] = {
      {"", {{"def f(x):"}}, std::nullopt},
      {"rust", {{"def f(x):"}}, "rust"},  // the value as it stands, detection or not
      {"_auto", {{"def f(x):"}}, "python"},
      {"_auto", {{"hello world"}}, "javascript"},
  };
  for (const Row &r : rows) {
    VxeLineUi *cell = codeBox(r.lines, r.code);
    langInit(*cell);
    EXPECT_TRUE(cell->codeLangInit);
    EXPECT_TRUE(waitFor([&] { return cell->codeLang == r.lang; })) << r.code;  // detection answers later
  }
  // Later changes wait for the flag to be cleared.
  VxeLineUi *cell = codeBox({{"def f(x):"}}, "_auto");
  langInit(*cell);
  ASSERT_TRUE(waitFor([&] { return cell->codeLang == "python"; }));
  cell->opAttrSet(LineAttr::code, "sql", doc->genUndoUid());
  langInit(*cell);
  EXPECT_EQ(cell->codeLang, "python");
  cell->codeLangInit = false;
  langInit(*cell);
  EXPECT_EQ(cell->codeLang, "sql");
}

TEST_F(CodeCells, AutoDetectionReadsEveryChildLineOnItsOwnRow) {
  // The cell holds the wrapped line and the lines moved in after it. Run together, the comment
  // of the first row would swallow the query of the last.
  VxeLineUi *cell = codeBox({{"-- the names"}, {""}, {"SELECT name FROM users"}}, "_auto");
  for (qint64 uid : {3, 4}) line(uid)->opChangeParent(cell, doc->genUndoUid(), int(cell->children().size()));
  ASSERT_EQ(cell->children().size(), 3u);
  langInit(*cell);
  EXPECT_TRUE(waitFor([&] { return cell->codeLang == "sql"; }))
      << cell->codeLang.value_or("none").toStdString();
}

TEST_F(CodeCells, OnlyARegisteredLanguageOfTheParentCellShowsALineAsCode) {
  struct Row {
    const char *code;
    std::optional<QString> shown;
  };
  for (const Row &r : {Row{"cpp", "cpp"}, Row{"cobol", std::nullopt}, Row{"", std::nullopt}}) {
    VxeLineUi *cell = codeBox({{"int x;"}}, r.code);
    langInit(*cell);
    EXPECT_EQ(codeLanguageOf(*cell->children().front()), r.shown) << r.code;
    EXPECT_EQ(codeLanguageOf(*cell), std::nullopt) << r.code;  // the cell line itself is no code line
  }
  EXPECT_EQ(codeLanguageOf(*doc->root()), std::nullopt);
}

TEST_F(CodeCells, TheDocumentAnswersTheCodeDetectionHook) {
  make(kThreeLines);
  EXPECT_EQ(doc->ovrCodeDetect("SELECT a FROM t WHERE b = 1"), "sql");
  EXPECT_EQ(doc->ovrCodeDetect("hello"), std::nullopt);
  VxeDoc plainDoc;
  EXPECT_EQ(plainDoc.ovrCodeDetect("SELECT a FROM t WHERE b = 1"), std::nullopt);
}

TEST_F(CodeCells, ALineOfACodeCellShowsHighlighted) {
  struct Row {
    bool dark;
    QRgb keyword;
  };
  for (const Row r : {Row{false, 0xFF000088}, Row{true, 0xFF8BE9FD}}) {
    host.setRoot(std::unique_ptr<RenderBox>());  // the last row's view goes before its document
    VxeTunnel::install(r.dark ? std::make_unique<DarkHost>() : nullptr);
    VxeLineUi *cell = codeBox({{"\treturn None  # done"}}, "python");
    auto *code = static_cast<VxeLineUi *>(cell->children().front());
    // Before the cell resolves its language the line is ordinary text.
    auto *view = host.setRoot(
        std::make_unique<VxeLineW>(VxeLineWArgs{code, scope.get(), {}, {}, true, false, &context, {}}));
    host.flushLayout();
    auto *rich = findBox<RenderVxeParagraph>(view);
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->renderedText(), "    return None  # done");
    EXPECT_NE(rich->content().span.children.front().style.fontSize, 12);

    langInit(*cell);
    view->uiRefresh();
    // The code worker's answer builds the line again.
    ASSERT_TRUE(waitFor([&] {
      rich = findBox<RenderVxeParagraph>(view);
      return rich && rich->content().span.children.size() >= 2;
    }));
    host.flushLayout();
    EXPECT_EQ(rich->renderedText(), "    return None  # done");
    const std::vector<VxeTextSpan> &runs = rich->content().span.children;
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[1].text, "return");
    EXPECT_EQ(runs[1].style.color->rgba(), r.keyword);

    const QImage img = host.renderToImage();
    keepImage(img, r.dark ? "code-line-dark" : "code-line");
    int keywordPixels = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        const QColor k = QColor::fromRgba(r.keyword);
        if (std::abs(c.red() - k.red()) < 40 && std::abs(c.green() - k.green()) < 40 &&
            std::abs(c.blue() - k.blue()) < 40)
          ++keywordPixels;
      }
    EXPECT_GT(keywordPixels, 5) << r.dark;  // the keyword is drawn in its colour
  }
}

// ---------------------------------------------------------------- off the UI thread

/// `text` made unique in the process, so no answer kept from an earlier run (a repeat) answers it.
std::string unique(const std::string &text) {
  static int n = 0;
  return text + "  # run " + std::to_string(++n);
}

/// A code line's view over a code box of `lang` holding `text`, laid out once.
struct CodeViews : CodeCells {
  VxeLineW *view = nullptr;
  VxeLineUi *codeLine = nullptr;
  void show(const std::string &text, const std::string &lang) {
    VxeLineUi *cell = codeBox({{text}}, lang);
    langInit(*cell);
    codeLine = static_cast<VxeLineUi *>(cell->children().front());
    view = host.setRoot(
        std::make_unique<VxeLineW>(VxeLineWArgs{codeLine, scope.get(), {}, {}, true, false, &context, {}}));
    host.flushLayout();
  }
  const std::vector<VxeTextSpan> &runs() const {
    return findBox<RenderVxeParagraph>(view)->content().span.children;
  }
  bool highlighted() const {
    const auto *rich = findBox<RenderVxeParagraph>(view);
    return rich && rich->content().span.children.size() >= 2;
  }
};

TEST_F(CodeViews, TheFirstPaintIsPlainAndTheHighlightingReplacesIt) {
  const std::string text = unique("while first_paint_probe: pass");
  show(text, "python");
  // The worker has not been waited for: its answer comes as an event, and none has run.
  ASSERT_EQ(runs().size(), 1u);
  EXPECT_EQ(runs()[0].text.toStdString(), text);
  EXPECT_EQ(runs()[0].style, VxeTextStyle{});
  EXPECT_EQ(findBox<RenderVxeParagraph>(view)->content().span.style.family, codeFontFamily());

  ASSERT_TRUE(waitFor([&] { return highlighted(); }));
  EXPECT_EQ(runs()[0].text, "while");
  EXPECT_EQ(runs()[0].style.color->rgba(), 0xFF000088u);
  EXPECT_EQ(findBox<RenderVxeParagraph>(view)->renderedText().toStdString(), text);

  // Built again, the line finds the kept answer at once.
  view->uiRefresh();
  EXPECT_TRUE(highlighted());
}

TEST_F(CodeViews, AnAnswerForAnOlderTextIsDropped) {
  CodeWorker &worker = CodeWorker::g();
  GenTicket ticket;
  bool stale = false, fresh = false;
  worker.highlight(QString::fromStdString(unique("x = 'stale'")), "python", ticket.stamp(),
                   [&] { stale = true; });
  ticket.renew();  // the text changed before the worker answered
  worker.highlight(QString::fromStdString(unique("x = 'fresh'")), "python", ticket.stamp(),
                   [&] { fresh = true; });
  // Answers come in the order asked, so the older one would have come first.
  ASSERT_TRUE(waitFor([&] { return fresh; }));
  EXPECT_FALSE(stale);

  // Through a view: the line typed into while its first answer was under way shows the new text.
  const std::string typed = unique("y = 'typed into'");
  show(typed, "python");
  doc->doReplace(int(codeLine->docOffset()), 1, "z", std::nullopt, doc->genUndoUid());
  view->uiRefresh();
  ASSERT_TRUE(waitFor([&] { return highlighted(); }));
  host.flushLayout();
  EXPECT_EQ(findBox<RenderVxeParagraph>(view)->renderedText().toStdString(), "z" + typed.substr(1));
}

// A key in a highlighted line keeps its colours while the worker highlights the new text: the
// runs before and after the edit keep theirs and the typed characters take the colour of the run
// they follow. An answer that shows the same colours lays nothing out again; one that changes
// them (the keyword the key broke) is shown, and an answer never goes to a text it was not for.
TEST_F(CodeViews, AKeyKeepsTheLinesColoursUntilItsNewTextIsHighlighted) {
  const std::string text = unique("def area(r): return r");
  show(text, "python");
  ASSERT_TRUE(waitFor([&] { return highlighted(); }));
  auto *para = findBox<RenderVxeParagraph>(view);
  int layouts = 0;
  para->onLaidOut = [&](qreal) { ++layouts; };
  auto type = [&](int at, const QString &what) {
    doc->doReplace(int(codeLine->docOffset()) + at, 0, what, std::nullopt, doc->genUndoUid());
    view->uiRefresh();
    host.flushLayout();
  };
  auto colourOf = [&](const QString &word) -> std::optional<QRgb> {
    for (const VxeTextSpan &r : runs())
      if (r.text.contains(word))
        return r.style.color ? std::optional<QRgb>(r.style.color->rgba()) : std::nullopt;
    ADD_FAILURE() << word.toStdString() << " is in no run";
    return std::nullopt;
  };
  const std::optional<QRgb> keyword = colourOf("def"), title = colourOf("area");
  ASSERT_TRUE(keyword && title && *keyword != *title);

  type(6, "x");  // ar|x|ea: inside the function's name
  EXPECT_EQ(para->renderedText().toStdString(), "def arxea(r): return r" + text.substr(21));
  EXPECT_EQ(colourOf("def"), keyword) << "before the worker answered";
  EXPECT_EQ(colourOf("arxea"), title);
  EXPECT_EQ(colourOf("return"), keyword);
  layouts = 0;
  ASSERT_TRUE(waitFor([&] { return CodeWorker::g().highlighted(codeLine->text(), "python"); }));
  host.flushLayout();
  EXPECT_EQ(layouts, 0) << "the answer showed what the line showed";

  type(3, "y");  // def|y: no keyword any more
  EXPECT_EQ(colourOf("defy"), keyword);
  ASSERT_TRUE(waitFor([&] { return colourOf("defy") != keyword; }));
  EXPECT_EQ(para->renderedText().toStdString(), "defy arxea(r): return r" + text.substr(21));
}

TEST_F(CodeViews, AViewDeletedBeforeTheAnswerGetsNothing) {
  show(unique("return 'deleted view'"), "python");
  host.setRoot(std::unique_ptr<RenderBox>());
  const quint64 builds = VxeLineW::builds();
  GenTicket ticket;
  bool later = false;
  CodeWorker::g().highlight(QString::fromStdString(unique("return 'after'")), "python", ticket.stamp(),
                            [&] { later = true; });
  ASSERT_TRUE(waitFor([&] { return later; }));
  EXPECT_EQ(VxeLineW::builds(), builds);  // no line view was built again
}

TEST_F(CodeViews, DetectionReadsOnlyTheStartOfTheText) {
  struct Row {
    QString text;
    qsizetype read;
  };
  const QString row = QStringLiteral("x = 1\n");
  const Row rows[] = {
      {"SELECT 1", 8},
      {QString(kCodeDetectChars, u'*'), kCodeDetectChars},
      {QString(3 * kCodeDetectChars, u'*'), kCodeDetectChars},  // one long line: cut where the cap is
      {row.repeated(1000), (kCodeDetectChars / row.size()) * row.size()},  // cut after a whole line
  };
  for (const Row &r : rows) {
    const QString read = codeDetectInput(r.text);
    EXPECT_EQ(read.size(), r.read);
    EXPECT_TRUE(r.text.startsWith(read));
  }

  // A cell of Python followed by much more SQL: only its start decides, and the lines show plain
  // until the answer comes.
  Json lines = Json::array();
  lines.push_back(Json::array({unique("import math")}));
  for (int i = 0; i < 120; ++i)
    lines.push_back(Json::array({"def area_" + std::to_string(i) + "(r): return 3.14 * r * r"}));
  for (int i = 0; i < 1000; ++i)
    lines.push_back(Json::array({"SELECT name FROM users WHERE id = " + std::to_string(i) + ";"}));
  VxeLineUi *cell = codeBox(lines, "_auto");
  for (qint64 uid = 3; uid < qint64(lines.size()) + 2; ++uid)
    line(uid)->opChangeParent(cell, doc->genUndoUid(), int(cell->children().size()));
  auto *first = static_cast<VxeLineUi *>(cell->children().front());
  auto *lineView = host.setRoot(
      std::make_unique<VxeLineW>(VxeLineWArgs{first, scope.get(), {}, {}, true, false, &context, {}}));
  langInit(*cell);
  EXPECT_EQ(cell->codeLang, std::nullopt);
  ASSERT_TRUE(waitFor([&] { return cell->codeLang.has_value(); }));
  EXPECT_EQ(cell->codeLang, "python");
  // The answer built the cell's line views again, now as code.
  EXPECT_TRUE(waitFor([&] {
    const auto *rich = findBox<RenderVxeParagraph>(lineView);
    return rich && rich->content().span.style.family == codeFontFamily();
  }));
}

}  // namespace
