// HTML import: a table of HTML inputs and the lines they give, then pastes into a real
// document (one undo step, fresh uids, no colours; the replay twin checks the records).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "html2vx/css_decl.h"
#include "html2vx/html2vx.h"
#include "html2vx/html_paste.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/tests/op_test_util.h"
#include "vxdoc/tests/step_check.h"

namespace {

// The imported lines: each line's content as JSON, "|" between lines, children in "{...}",
// a table as T[cells of a row joined by "," and rows by "/"], a cell by its lines' texts.
std::string render(const VxeLine *parent) {
  std::string out;
  for (const VxeLine *l : parent->children()) {
    if (!out.empty()) out += "|";
    if (grid2Type(l) == GridCellType::table) {
      out += "T[";
      for (const VxeLine *row : l->children()) {
        if (row != l->first()) out += "/";
        for (const VxeLine *cell : row->children()) {
          if (cell != row->first()) out += ",";
          std::string texts;
          for (const VxeLine *cl : cell->children())
            texts += (texts.empty() ? "" : "+") + cl->text().toStdString();
          out += texts;
        }
      }
      out += "]";
      continue;
    }
    out += contentToJson(l->content()).dump();
    if (!l->children().empty()) out += "{" + render(l) + "}";
  }
  return out;
}

struct ImportCase {
  const char *name;
  const char *html;
  const char *lines;
};

class Import : public ::testing::TestWithParam<ImportCase> {};

TEST_P(Import, GivesTheLines) {
  Html2vx importer;
  EXPECT_EQ(render(importer.parseStr(QString::fromUtf8(GetParam().html))), GetParam().lines);
}

const ImportCase kImportCases[] = {
    {"Span", "<span>word</span>", R"~(["word"])~"},
    {"Paragraphs", "<p>one</p><p>two</p>", R"~(["one"]|["two"])~"},
    {"BareRowsBecomeATable", "<tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>", "T[a,b/c,d]"},
    {"HeaderCellsGoToTheCurrentCell", "<table><tr><th>h1</th><th>h2</th></tr><tr><td>x</td></tr></table>",
     "T[h1h2/x]"},
    {"TextAfterATable", "<table><tr><td>a</td></tr></table><p>after</p>", R"~(T[a]|["after"])~"},
    // A trimmed trailing blank becomes the leading blank of the same text, dropped at a line's
    // start; an "i" element is unknown and plain.
    {"BoldAroundItalic", "<b>bold <i>it</i> more</b>", R"~([{"ty":"fb","v":"b"},"boldit more"])~"},
    {"InsUnderlines", "<ins>u</ins>", R"~([{"ty":"ud","v":"1"},"u"])~"},
    {"StrongEmAndHeadingsArePlain", "<strong>s</strong> <em>e</em><h1>h</h1>", R"~(["s eh"])~"},
    {"BlanksAroundABoldElement", "<div>a <b>b</b><b> c</b></div>", R"~(["a",{"ty":"fb","v":"b"},"b c"])~"},
    {"BlankAtALineStartGoes", "<p> <b> x</b></p>", R"~([{"ty":"fb","v":"b"},"x"])~"},
    {"PreKeepsBlanksAndBreaks", "<pre>ab  cd\nef  gh</pre>", R"~(["ab  cd"]|["ef  gh"])~"},
    {"CodeElement", "<p>run <code>x</code></p>", R"~(["run",{"ty":"cd","v":"c"},"x",{"ty":"cd","v":""}])~"},
    {"ColourStyle", R"~(<p style="color: #ff0000; font-weight: bold">red</p>)~",
     R"~([{"ty":"fc","v":"#ff0000"},"red"])~"},
    {"ColourFromAVariableAndRgb",
     R"~(<span style="color: var(--c, #00ff00)">a</span><span style="background-color: rgb(1, 2, 3)">b</span>)~",
     R"~([{"ty":"fc","v":"#00ff00"},"a",{"ty":"fc","v":""},{"ty":"bc","v":"#010203"},"b"])~"},
    {"ALinkAndTheTextAfterIt", R"~(<a href="https://x.org/">site</a> after)~",
     R"~([{"ty":"im","itype":"link","name":"site","url":"https://x.org/","preview":false},"after"])~"},
    {"ALinkOfAnotherSchemeIsText", R"~(<a href="javascript:alert(1)">bad</a>)~", R"~(["bad"])~"},
    {"RulesAndImagesLeaveNothing", "<p>a<img src=x>b<br>c</p><hr>", R"~(["ab"]|["c"])~"},
    {"StyleTextIsIgnored", "<style>p { color: red }</style><p>x</p>", R"~(["x"])~"},
    {"Empty", "", "[]"},
};

INSTANTIATE_TEST_SUITE_P(Html2vx, Import, ::testing::ValuesIn(kImportCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Html2vx, RefusedHtml) {
  for (const char *html : {"<head><noscript>x</noscript></head><body>a</body>", "<a>no address</a>",
                           R"~(<a href="https://x.org/"></a>)~", R"~(<p style="color: var(--x, red)">a</p>)~",
                           R"~(<p style="color: rgb(1, x, 3)">a</p>)~", R"~(<p style="display:">a</p>)~"}) {
    Html2vx importer;
    EXPECT_THROW(importer.parseStr(QString::fromUtf8(html)), std::runtime_error) << html;
  }
}

TEST(Html2vx, CssDeclarations) {
  std::vector<CssDeclaration> d =
      cssDeclarations(R"~(color: red !important; *zoom: 1; font: 12px "a;b"; ;x)~");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].property, "color");
  EXPECT_EQ(d[0].value, "red");
  EXPECT_EQ(d[1].property, "*zoom");
  EXPECT_EQ(d[2].value, R"~(12px "a;b")~");
  EXPECT_EQ(cssColor("#abc"), 0xabcu);
  EXPECT_EQ(cssColor("red"), std::nullopt);
  EXPECT_EQ(cssColor("var(--x)~"), std::nullopt);
  EXPECT_EQ(cssColor("rgb( 255 , 0 , 1 ) solid"), 0xff0001u);
}

// A note "abc", "", "def" (positions 0-3, 4, 5-8) with its end line.
std::unique_ptr<VxeDoc> target(VxeDoc *doc = nullptr) {
  std::unique_ptr<VxeDoc> own(doc ? doc : new VxeDoc);
  own->initRoot(Json::parse(R"~({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 2, "a": {"p": 1}, "c": ["abc"]}, {"u": 3, "a": {"p": 1}, "c": [""]},
      {"u": 4, "a": {"p": 1}, "c": ["def"]}]})~"),
                true);
  return own;
}

std::string texts(VxeDoc &doc) {
  std::string out;
  doc.root()->lineVisit([&](VxeLine *l) {
    out += (out.empty() ? "" : "|") + l->text().toStdString();
    return true;
  });
  return out;
}

TEST(HtmlPaste, OneLineGoesIntoTheLineAtTheCaret) {
  auto doc = target();
  StepCheck step(*doc);
  htmlPaste(*doc, 1, "<span>XY</span>");
  EXPECT_EQ(texts(*doc), "aXYbc||def|");
  step.undoRestores();
  htmlPaste(*doc, 1, "");
  EXPECT_EQ(texts(*doc), "abc||def|");
}

TEST(HtmlPaste, LinesGoAfterATextLineAndBeforeAnEmptyOne) {
  auto doc = target();
  StepCheck step(*doc);
  htmlPaste(*doc, 1, "<p>one</p><p>two</p>");
  EXPECT_EQ(texts(*doc), "abc|one|two||def|");
  step.undoRestores();
  htmlPaste(*doc, 4, "<p>one</p><p>two</p>");
  EXPECT_EQ(texts(*doc), "abc|one|two||def|");
}

TEST(HtmlPaste, PastedLinesGetFreshUidsAndNoColours) {
  auto doc = target();
  htmlPaste(*doc, 1, R"~(<p style="color: #ff0000">one</p><p style="background-color: #00ff00">two</p>)~");
  htmlPaste(*doc, 1, "<p>three</p><p>four</p>");
  std::set<qint64> uids;
  bool coloured = false;
  int lines = 0;
  doc->root()->lineVisit([&](VxeLine *l) {
    ++lines;
    uids.insert(l->uid);
    for (const CNode &n : l->content()) coloured = coloured || n.tyIs("fc") || n.tyIs("bc");
    return true;
  });
  EXPECT_EQ(int(uids.size()), lines);
  EXPECT_FALSE(coloured);
}

TEST(HtmlPaste, ATableIsPastedWhole) {
  auto doc = target();
  StepCheck step(*doc);
  htmlPaste(*doc, 1, "<tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>");
  EXPECT_EQ(render(doc->root()), R"~(["abc"]|T[a,b/c,d]|[""]|["def"]|[])~");
  step.undoRestores();
}

class CodeDoc : public VxeDoc {
 public:
  std::optional<QString> ovrCodeDetect(const QString &) override { return QStringLiteral("cpp"); }
};

TEST(HtmlPaste, ProgramCodeBecomesACodeBox) {
  auto doc = target(new CodeDoc);
  StepCheck step(*doc);
  htmlPaste(*doc, 1, "<p>int a = 1;</p><p>return a;</p>");
  // The code box stands before the line at the caret: its lines, then its own empty line.
  VxeLine *box = doc->root()->first();
  ASSERT_TRUE(box->attrFind("code"));
  EXPECT_EQ(box->attrFind("code")->get<std::string>(), "cpp");
  EXPECT_EQ(texts(*doc), "int a = 1;|return a;||abc||def|");
  step.undoRestores();
  // Inside a table it stays a table.
  htmlPaste(*doc, 1, "<table><tr><td>int a = 1;</td></tr><tr><td>return a;</td></tr></table>");
  EXPECT_EQ(render(doc->root()), R"~(["abc"]|T[int a = 1;/return a;]|[""]|["def"]|[])~");
}

}  // namespace
