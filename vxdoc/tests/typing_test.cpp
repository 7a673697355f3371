// The typing primitive and the range delete: each row is a note, an edit and what the note and
// the result must be after it; every change must undo in one step (the replay twin runs too).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/tests/op_test_util.h"
#include "vxdoc/tests/step_check.h"

namespace {

// The tree as one string: a line per "|", a "." per level below the top, "+" for a paragraph.
std::string outline(VxeSubDoc *sd) {
  std::string out;
  bool first = true;
  sd->root->lineVisit([&](VxeLine *l) {
    if (!first) out += "|";
    first = false;
    out += std::string(size_t(l->levelRaw()), '.');
    if (l->isPara()) out += "+";
    out += l->text().toStdString();
    return true;
  });
  return out;
}
std::string outline(VxeDoc &doc) {
  return outline(doc.rootSubDoc());
}

// What the records applied since the last clear changed, added up.
struct ChangeLog : DocObserver {
  DocChange all;
  void recordApplied(const CharOp &, bool) override {}
  void changeApplied(const DocChange &change, bool) override { all.merge(change); }
};

// A document that records the line events it raises and what its records changed.
class EventDoc : public VxeDoc {
 public:
  EventDoc() {
    auto log = std::make_unique<ChangeLog>();
    changes = log.get();
    observerAdd(std::move(log));
  }
  ChangeLog *changes;
  /// Whether the views that show the change reach the line: it changed (its content, its
  /// attributes or its children), or it lies under a line whose children changed.
  bool reached(qint64 uid) const {
    const DocChange &c = changes->all;
    VxeLine *l = lineByUid(uid);
    if (!l) return false;
    if (c.content.contains(l) || c.attrs.contains(l) || c.parents.contains(l)) return true;
    for (VxeLine *a = l->parent(); a; a = a->parent())
      if (c.parents.contains(a)) return true;
    return false;
  }
  std::vector<std::pair<qint64, LineEvent>> events;
  void notiLineEvent(VxeLine *line, LineEvent event) override {
    if (line) events.emplace_back(line->uid, event);
    VxeDoc::notiLineEvent(line, event);
  }
  bool raised(qint64 uid, LineEvent event) const {
    return std::find(events.begin(), events.end(), std::pair{uid, event}) != events.end();
  }
};

std::unique_ptr<EventDoc> load(const std::string &children, bool endLine = true) {
  auto doc = std::make_unique<EventDoc>();
  doc->initRoot(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [)" + children + "]}"), endLine);
  return doc;
}

// Line maps: a paragraph line, a plain line, and a line with attributes and children.
std::string P(int uid, const char *text, const std::string &kids = "") {
  return "{\"u\": " + std::to_string(uid) + ", \"a\": {\"p\": 1}, \"c\": [\"" + text + "\"]" +
         (kids.empty() ? "" : ", \"l\": [" + kids + "]") + "}";
}
std::string N(int uid, const char *text) {
  return "{\"u\": " + std::to_string(uid) + ", \"a\": {}, \"c\": [\"" + text + "\"]}";
}
std::string A(int uid, const char *text, const char *attr, const std::string &kids = "") {
  return "{\"u\": " + std::to_string(uid) + ", \"a\": " + attr + ", \"c\": [\"" + text + "\"]" +
         (kids.empty() ? "" : ", \"l\": [" + kids + "]") + "}";
}
const std::string kEnd = P(99, "");

struct ReplaceCase {
  const char *name;
  std::string doc;
  int pos, del;
  const char *text;
  DocReplaceOpt opt;
  std::string after;  // the outline after the edit (the same as before for a refusal)
  // What the step's change must reach (EventDoc::reached), by uid (0 none; both 0: it names no
  // line), then the result's two flags and the caret.
  qint64 line, group;
  bool sync, select;
  std::optional<int> caret;
  std::function<void(EventDoc &)> more = {};
  bool keepsEndLine = false;  // the end line the edit added is no part of the step: undo leaves it
};

