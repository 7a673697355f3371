// Selection export: the exact text, HTML and line maps of small notes, and a copy leaving the
// document as it was.
#include <gtest/gtest.h>

#include <string>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/interchange/selection_export.h"
#include "vxdoc/tests/grid2_test_util.h"
#include "vxdoc/tests/op_test_util.h"

namespace {

std::unique_ptr<VxeDoc> exportNote(const std::string &children) {
  return docFrom((R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [)" + children + "]}").c_str());
}

// A bullet list "top" holding "one" (with the child "deep") and "two"; positions: top 0-3,
// one 4-7, deep 8-12, two 13-16, end line 17.
const char *kBullets = R"({"u": 2, "a": {"p": 1, "t": "bullet"}, "c": ["top"], "l": [
    {"u": 3, "a": {"p": 1, "t": "bullet"}, "c": ["one"], "l": [{"u": 4, "a": {"p": 1}, "c": ["deep"]}]},
    {"u": 5, "a": {"p": 1}, "c": ["two"]}]},
  {"u": 6, "a": {"p": 1}, "c": [""]})";

TEST(SelectionExport, InsideOneLineOnlyTheCharactersBetweenTheOffsets) {
  auto doc = exportNote(kBullets);
  EXPECT_EQ(selectionText(*doc, 5, 7).toStdString(), "ne");
  EXPECT_EQ(selectionHtml(*doc, 5, 7).toStdString(), "ne");
  Json maps = selectionJson(*doc, 5, 7);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]["u"], 3);
  EXPECT_EQ(maps[0]["c"].dump(), R"(["ne"])");
}

TEST(SelectionExport, ListSignsAndIndentationFollowTheBaseLevel) {
  auto doc = exportNote(kBullets);
  EXPECT_EQ(selectionText(*doc, 5, 15).toStdString(), " • ne\n   • deep\n • tw");
  EXPECT_EQ(selectionHtml(*doc, 5, 15).toStdString(),
            " &bull;ne<br/>\n&nbsp;&nbsp; &bull;deep<br/>\n &bull;tw");
}

TEST(SelectionExport, NumberedAndPlainGroupsGetTheirSigns) {
  auto doc = exportNote(R"({"u": 2, "a": {"p": 1, "t": "num"}, "c": ["n"], "l": [
      {"u": 3, "a": {"p": 1}, "c": ["a"]}, {"u": 4, "a": {"p": 1}, "c": ["b"]}, {"u": 5, "a": {"p": 1}, "c": ["c"]}]},
    {"u": 6, "a": {"p": 1, "t": "list"}, "c": ["l"], "l": [{"u": 7, "a": {"p": 1}, "c": ["x"]}]},
    {"u": 8, "a": {"p": 1}, "c": [""]})");
  // n 0-1, a 2-3, b 4-5, c 6-7, l 8-9, x 10-11.
  EXPECT_EQ(selectionText(*doc, 2, 11).toStdString(), "   1.a\n   2.b\n   3.c\nl\n   - x");
  // A top line under a root without "doc": HTML gives it the General sign, text none.
  EXPECT_EQ(selectionHtml(*doc, 6, 9).toStdString(), "&nbsp;&nbsp; 3.c<br/>\n - l");
}

TEST(SelectionExport, EndingAtOffsetZeroEndsWithTheSignAndAShortMap) {
  auto doc = exportNote(kBullets);
  EXPECT_EQ(selectionText(*doc, 9, 13).toStdString(), "   • eep\n • ");
  Json maps = selectionJson(*doc, 9, 13);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_NE(maps[0]["u"], 4);  // cut at its start: a fresh uid
  EXPECT_EQ(maps[0]["c"].dump(), R"(["eep"])");
  EXPECT_NE(maps[1]["u"], 5);
  EXPECT_EQ(maps[1]["a"].dump(), R"({"p":1})");
  EXPECT_EQ(maps[1]["c"].dump(), "[]");
}

TEST(SelectionExport, LineMapsHoldSubtreesAndTheFollowingSiblingsOfEveryAncestor) {
  auto doc = exportNote(kBullets);
  // From "top" offset 1 to "two" offset 2.
  Json maps = selectionJson(*doc, 1, 15);
  ASSERT_EQ(maps.size(), 1u);
  const Json &top = maps[0];
  EXPECT_EQ(top["c"].dump(), R"(["op"])");
  ASSERT_EQ(top["l"].size(), 2u);
  EXPECT_EQ(top["l"][0]["u"], 3);  // copied whole: its own uid
  EXPECT_EQ(top["l"][0]["l"][0]["c"].dump(), R"(["deep"])");
  EXPECT_EQ(top["l"][1]["c"].dump(), R"(["tw"])");
  // From "deep" to the end line: "two" follows "one", the end line follows "top".
  maps = selectionJson(*doc, 8, 17);
  ASSERT_EQ(maps.size(), 3u);
  EXPECT_EQ(maps[1]["u"], 5);
  EXPECT_EQ(maps[2]["c"].dump(), "[]");
}

