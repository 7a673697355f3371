// The plain text of a document and the indented dump.
#include <gtest/gtest.h>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

namespace {

// Without an end line: these are about the text forms, not about the line a load adds.
VxeDoc *load(VxeDoc &doc, const char *root) {
  doc.initRoot(Json::parse(root), false);
  return &doc;
}

TEST(PlainText, DocumentText) {
  struct Case {
    const char *root;
    bool useEndLine;
    std::u16string text;
  } cases[] = {
      {R"({"u": 1, "c": [""], "l": [{"u": 2, "c": ["ab"]}, {"u": 3, "c": ["c"]}, {"u": 4, "c": []}]})", true,
       u"ab\nc"},
      {R"({"u": 1, "c": [""], "l": [{"u": 2, "c": ["ab"]}, {"u": 3, "c": ["c"]}]})", false, u"ab\nc"},
      {R"({"u": 1, "c": [""], "l": [{"u": 2, "a": {"f": 1}, "c": ["a"], "l": [{"u": 3, "c": ["b"]}]}]})",
       false, u"a\nb"},
      {R"({"u": 1, "c": [""], "l": [{"u": 2, "c": ["a", {"ty": "im", "itype": "chk"}, {"ty": "fb", "v": "b"},
          "b"], "cmts": [{"u": 3, "c": ["no"]}]}]})",
       false, u"a\uFFFCb"},
      {R"({"u": 1, "c": [""]})", true, u""},
  };
  for (const Case &c : cases) {
    VxeDoc doc;
    doc.initRoot(Json::parse(c.root), c.useEndLine);
    EXPECT_EQ(doc.toPlainText(), QString::fromStdU16String(c.text)) << c.root;
  }
}

TEST(PlainText, SkipFoldingLeavesOutHiddenChildren) {
  VxeDoc doc;
  load(doc,
       R"({"u": 1, "c": [""], "l": [{"u": 2, "a": {"f": 1}, "c": ["a"], "l": [{"u": 3, "c": ["b"]}]}]})");
  QString buf;
  doc.root()->vxPlainText(buf, true);
  EXPECT_EQ(buf, "a\n");
  EXPECT_EQ(doc.root()->children()[0]->toPlainText(), "a\nb\n");
}

TEST(IndentText, Dump) {
  VxeDoc doc;
  load(doc, R"({"u": 1, "c": [""], "l": [
      {"u": 5, "a": {"p": 1, "m": 9, "ha": "c", "i": 0}, "c": ["x"], "ids": [9],
       "l": [{"u": 6, "c": ["y"], "ids": [10]}]},
      {"u": 7, "a": {"p": 1, "m": 3}, "c": []}]})");
  EXPECT_EQ(doc.toIndentText(), "+x - 5[9]\n -y - 6[10]\n+ - 7[]\n");
  EXPECT_EQ(doc.toIndentText(true), "+x - 5[9] - p[1],ha[c],\n -y - 6[10]\n+ - 7[] - p[1],\n");
}

TEST(IndentText, PlainUnderPlainIsReportedButDumpedAlike) {
  VxeDoc doc;
  load(doc,
       R"({"u": 1, "c": [""], "l": [{"u": 2, "c": ["a"], "ids": [3, 4], "l": [{"u": 3, "c": ["b"]}]}]})");
  EXPECT_EQ(doc.toIndentText(), "-a - 2[3]\n -b - 3[5]\n");
}

}  // namespace