class DocReplaceTable : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(DocReplaceTable, EditsAndUndoesInOneStep) {
  const ReplaceCase &c = GetParam();
  auto doc = load(c.doc);
  std::string before = outline(*doc);
  StepCheck step(*doc);
  doc->changes->all.clear();
  DocReplaceResult r =
      doc->doReplace(c.pos, c.del, QString::fromUtf8(c.text), c.pos, doc->genUndoUid(), c.opt);
  EXPECT_EQ(outline(*doc), c.after);
  for (qint64 uid : {c.line, c.group}) {
    if (uid) {
      EXPECT_TRUE(doc->reached(uid)) << "line " << uid;
    }
  }
  if (!c.line && !c.group) {
    EXPECT_TRUE(doc->changes->all.content.empty() && doc->changes->all.parents.empty());
  }
  EXPECT_EQ(r.syncInput, c.sync);
  EXPECT_EQ(r.applySelection, c.select);
  EXPECT_EQ(r.caretOffset, c.caret);
  EXPECT_EQ(doc->derivedCheck(), QString());
  if (c.more) c.more(*doc);
  if (c.keepsEndLine) {
    doc->actUndoCont(0);
    EXPECT_TRUE(doc->undoList.empty());
    EXPECT_EQ(outline(*doc), before + "|+");
  } else if (c.after == before && doc->undoList.empty()) {
    step.unchanged();
  } else {
    step.undoRestores();
  }
}