TEST(SelectionExport, AFoldedLineBringsItsHiddenChildren) {
  // "fold" 0-4 (its child takes no positions), "next" 5-9.
  auto doc = exportNote(
      R"({"u": 2, "a": {"p": 1, "f": 1}, "c": ["fold"], "l": [{"u": 3, "a": {"p": 1}, "c": ["hidden"]}]},
    {"u": 4, "a": {"p": 1}, "c": ["next"]})");
  EXPECT_EQ(selectionText(*doc, 1, 7).toStdString(), "old\n  hidden\nne");
  EXPECT_EQ(selectionHtml(*doc, 1, 7).toStdString(), " - old<br/>\n&nbsp;&nbsp; - hidden<br/>\n - ne");
  Json maps = selectionJson(*doc, 1, 7);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0]["l"][0]["u"], 3);
  EXPECT_EQ(maps[0]["l"][0]["c"].dump(), R"(["hidden"])");
  EXPECT_EQ(maps[1]["c"].dump(), R"(["ne"])");
}

TEST(SelectionExport, CopyingLeavesTheDocumentAndGivesNewUidsEachTime) {
  auto doc = exportNote(R"({"u": 2, "a": {"p": 1}, "c": ["par"], "l": [{"u": 3, "a": {}, "c": ["plain"]}]},
    {"u": 4, "a": {}, "c": ["after"]}, {"u": 5, "a": {"p": 1}, "c": [""]})");
  const std::string before = doc->storedText(true);
  Json first = selectionJson(*doc, 1, 12);
  Json second = selectionJson(*doc, 1, 12);
  EXPECT_EQ(doc->storedText(true), before);
  EXPECT_NE(first[0]["u"], second[0]["u"]);
  // The copied maps carry the flat form's indent: a paragraph its level, a plain line after a
  // paragraph the continuation flag one level up, a plain first child neither.
  EXPECT_EQ(first[0]["a"].dump(), R"({"p":1,"i":0})");
  EXPECT_EQ(first[0]["l"][0]["a"].dump(), "{}");
  EXPECT_EQ(first[1]["a"].dump(), R"({"c":1})");
}

TEST(SelectionExport, HtmlOfStylesSizesAndColours) {
  struct Case {
    const char *content;
    const char *html;
  };
  const Case cases[] = {
      {R"(["Hi ", {"ty": "fb", "v": "b"}, "there"])", "Hi <b>there</b>"},
      {R"(["a<b>&c"])", "a&lt;b&gt;&amp;c"},
      {R"([{"ty": "fs", "v": "9"}, "a", {"ty": "fs", "v": "10"}, "b", {"ty": "fs", "v": "14"}, "c",
          {"ty": "fs", "v": "16"}, "d", {"ty": "fs", "v": "18"}, "e"])",
       R"(<span style="font-size: 1.0rem">a</span><span style="font-size: 1.1rem">b</span>)"
       R"(<span style="font-size: 1.8rem">c</span><span style="font-size: 2.0rem">d</span>)"
       R"(<span style="font-size: 1.0rem">e</span>)"},
      {R"([{"ty": "fc", "v": "#1a2b3c"}, "a", {"ty": "fc", "v": "x"}, "b", {"ty": "fc", "v": "r"}, "c"])",
       R"(<font color="#1a2b3c">a</font>b<font color="#ff0000">c</font>)"},
      {R"([{"ty": "fi", "v": "i"}, "it", {"ty": "im", "v": "1", "w": 1, "h": 1}, "x"])", "itx"},
  };
  for (const Case &c : cases) {
    auto doc = exportNote(std::string(R"({"u": 2, "a": {"p": 1}, "c": )") + c.content + "}");
    QString out;
    htmlGet(doc->lineByUid(2), out);
    EXPECT_EQ(out.toStdString(), c.html) << c.content;
  }
  auto bad = exportNote(R"({"u": 2, "a": {"p": 1}, "c": [{"ty": "fs", "v": "big"}, "a"]})");
  QString out;
  EXPECT_THROW(htmlGet(bad->lineByUid(2), out), std::runtime_error);
}

