#include <gtest/gtest.h>

#include <functional>

#include "cobase/cl.h"
#include "render/focus_node.h"
#include "render_fixture.h"
#include "testing/test_log.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/lines/line2span.h"

namespace {

QString colorText(const std::optional<QColor> &c) {
  return c ? c->name(QColor::HexArgb) : QStringLiteral("none");
}

/// "text@size/weight[/i]/#color" for a run, "[kind start-end: runs]" for a sub-run, "<item n>".
QString describe(const VxeTextSpan &s) {
  switch (s.kind) {
    case VxeSpanKind::text:
      return QStringLiteral("%1@%2/%3%4/%5")
          .arg(s.text)
          .arg(s.style.fontSize.value_or(0))
          .arg(s.style.weight.value_or(0))
          .arg(s.style.italic.value_or(false) ? "/i" : "")
          .arg(colorText(s.style.color));
    case VxeSpanKind::subRun: {
      QStringList inner;
      for (const VxeTextSpan &c : s.children) inner << describe(c);
      return QStringLiteral("[%1 %2-%3: %4]")
          .arg(toString(s.block).section('.', 1))
          .arg(s.start)
          .arg(s.end)
          .arg(inner.join(' '));
    }
    case VxeSpanKind::item:
      return QStringLiteral("<item %1>").arg(s.itemIndex);
    case VxeSpanKind::control:
      return QStringLiteral("{%1}").arg(s.text);
  }
  return {};
}

struct SpanCase {
  const char *name;
  const char
      *rootJson;  // the line under test is the last child of the root's first child, or the first child
  bool dark;
  bool withScope;
  QStringList runs;
  QStringList posLen;  // "pos:len"
  QStringList decos;   // "type start-end color"
};

void PrintTo(const SpanCase &c, std::ostream *os) {
  *os << c.name;
}

class Line2Span : public ::testing::TestWithParam<SpanCase> {};

/// The line under test: the deepest last line of the document.
VxeLine *lineUnderTest(VxeDoc &doc) {
  VxeLine *l = doc.root();
  while (!l->children().empty()) l = l->children().back();
  return l;
}

TEST_P(Line2Span, GivesRunsPositionMapAndDecorations) {
  const SpanCase &c = GetParam();
  CaptureCl cl;
  VxeDocUi doc;
  doc.initRoot(withUids(Json::parse(c.rootJson)), false);
  VxeController controller(&doc, InterfaceMode::mouse);
  controller.useVx = false;
  FocusNode focus;
  VxeScope scope(&controller, &focus, nullptr, nullptr, VxeEditMode::editable());
  const VxeThemeData theme = VxeThemeData::fallback(c.dark);
  Line2SpanArgs args;
  args.base = theme.defaultLineTheme.textStyle;
  args.theme = &theme;
  args.dark = c.dark;
  args.scope = c.withScope ? &scope : nullptr;
  const VxeSpan out = line2span(*lineUnderTest(doc), args);

  QStringList runs, pos, decos;
  for (const VxeTextSpan &s : out.span.children) runs << describe(s);
  if (out.posLen)
    for (const VxePosLen &p : *out.posLen) pos << QStringLiteral("%1:%2").arg(p.pos).arg(p.len);
  if (out.decos)
    for (const VxeTextDeco &d : *out.decos)
      decos << QStringLiteral("%1 %2-%3 %4")
                   .arg(toString(d.type).section('.', 1))
                   .arg(d.start)
                   .arg(d.end)
                   .arg(colorText(d.color));
  EXPECT_EQ(runs, c.runs);
  EXPECT_EQ(pos, c.posLen);
  EXPECT_EQ(decos, c.decos);
  EXPECT_EQ(out.posLen.has_value(), !c.posLen.isEmpty());
  EXPECT_EQ(out.decos.has_value(), !c.decos.isEmpty());
  const bool warned = cl.lines.join("").contains("unknown style - zz");
  EXPECT_EQ(warned, QString(c.rootJson).contains("\"zz\""));
}

const char *kBlack = "#ff000000";

INSTANTIATE_TEST_SUITE_P(
    Table, Line2Span,
    ::testing::Values(
        SpanCase{"empty", R"({"l":[{"c":[]}]})", false, true, {}, {}, {}},
        SpanCase{"plain runs take weight 400 and size 14 shows at 15",
                 R"({"l":[{"c":["ab","c"]}]})",
                 false,
                 true,
                 {QString("ab@15/400/") + kBlack, QString("c@15/400/") + kBlack},
                 {},
                 {}},
        SpanCase{"a code sub-run is one placeholder of length 4",
                 R"({"l":[{"c":["ab",{"ty":"cd","v":"c"},"cdef",{"ty":"cd","v":""},"g"]}]})",
                 false,
                 true,
                 {QString("ab@15/400/") + kBlack, QString("[code 2-6: cdef@13/400/") + kBlack + "]",
                  QString("g@15/400/") + kBlack},
                 {"2:4"},
                 {}},
        SpanCase{"colour off after red is black",
                 R"({"l":[{"c":[{"ty":"fc","v":"r"},"a",{"ty":"fc","v":""},"b"]}]})",
                 false,
                 true,
                 {"a@15/400/#ffff0000", QString("b@15/400/") + kBlack},
                 {},
                 {}},
        SpanCase{"colour off after red is white in dark mode",
                 R"({"l":[{"c":[{"ty":"fc","v":"r"},"a",{"ty":"fc","v":""},"b"]}]})",
                 true,
                 true,
                 {"a@15/400/#ffff7878", "b@15/400/#ffffffff"},
                 {},
                 {}},
        SpanCase{"a named background forces black text and a yellow range",
                 R"({"l":[{"c":[{"ty":"fc","v":"r"},"x",{"ty":"bc","v":"y"},"yy",{"ty":"bc","v":""},"z"]}]})",
                 false,
                 true,
                 {"x@15/400/#ffff0000", QString("yy@15/400/") + kBlack, "z@15/400/#ffff0000"},
                 {},
                 {"bg 1-3 #ffffff00"}},
        SpanCase{"a hexadecimal background keeps the text colour",
                 R"({"l":[{"c":[{"ty":"fc","v":"b"},{"ty":"bc","v":"#ff112233"},"q"]}]})",
                 false,
                 true,
                 {"q@15/400/#ff0000ff"},
                 {},
                 {"bg 0-1 #ff112233"}},
        SpanCase{
            "a done line is grey, its closed background dimmed, its underline grey",
            R"({"l":[{"a":{"lc":1},"c":["a",{"ty":"bc","v":"y"},"b",{"ty":"bc","v":""},{"ty":"ud","v":"1"},"c",{"ty":"ud","v":""}]}]})",
            false,
            true,
            {"a@15/400/#ff9e9e9e", "b@15/400/#ff9e9e9e", "c@15/400/#ff9e9e9e"},
            {},
            {"bg 1-2 #28646464", "underline 2-3 #ff9e9e9e"}},
        SpanCase{
            "a child of a done line is grey but keeps its underline colour",
            R"({"l":[{"a":{"lc":1},"c":["p"],"l":[{"c":[{"ty":"ud","v":"1"},"c",{"ty":"ud","v":""}]}]}]})",
            false,
            true,
            {"c@15/400/#ff9e9e9e"},
            {},
            {"underline 0-1 none"}},
        SpanCase{"an ancestor with lc 0 ends the walk",
                 R"({"l":[{"a":{"lc":1},"c":["p"],"l":[{"a":{"lc":0},"c":["q"],"l":[{"c":["c"]}]}]}]})",
                 false,
                 true,
                 {QString("c@15/400/") + kBlack},
                 {},
                 {}},
        SpanCase{"an unclosed strikethrough ends before the final placeholder",
                 R"({"l":[{"c":["ab",{"ty":"sr","v":"s"},"cd",{"ty":"cd","v":"c"},"ef"]}]})",
                 false,
                 true,
                 {QString("ab@15/400/") + kBlack, QString("cd@15/400/") + kBlack,
                  QString("[code 4-6: ef@13/400/") + kBlack + "]"},
                 {"4:2"},
                 {"strikethrough 2-4 none"}},
        SpanCase{"a tab counts four",
                 R"({"l":[{"c":["\t",{"ty":"ud","v":"1"},"a",{"ty":"ud","v":""}]}]})",
                 false,
                 true,
                 {QString("    @15/400/") + kBlack, QString("a@15/400/") + kBlack},
                 {},
                 {"underline 4-5 none"}},
        SpanCase{
            "with a scope an inline item takes one position",
            R"({"l":[{"c":["a",{"ty":"im","itype":"chk","vv":0},{"ty":"ud","v":"1"},"b",{"ty":"ud","v":""}]}]})",
            false,
            true,
            {QString("a@15/400/") + kBlack, "<item 1>", QString("b@15/400/") + kBlack},
            {},
            {"underline 2-3 none"}},
        SpanCase{
            "without a scope inline items are dropped uncounted",
            R"({"l":[{"c":["a",{"ty":"im","itype":"chk","vv":0},{"ty":"ud","v":"1"},"b",{"ty":"ud","v":""}]}]})",
            false,
            false,
            {QString("a@15/400/") + kBlack, QString("b@15/400/") + kBlack},
            {},
            {"underline 1-2 none"}},
        SpanCase{
            "size steps, bold, italic and the combined marker",
            R"({"l":[{"c":[{"ty":"fs","v":"10"},"a",{"ty":"fb","v":"b"},{"ty":"fi","v":"i"},"b",{"ty":"st","b":"1","c":"gn","s":"12"},"c"]}]})",
            false,
            true,
            {QString("a@18/400/") + kBlack, QString("b@18/700/i/") + kBlack, "c@25/700/i/#ff388e3c"},
            {},
            {}},
        SpanCase{
            "superscript and expression runs join one sub-run of the later kind covering both",
            R"({"l":[{"c":[{"ty":"ss","v":"t"},"x",{"ty":"ss","v":""},{"ty":"expression","v":"e"},"1+1",{"ty":"expression","v":""},"."]}]})",
            false,
            true,
            {QString("[expression 0-4: x@11.5/400/") + kBlack + " 1+1@15/400/" + kBlack + "]",
             QString(".@15/400/") + kBlack},
            {"0:4"},
            {}},
        SpanCase{"an unknown style logs its warning and renders on",
                 R"({"l":[{"c":[{"ty":"zz","v":"1"},"a"]}]})",
                 false,
                 true,
                 {QString("a@15/400/") + kBlack},
                 {},
                 {}},
        SpanCase{"the fold button and the tags follow the text, after a sub-run still open",
                 R"({"l":[{"a":{"f":0,"cls":[{"id":"t1"},{"id":"t2"}]},"c":["a",{"ty":"ss","v":"t"},"b"]}]})",
                 false,
                 true,
                 {QString("a@15/400/") + kBlack, QString("[superScript 1-2: b@11.5/400/") + kBlack + "]",
                  "{fold 0  0}", "{tag t1}", "{tag t2}"},
                 {"1:1"},
                 {}},
        SpanCase{"a read-only rendering keeps the tags but has no fold button",
                 R"({"l":[{"a":{"f":1,"cls":[{"id":"t1"}]},"c":["a"]}]})",
                 false,
                 false,
                 {QString("a@15/400/") + kBlack, "{tag t1}"},
                 {},
                 {}},
        SpanCase{"an empty line shows only its controls",
                 R"({"l":[{"a":{"f":1},"c":[]}]})",
                 false,
                 true,
                 {"{fold 1  0}"},
                 {},
                 {}}));

}  // namespace