const ReplaceCase kReplaceCases[] = {
    {"TypeInsideALine",
     P(2, "ab") + "," + P(3, "cd") + "," + kEnd,
     1,
     0,
     "x",
     {},
     "+axb|+cd|+",
     2,
     0,
     false,
     true,
     {}},
    {"PasteARun", P(2, "ab") + "," + kEnd, 2, 0, "xyz", {}, "+abxyz|+", 2, 0, false, true, {}},
    {"BackspaceInsideALine", P(2, "ab") + "," + kEnd, 0, 1, "", {.bs = true}, "+b|+", 2, 0, false, true, {}},
    {"ReplaceASelectionInsideALine",
     P(2, "abcd") + "," + kEnd,
     1,
     2,
     "x",
     {},
     "+axd|+",
     2,
     0,
     false,
     true,
     {}},
    {"TypingIntoTheEndLineAddsANewOne",
     P(2, "ab") + "," + kEnd,
     3,
     0,
     "x",
     {},
     "+ab|+x|+",
     0,
     1,
     false,
     true,
     {},
     {},
     true},
    {"NothingToDeleteOrInsertIsAStepOfItsOwn",
     P(2, "ab") + "," + kEnd,
     1,
     0,
     "",
     {},
     "+ab|+",
     0,
     0,
     false,
     true,
     {}},
    {"NoPosition", P(2, "ab") + "," + kEnd, -1, 1, "", {}, "+ab|+", 0, 0, true, false, {}},
    {"DeleteAtTheEndOfTheLastLine",
     P(2, "ab") + "," + P(3, "cd") + "," + kEnd,
     5,
     1,
     "",
     {},
     "+ab|+cd|+",
     0,
     0,
     true,
     false,
     {}},
    {"DeleteJoinsTheNextLine",
     P(2, "ab") + "," + P(3, "cd") + "," + kEnd,
     2,
     1,
     "",
     {},
     "+abcd|+",
     0,
     1,
     true,
     true,
     {}},
    {"DeletingTwoAtTheEndOfTheLastLineChangesNothing",
     P(2, "ab") + "," + P(3, "cd") + "," + kEnd,
     5,
     2,
     "",
     {},
     "+ab|+cd|+",
     0,
     0,
     true,
     true,
     {}},
    {"BackspaceTakesAnEmptyChildlessLine",
     P(2, "ab") + "," + P(3, "") + "," + P(4, "cd") + "," + kEnd,
     2,
     1,
     "",
     {.bs = true},
     "+ab|+cd|+",
     0,
     1,
     true,
     true,
     {},
     [](EventDoc &d) { EXPECT_FALSE(d.lineByUid(3)); }},
    {"DeleteBeforeAHeadingIsRefused",
     P(2, "ab") + "," + A(3, "cd", R"({"p": 1, "toc": 1})") + "," + kEnd,
     2,
     1,
     "",
     {},
     "+ab|+cd|+",
     0,
     0,
     true,
     false,
     {}},
    {"DeleteAtTheEndOfAQuestionIsRefused",
     A(2, "q", R"({"p": 1, "qna": true})", P(3, "a")) + "," + P(4, "x") + "," + kEnd,
     1,
     1,
     "",
     {},
     "+q|.+a|+x|+",
     0,
     0,
     true,
     false,
     {}},
    {"DeleteAtTheEndOfAFoldedLineIsRefused",
     A(2, "f", R"({"p": 1, "f": 1})", P(3, "a")) + "," + P(4, "x") + "," + kEnd,
     1,
     1,
     "",
     {},
     "+f|.+a|+x|+",
     0,
     0,
     true,
     false,
     {}},
    {"DeleteOnAnEmptyParagraphGivesItsChildrenUp",
     P(2, "", P(3, "a") + "," + P(4, "b")) + "," + P(5, "x") + "," + kEnd,
     0,
     1,
     "",
     {},
     "+a|+b|+x|+",
     5,
     1,
     true,
     true,
     {}},
    {"AnEmptyLinesPlainFirstChildBecomesTheParagraph",
     P(2, "", N(3, "a") + "," + P(4, "b")) + "," + P(5, "x") + "," + kEnd,
     0,
     1,
     "",
     {},
     "+a|.+b|+x|+",
     3,
     1,
     true,
     true,
     {}},
    {"EnterSplits", P(2, "ab") + "," + kEnd, 1, 0, "\n", {}, "+a|+b|+", 0, 1, true, true, {}},
    {"EnterAtTheStartAddsALineAbove",
     A(2, "ab", R"({"p": 1, "lc": 1})") + "," + kEnd,
     0,
     0,
     "\n",
     {},
     "+|+ab|+",
     0,
     1,
     true,
     true,
     {},
     [](EventDoc &d) { EXPECT_EQ(d.root()->first()->attrGetInt(LineAttr::lc), 0); }},
    {"EnterKeepsTheAlignment",
     A(2, "ab", R"({"p": 1, "ha": "c"})") + "," + kEnd,
     1,
     0,
     "\n",
     {},
     "+a|+b|+",
     0,
     1,
     true,
     true,
     {},
     [](EventDoc &d) { EXPECT_EQ(d.root()->children()[1]->attrGetStr(LineAttr::ha), "c"); }},
    {"EnterOnTwoDashesMakesASeparator",
     P(2, "--") + "," + P(3, "x") + "," + kEnd,
     2,
     0,
     "\n",
     {},
     "+|+|+x|+",
     0,
     1,
     true,
     true,
     1,
     [](EventDoc &d) { EXPECT_EQ(d.lineByUid(2)->attrGetInt(LineAttr::sp), 1); }},
    {"EnterAfterAFoldedLineGoesAfterItsChildren",
     A(2, "f", R"({"p": 1, "f": 1})", P(3, "a")) + "," + kEnd,
     1,
     0,
     "\n",
     {},
     "+f|.+a|+|+",
     0,
     1,
     true,
     true,
     2},
    {"EnterInAQuestionKeepsTheAnswer",
     A(2, "qx", R"({"p": 1, "qna": true})", P(3, "a")) + "," + kEnd,
     1,
     0,
     "\n",
     {},
     "+q|.+a|+x|+",
     0,
     1,
     true,
     true,
     4},
    {"EnterInsideABlockLineIsRefused",
     A(2, "ab", R"({"p": 1, "blk": "paper"})", A(3, "c", R"({"p": 1, "paperTy": "c"})", P(4, "x"))) + "," +
         kEnd,
     1,
     0,
     "\n",
     {},
     "+ab|.+c|..+x|+",
     0,
     0,
     true,
     false,
     {}},
    {"DeleteOnAnEmptyBlockLineDeletesTheBlock",
     P(2, "x") + "," + A(3, "", R"({"p": 1, "blk": "box"})", P(4, "in")) + "," + kEnd,
     2,
     1,
     "",
     {.inPos = 1},
     "+x|+",
     0,
     1,
     true,
     true,
     {}},
    {"TabAtTheLineStartAsksForAnIndent",
     P(2, "ab") + "," + kEnd,
     0,
     0,
     "\t",
     {},
     "+ab|+",
     2,
     0,
     true,
     true,
     0,
     [](EventDoc &d) { EXPECT_TRUE(d.raised(2, LineEvent::doIndentChange)); }},
    {"TabElsewhereIsAChar", P(2, "ab") + "," + kEnd, 1, 0, "\t", {}, "+a\tb|+", 2, 0, false, true, {}},
    {"DashSpaceOnAPlainLineMakesABulletParagraph",
     N(2, "-") + "," + kEnd,
     1,
     0,
     " ",
     {},
     "+|+",
     0,
     1,
     true,
     true,
     0,
     [](EventDoc &d) { EXPECT_EQ(d.root()->attrGetStr(LineAttr::t), "bullet"); }},
    {"OneDotSpaceOnAParagraphIndentsItUnderANumberedGroup",
     P(2, "a") + "," + P(3, "1.") + "," + kEnd,
     4,
     0,
     " ",
     {},
     "+a|.+|+",
     0,
     2,
     true,
     true,
     2,
     [](EventDoc &d) { EXPECT_EQ(d.lineByUid(2)->attrGetStr(LineAttr::t), "num"); }},
    {"HashesMakeAHeading",
     P(2, "##") + "," + kEnd,
     2,
     0,
     " ",
     {},
     "+|+",
     2,
     0,
     true,
     true,
     0,
     [](EventDoc &d) { EXPECT_EQ(d.lineByUid(2)->attrGetInt(LineAttr::toc), 1); }},
    {"SpaceAfterAMarkerWithTextIsPlainTyping",
     P(2, "- x") + "," + kEnd,
     3,
     0,
     " ",
     {},
     "+- x |+",
     2,
     0,
     false,
     true,
     {}},
};