TEST(SelectionExport, Colours) {
  EXPECT_EQ(str2fg("#1a2b3c"), (VxColor{26, 43, 60}));
  EXPECT_EQ(str2fg("#801a2b3c"), (VxColor{26, 43, 60}));
  EXPECT_EQ(str2fg("r"), (VxColor{255, 0, 0}));
  EXPECT_EQ(str2fg("gn"), (VxColor{0, 255, 0}));
  EXPECT_EQ(str2fg("x"), std::nullopt);
  EXPECT_EQ(VxColor::fromHex("#abc"), (VxColor{0, 10, 188}));
  EXPECT_THROW(VxColor::fromHex("#zz0000"), std::runtime_error);
}

// Cells of a table written as one string: rows separated by "/", cells by ",", lines by "+".
std::unique_ptr<VxeDoc> tableDoc(GridMaker &g, int rows, int cols, int headerRows,
                                 const std::function<Json(int, int)> &cellAttr = {}) {
  Json attr = Json::object();
  if (headerRows) attr["gridHeader"] = headerRows;
  return docOf(g.root({g.blockTable(rows, cols, cellAttr, attr)}));
}

VxeLine *cellAt(VxeDoc &doc, int r, int c) {
  return grid2TableCellAt(doc.root()->children()[1], r, c);
}

TEST(SelectionExport, CellsAsText) {
  GridMaker g;
  auto doc = tableDoc(g, 2, 2, 0);
  EXPECT_EQ(selectionCells(cellAt(*doc, 0, 0), cellAt(*doc, 1, 1)).text.toStdString(), "0.0, 0.1\n1.0, 1.1");
  EXPECT_EQ(selectionCells(cellAt(*doc, 0, 0), cellAt(*doc, 1, 0)).text.toStdString(), "0.0\n1.0");
  // A comma in some cell: tabs between cells.
  VxeLine *first = cellAt(*doc, 0, 0)->first();
  first->opAddObjs(1, Content{CNode(",")}, 0, {});
  EXPECT_EQ(selectionCells(cellAt(*doc, 0, 0), cellAt(*doc, 0, 1)).text.toStdString(), "0,.0\t0.1");
  // Two lines in a cell: every cell writes its lines, each ended by a newline.
  first->opSeparateLine(1, 0, {});
  EXPECT_EQ(selectionCells(cellAt(*doc, 0, 0), cellAt(*doc, 1, 1)).text.toStdString(),
            "0\n,.0\n0.1\n\n1.0\n1.1\n");
}

TEST(SelectionExport, CellsAsAnHtmlTable) {
  const std::string style =
      "border-style:solid; border-width:1.0px 1.0px 1.0px 1.0px; border-color:#000000 #000000 #000000 "
      "#000000; "
      "padding:4.0px 4.0px 4.0px 4.0px;";
  GridMaker g;
  auto doc = tableDoc(g, 2, 2, 1, [](int r, int c) {
    return r == 1 && c == 0 ? Json{{"mergeH", 1}} : Json::object();
  });
  EXPECT_EQ(selectionCells(cellAt(*doc, 0, 0), cellAt(*doc, 1, 0)).html.toStdString(),
            "<table  cellspacing=\"0\" cellpadding=\"0\" style=\"border-collapse: collapse\" ><thead>\n<tr>\n"
            "<th  style=\"" +
                style +
                " background-color:#c0c0c0;\">\n0.0\n</th>\n"
                "</tr>\n</thead>\n<tbody>\n<tr>\n"
                "<td colspan=\"1\"  style=\"" +
                style +
                "\">\n1.0\n</td>\n"
                "</tr>\n</tbody>\n</table>\n");
  GridMaker g2;
  auto column = tableDoc(g2, 3, 1, 0);
  std::string html = selectionCells(cellAt(*column, 0, 0), cellAt(*column, 2, 0)).html.toStdString();
  EXPECT_EQ(html,
            "<table  cellspacing=\"0\" cellpadding=\"0\" style=\"border-collapse: collapse\" ><tbody>\n"
            "<tr>\n<td  style=\"" +
                style +
                "\">\n0.0\n</td>\n</tr>\n"
                "<tr>\n<td  style=\"" +
                style +
                "\">\n1.0\n</td>\n</tr>\n"
                "<tr>\n<td  style=\"" +
                style +
                "\">\n2.0\n</td>\n</tr>\n"
                "</tbody>\n</table>\n");
}

}  // namespace