INSTANTIATE_TEST_SUITE_P(Rows, DocReplaceTable, ::testing::ValuesIn(kReplaceCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DocReplace, DeleteAtTheVeryEndKeepsTheRedoList) {
  auto doc = load(P(2, "ab") + "," + kEnd);
  doc->doReplace(1, 0, "x", 1, doc->genUndoUid());
  doc->actUndoCont(2);
  ASSERT_EQ(doc->redoList.size(), 1u);
  doc->doReplace(2, 1, "", 2, doc->genUndoUid());
  EXPECT_EQ(doc->redoList.size(), 1u);
  // A Delete that changes nothing anywhere else clears it.
  doc->doReplace(2, 2, "", 2, doc->genUndoUid());
  EXPECT_TRUE(doc->redoList.empty());
}

TEST(DocReplace, ANoteWithoutEndLineTakesNoLineForIt) {
  ReplayDiffCatcher raw;  // the end line is taken away without a record
  auto doc = load(P(2, "ab") + "," + P(3, "cd") + "," + kEnd);
  doc->rootSubDoc()->endLineRemove();
  EXPECT_EQ(doc->rootSubDoc()->endLineGet(), nullptr);
  EXPECT_EQ(doc->toPlainText(), "ab\ncd");
  // Typing into the last real line gives the note its end line.
  doc->doReplace(5, 0, "e", 5, doc->genUndoUid());
  EXPECT_EQ(outline(*doc), "+ab|+cde|+");
  EXPECT_EQ(doc->toPlainText(), "ab\ncde");
}

// ---- range delete

struct RangeCase {
  const char *name;
  std::string doc;
  // Positions as (line uid, offset), so that they do not depend on how blocks count.
  qint64 startLine;
  int startOffset;
  qint64 endLine;
  int endOffset;
  std::string after;
  std::function<void(VxeDoc &)> more = {};
};

class RangeDeleteTable : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeDeleteTable, DeletesAndUndoesInOneStep) {
  const RangeCase &c = GetParam();
  auto doc = load(c.doc);
  std::string before = outline(*doc);
  StepCheck step(*doc);
  int start = L(*doc, c.startLine)->docOffset() + c.startOffset;
  int end = L(*doc, c.endLine)->docOffset() + c.endOffset;
  doc->rangeDelete(start, end, end, doc->genUndoUid());
  EXPECT_EQ(outline(*doc), c.after);
  EXPECT_EQ(doc->derivedCheck(), QString());
  if (c.more) c.more(*doc);
  if (c.after == before)
    step.unchanged();
  else
    step.undoRestores();
}

// A legacy table: block, row, two cells, each with one content line, and a caption.
const std::string kTable =
    A(10, "", R"({"p": 1, "blk": "tbl"})",
      P(11, "r", P(12, "c", P(13, "one")) + "," + P(14, "c", P(15, "two"))) + "," + P(16, ""));

const RangeCase kRangeCases[] = {
    {"InsideOneLine", P(2, "abcd") + "," + kEnd, 2, 1, 2, 3, "+ad|+",
     [](VxeDoc &d) { EXPECT_EQ(*d.undoList.back().caret, 1); }},
    {"AcrossTwoLinesTheTailKeepsItsIds", P(2, "abc") + "," + P(3, "def") + "," + kEnd, 2, 1, 3, 1, "+aef|+"},
    {"AcrossTableCellsNothing", kTable + "," + kEnd, 13, 1, 15, 1, "+|.+r|..+c|...+one|..+c|...+two|.+|+"},
    {"IntoTheEndLineKeepsIt", P(2, "ab") + "," + kEnd, 2, 1, 99, 0, "+a|+"},
    {"FromALineStartIntoAQuestionTakesTheFlag",
     N(2, "ab") + "," + A(3, "cd", R"({"p": 1, "qna": true})", P(4, "ans")) + "," + kEnd, 2, 0, 3, 1,
     "d|.+ans|+", [](VxeDoc &d) { EXPECT_TRUE(d.lineByUid(2)->attrGetBool(LineAttr::qna)); }},
    {"IntoADirectChildGivesItsChildrenToTheParagraph", P(2, "ab", P(3, "cd", P(4, "x"))) + "," + kEnd, 2, 1,
     3, 1, "+ad|.+x|+"},
    {"IntoAGrandchildKeepsWhatFollowsTheEnd",
     P(2, "ab", P(3, "c", P(4, "de") + "," + P(5, "f")) + "," + P(6, "g")) + "," + kEnd, 2, 1, 4, 1,
     "+ae|.+f|.+g|+"},
    {"OverWholeLinesAndIntoANestedLine",
     P(2, "ab", P(3, "x")) + "," + P(7, "m") + "," + P(4, "p", P(5, "qr") + "," + P(6, "s")) + "," +
         P(8, "z") + "," + kEnd,
     2, 1, 5, 1, "+ar|+s|+z|+"},
};

INSTANTIATE_TEST_SUITE_P(Rows, RangeDeleteTable, ::testing::ValuesIn(kRangeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RangeDelete, TheJoinedTailKeepsItsCharacterIds) {
  auto doc = load(P(2, "abc") + "," + P(3, "def") + "," + kEnd);
  std::vector<qint64> tail(L(*doc, 3)->ids().begin() + 1, L(*doc, 3)->ids().end());
  doc->rangeDelete(1, 5, 5, doc->genUndoUid());
  const std::vector<qint64> &ids = L(*doc, 2)->ids();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(std::vector<qint64>(ids.begin() + 1, ids.end()), tail);
}

TEST(RangeDelete, AcrossSubDocumentsEachPartGoesInOneStep) {
  auto doc = load(P(2, "ab") + "," + P(3, "cd"), false);
  VxeSubDoc *sd = doc->subDocAdd(
      doc->root(),
      Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [)" + P(2, "ef") + "," + P(3, "gh") + "]}"),
      false);
  Json before = stored(*doc);
  int end = sd->lineByUid(3)->docOffset() + 1;
  doc->rangeDelete(1, end, end, doc->genUndoUid());
  EXPECT_EQ(outline(*doc), "+a|+h");
  EXPECT_EQ(outline(sd), "+h");
  doc->actUndoCont(0);
  EXPECT_TRUE(doc->undoList.empty());
  EXPECT_EQ(stored(*doc), before);
  EXPECT_EQ(outline(sd), "+ef|+gh");
}

}  // namespace
