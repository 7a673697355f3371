// Undo gives back exactly what was there: random editing sessions on a styled note, undone to
// the last step, leave the stored form byte for byte as it was, redo gives back the form before
// the undo, and a peer replaying every record ends equal. Then one row per fault found before.
#include <gtest/gtest.h>

#include <random>

#include "cobase/clock.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/core/txt_style.h"
#include "vxdoc/stored/json_depth.h"
#include "vxdoc/tests/op_test_util.h"

namespace {

// Every change stamps its line with the second of the change: the clock stands still at the
// second every line of the note was stamped with, so that a stamp changes nothing.
constexpr qint64 kNowMs = 1'700'000'000'000;
constexpr qint64 kStamp = kNowMs / 1000;

class ExactUndo : public ::testing::Test {
 protected:
  void SetUp() override { CoClock::setManual(kNowMs); }
  void TearDown() override { CoClock::setReal(); }
};

Json bold(bool on) {
  return {{"ty", "fb"}, {"v", on ? "b" : ""}};
}

// Stamps every line map with kStamp ("m"); the maps nest a few levels only.
void stampAll(Json &m) {
  if (!m.contains("a")) m["a"] = Json::object();
  m["a"]["m"] = kStamp;
  for (const char *list : {"l", "cmts", "widgets"})
    if (m.contains(list))
      for (Json &c : m[list]) stampAll(c);
}

// Two stored forms, shown around where they first part when they differ.
::testing::AssertionResult sameForm(const std::string &got, const std::string &want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t d = std::mismatch(got.begin(), got.begin() + std::min(got.size(), want.size()), want.begin()).first -
             got.begin();
  size_t from = d < 120 ? 0 : d - 120;
  return ::testing::AssertionFailure() << "the forms part at " << d << "\n got:  " << got.substr(from, 240)
                                       << "\n want: " << want.substr(from, 240);
}

std::unique_ptr<RecordingDoc> loaded(Json root) {
  stampAll(root);
  auto doc = std::make_unique<RecordingDoc>();
  doc->initRoot(root, false);
  return doc;
}

// Bold, italic, colours, a link, inline items, comments, a floating object, a table and a box.
std::unique_ptr<RecordingDoc> styledNote() {
  const char *text = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["w11 ", {"ty": "fb", "v": "b"}, "bold part"]},
    {"u": 3, "a": {"p": 1}, "c": [{"ty": "fb", "v": "b"}, "aa", {"ty": "fb", "v": ""}, "z",
                                  {"ty": "fb", "v": "b"}, "bb"]},
    {"u": 4, "a": {"p": 1}, "c": ["plain ", {"ty": "fi", "v": "i"}, "ital ", {"ty": "fc", "v": "#ff0000"},
                                  "red ital", {"ty": "fi", "v": ""}, " red", {"ty": "fc", "v": ""}, " end"],
     "cmts": [{"u": 20, "a": {"p": 1}, "c": ["a comment"]}]},
    {"u": 5, "a": {"p": 1}, "c": ["see ", {"ty": "lk", "v": "https://example.org"}, "the link",
                                  {"ty": "bc", "v": "#00ff00"}, " green", {"ty": "bc", "v": ""}, " emoji 😀 here"],
     "widgets": [{"u": 21, "a": {"p": 1, "widgetType": "rect"}, "c": []}]},
    {"u": 6, "a": {"p": 1, "t": "num"}, "c": ["chk ", {"ty": "im", "itype": "chk", "vv": 0}, " after"], "l": [
      {"u": 7, "a": {"p": 1}, "c": [{"ty": "fb", "v": "b"}, "child bold", {"ty": "fb", "v": ""}, " plain"]},
      {"u": 8, "a": {"p": 1}, "c": ["second ", {"ty": "fs", "v": "20"}, "big"]}]},
    {"u": 9, "a": {"p": 1}, "c": ["boxed ", {"ty": "fi", "v": "i"}, "text"]},
    {"u": 10, "a": {"p": 1, "blk": "grid2", "gridTy": "t", "cellW": 300}, "c": [""], "l": [
      {"u": 11, "a": {"gridTy": "r"}, "c": ["r"], "l": [
        {"u": 12, "a": {"gridTy": "c", "doc": "num"}, "c": ["c"], "l": [
          {"u": 13, "a": {"p": 1}, "c": [{"ty": "fb", "v": "b"}, "cell bold"]}]},
        {"u": 14, "a": {"gridTy": "c", "doc": "num"}, "c": ["c"], "l": [
          {"u": 15, "a": {"p": 1}, "c": ["cell ", {"ty": "fc", "v": "#0000ff"}, "blue"]}]}]}]},
    {"u": 16, "a": {"p": 1}, "c": ["the last ", {"ty": "fb", "v": "b"}, "line"]}]})";
  // The box is made as the command makes it, then the whole note is loaded afresh.
  VxeDoc maker;
  maker.initRoot(Json::parse(text), false);
  boxSet(maker.lineByUid(9), 0);
  return loaded(maker.jsonGetRoot(true));
}

struct Rng {
  std::mt19937 gen;
  int below(int n) { return std::uniform_int_distribution<int>(0, std::max(n, 1) - 1)(gen); }
};

// One random user step, as the editor makes it: typing, Backspace, Delete, Enter, a range
// delete, a style over part of a line, or a line added, deleted or moved.
void randomStep(VxeDoc &doc, Rng &rng) {
  int total = doc.totalLength();
  int pos = rng.below(total);
  std::optional<LinePos> at = doc.lineByPos(pos);
  if (!at) return;
  VxeLine *l = at->line;
  int off = int(at->offset);
  qint64 step = doc.genUndoUid();
  // A caret never stands inside a surrogate pair.
  if (cnodeSplitsPair(l->content(), off)) return;
  switch (rng.below(11)) {
    case 0:
    case 1:
      doc.doReplace(pos, 0, rng.below(4) ? QStringLiteral("xy") : QStringLiteral("😀"), pos, step);
      break;
    case 2:
      if (pos > 0 && !cnodeSplitsPair(l->content(), off - 1))
        doc.doReplace(pos - 1, 1, QString(), pos, step, {.bs = true});
      break;
    case 3:
      if (!cnodeSplitsPair(l->content(), off + 1)) doc.doReplace(pos, 1, QString(), pos, step);
      break;
    case 4:
      doc.doReplace(pos, 0, QStringLiteral("\n"), pos, step);
      break;
    case 5: {
      int end = std::min(total, pos + 1 + rng.below(30));
      std::optional<LinePos> e = doc.lineByPos(end);
      if (e && !cnodeSplitsPair(e->line->content(), int(e->offset))) doc.rangeDelete(pos, end, pos, step);
      break;
    }
    case 6:
    case 7: {
      // A style from the caret to a later place in the line, closed where it ends.
      int end = off + 1 + rng.below(std::max(1, l->length() - off));
      if (end > l->length() || cnodeSplitsPair(l->content(), end)) break;
      const TxtStyle *styles[] = {&TxtStyle::fb, &TxtStyle::fi, &TxtStyle::fc, &TxtStyle::bc};
      const TxtStyle &s = *styles[rng.below(4)];
      std::string value = s == TxtStyle::fc || s == TxtStyle::bc ? "#123456" : "1";
      std::string after = l->styleGet(end, std::string(s.ty));
      auto cidAt = [&](int p) { return p < int(l->ids().size()) ? l->ids()[p] : qint64(-1); };
      qint64 endId = cidAt(end), startId = cidAt(off);
      apply(doc, CharOp::styleInsert(0, l->uid, endId, s, after, true), pos, step);
      apply(doc, CharOp::styleInsert(0, l->uid, startId, s, value, true), pos, step);
      break;
    }
    case 8:
      if (l->parent()) l->parent()->opAddLine(true, pos, step, LineType::normal, {}, l->parentIndex() + 1);
      break;
    case 9:
      l->opDelLine(pos, step);
      break;
    default:
      if (VxeLine *prev = l->siblingPrev(); prev && prev->isPara()) l->opChangeParent(prev, step);
      break;
  }
}

// The records a peer received, replayed from their exchange form on a copy of the start.
std::string peerReplay(const std::string &start, const std::vector<CharOp> &sent) {
  VxeDoc peer;
  peer.loadStored(start, false);
  for (const CharOp &op : sent) {
    CharOp received = CharOp::fromJson(op.toJson());
    peer.charOpDo(OpFrom::peer(7), received, 1, {});
  }
  return peer.storedText(true);
}

TEST_F(ExactUndo, RandomSessionsUndoToTheSameBytesRedoBackAndReplayOnAPeer) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    Rng rng{std::mt19937(seed)};
    auto doc = styledNote();
    const std::string start = doc->storedText(true);
    for (int i = 0; i < 30; ++i) {
      try {
        randomStep(*doc, rng);
      } catch (const std::exception &) {
        // A step the model refuses (an ErrorMsg for the user, a record refused whole).
      }
      doc->redoList.clear();
    }
    const std::string edited = doc->storedText(true);
    while (doc->actUndoCont(0)) {
    }
    ASSERT_TRUE(sameForm(doc->storedText(true), start)) << "seed " << seed;
    while (doc->actRedoCont(0)) {
    }
    ASSERT_TRUE(sameForm(doc->storedText(true), edited)) << "seed " << seed;
    EXPECT_TRUE(sameForm(peerReplay(start, doc->sent), edited)) << "seed " << seed;
    EXPECT_FALSE(doc->testCheck()) << "seed " << seed;
  }
}

// ---- the faults, one row each

struct Case {
  const char *name;
  Json line;  // the content of line 2; line 3 holds "plain tail"
  std::function<void(VxeDoc &, qint64 step)> edit;
};

std::unique_ptr<RecordingDoc> twoLines(const Json &content) {
  return loaded({{"u", 1},
                 {"a", {{"p", 1}}},
                 {"c", {""}},
                 {"l",
                  {{{"u", 2}, {"a", {{"p", 1}}}, {"c", content}},
                   {{"u", 3}, {"a", {{"p", 1}}}, {"c", {"plain tail"}}},
                   {{"u", 4}, {"a", {{"p", 1}}}, {"c", {"last"}}}}}});
}

TEST_F(ExactUndo, EachEditUndoesToTheSameBytes) {
  const Case cases[] = {
      {"deleting 'w11 b' before a bold run", Json::array({"w11 ", bold(true), "bold"}),
       [](VxeDoc &d, qint64 s) { d.doReplace(0, 5, QString(), 0, s); }},
      {"Backspace over a plain 'z' between two bold runs",
       Json::array({bold(true), "aa", bold(false), "z", bold(true), "bb"}),
       [](VxeDoc &d, qint64 s) { d.doReplace(2, 1, QString(), 3, s, {.bs = true}); }},
      {"a style over part of a bold run", Json::array({"x ", bold(true), "bold", bold(false), " y"}),
       [](VxeDoc &d, qint64 s) {
         VxeLine *l = d.lineByUid(2);
         apply(d, CharOp::styleInsert(0, 2, l->ids()[5], TxtStyle::fb, "", true), 0, s);
         apply(d, CharOp::styleInsert(0, 2, l->ids()[1], TxtStyle::fb, "b", true), 0, s);
       }},
      {"a range delete from a bold run into the next line", Json::array({"x", bold(true), "bold"}),
       [](VxeDoc &d, qint64 s) { d.rangeDelete(3, 5 + 6, 3, s); }},
      {"an emoji deleted", Json::array({"a😀b"}),
       [](VxeDoc &d, qint64 s) { d.doReplace(1, 2, QString(), 1, s); }},
      {"an emoji in a range delete across lines", Json::array({"a😀b", bold(true), "c"}),
       [](VxeDoc &d, qint64 s) { d.rangeDelete(1, 8, 1, s); }},
      {"an emoji typed into a bold run", Json::array({bold(true), "ab"}),
       [](VxeDoc &d, qint64 s) { d.doReplace(1, 0, QStringLiteral("😀"), 1, s); }},
      {"Enter inside a bold run", Json::array({"x", bold(true), "bold", bold(false), "y"}),
       [](VxeDoc &d, qint64 s) { d.doReplace(3, 0, QStringLiteral("\n"), 3, s); }},
      {"Backspace at the start of the next line", Json::array({"x", bold(true), "bold"}),
       [](VxeDoc &d, qint64 s) { d.doReplace(5, 1, QString(), 6, s, {.bs = true}); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = twoLines(c.line);
    const std::string start = doc->storedText(true);
    c.edit(*doc, doc->genUndoUid());
    const std::string edited = doc->storedText(true);
    ASSERT_NE(edited, start);
    doc->actUndoCont(0);
    EXPECT_TRUE(sameForm(doc->storedText(true), start));
    doc->actRedoCont(0);
    EXPECT_TRUE(sameForm(doc->storedText(true), edited));
    EXPECT_TRUE(sameForm(peerReplay(start, doc->sent), edited));
  }
}

TEST_F(ExactUndo, ARangeDeleteKeepsTheEndLinesTailPlain) {
  auto doc = twoLines(Json::array({"x", bold(true), "bold"}));
  doc->rangeDelete(3, 6 + 6, 3, doc->genUndoUid());  // "xbo" + "tail"
  VxeLine *l = doc->lineByUid(2);
  ASSERT_EQ(l->text(), "xbotail");
  EXPECT_EQ(l->styleGet(2, "fb"), "b");
  EXPECT_EQ(l->styleGet(4, "fb"), "");
}

TEST_F(ExactUndo, AJoinTakesCommentsAndFloatingObjectsAlongAndUndoGivesThemBack) {
  auto note = [] {
    return loaded(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 2, "a": {"p": 1}, "c": ["first"]},
      {"u": 3, "a": {"p": 1}, "c": ["second"], "cmts": [{"u": 5, "a": {"p": 1}, "c": ["note"]}],
       "widgets": [{"u": 6, "a": {"p": 1, "widgetType": "rect"}, "c": []}]},
      {"u": 4, "a": {"p": 1}, "c": ["third"]}]})"));
  };
  const std::function<void(VxeDoc &, qint64)> joins[] = {
      [](VxeDoc &d, qint64 s) { d.doReplace(5, 1, QString(), 6, s, {.bs = true}); },  // Backspace
      [](VxeDoc &d, qint64 s) { d.doReplace(5, 1, QString(), 5, s); },                // Delete
  };
  for (const auto &join : joins) {
    auto doc = note();
    const std::string start = doc->storedText(true);
    join(*doc, doc->genUndoUid());
    VxeLine *first = doc->lineByUid(2);
    ASSERT_EQ(first->text(), "firstsecond");
    EXPECT_EQ(doc->lineByUid(3), nullptr);
    ASSERT_TRUE(first->side().cmts && first->side().widgets);
    EXPECT_EQ(first->side().cmts->front()->uid, 5);
    EXPECT_EQ(first->side().widgets->front()->uid, 6);
    EXPECT_EQ(doc->lineByUid(5), first->side().cmts->front());
    doc->actUndoCont(0);
    EXPECT_TRUE(sameForm(doc->storedText(true), start));
    EXPECT_EQ(doc->lineByUid(3)->side().cmts->front(), doc->lineByUid(5));
    EXPECT_EQ(doc->derivedCheck(), QString());
  }
}

TEST_F(ExactUndo, AnEmojiTypedUndoesAndRedoesWhole) {
  auto doc = twoLines(Json::array({"ab"}));
  const std::string start = doc->storedText(true);
  doc->doReplace(1, 0, QStringLiteral("😀"), 1, doc->genUndoUid());
  doc->doReplace(3, 0, QStringLiteral("😀"), 3, doc->genUndoUid());
  const std::string edited = doc->storedText(true);
  doc->doReplace(1, 2, QString(), 3, doc->genUndoUid());
  ASSERT_TRUE(doc->actUndoCont(0));
  EXPECT_TRUE(sameForm(doc->storedText(true), edited));
  ASSERT_TRUE(doc->actUndoCont(0));
  ASSERT_TRUE(doc->actUndoCont(0));
  EXPECT_TRUE(sameForm(doc->storedText(true), start));
  ASSERT_TRUE(doc->actRedoCont(0));
  ASSERT_TRUE(doc->actRedoCont(0));
  EXPECT_TRUE(sameForm(doc->storedText(true), edited));
}

TEST_F(ExactUndo, AStepWhoseUndoIsRefusedStaysWholeOnItsList) {
  auto doc = twoLines(Json::array({"a"}));
  qint64 step = doc->genUndoUid();
  doc->lineByUid(3)->opAttrSet(LineAttr::toc, 1, step);
  doc->lineByUid(2)->opAttrSet(LineAttr::toc, 2, step);
  // A peer deletes the line the step's first entry addresses.
  CharOp gone = CharOp::delLine(0, 3, true);
  doc->charOpDo(OpFrom::peer(7), gone, 1, {});
  const std::string before = doc->storedText(true);
  EXPECT_THROW(doc->actUndoCont(0), std::runtime_error);
  EXPECT_TRUE(sameForm(doc->storedText(true), before));
  EXPECT_EQ(doc->undoList.size(), 2u);
  EXPECT_TRUE(doc->redoList.empty());
}

TEST_F(ExactUndo, CommentLinesAreFoundByTheirUid) {
  ReplayDiffCatcher raw;  // the comment is added straight into the tree
  auto doc = twoLines(Json::array({"a"}));
  VxeLine *c = doc->lineByUid(2)->commentAdd();
  EXPECT_EQ(doc->lineByUid(c->uid), c);
  EXPECT_EQ(doc->lineByUid(c->first()->uid), c->first());
  EXPECT_EQ(doc->rootSubDoc()->uidMapCheck(), "");
  CharOp typed = CharOp::add(0, c->uid, -1, Content{CNode("!")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), typed, 0, doc->genUndoUid());
  EXPECT_EQ(c->text(), "comment!");
}

TEST_F(ExactUndo, AJoinRefusedNearTheDepthLimitChangesNothing) {
  // A chain reaching nearly the deepest level the reader takes, then a line whose child would
  // land below the chain's last line when it joins that line.
  Json chain = {{"u", 2}, {"a", {{"p", 1}}}, {"c", {"deep"}}};
  qint64 uid = 2;
  for (int level = 0; level < kMaxLineDepth - 4; ++level)
    chain = {{"u", ++uid}, {"a", {{"p", 1}}}, {"c", {"d"}}, {"l", Json::array({std::move(chain)})}};
  Json joined = {{"u", ++uid},
                 {"a", {{"p", 1}}},
                 {"c", {"joined"}},
                 {"l", {{{"u", ++uid}, {"a", {{"p", 1}}}, {"c", {"child"}}}}}};
  // Five levels below the joined line.
  for (int level = 0; level < 4; ++level)
    joined["l"][0] = {
        {"u", ++uid}, {"a", {{"p", 1}}}, {"c", {"below"}}, {"l", Json::array({joined["l"][0]})}};
  qint64 joinedUid = joined["u"];
  VxeDoc doc;
  doc.initRoot({{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", {std::move(chain), std::move(joined)}}},
               false);
  const std::string start = doc.storedText(true);
  VxeLine *line = doc.lineByUid(joinedUid);
  CharOp join = CharOp::upLine(0, line->uid, line->ids().front(), {});
  EXPECT_THROW(doc.charOpDo(OpFrom::local(), join, 0, doc.genUndoUid()), std::runtime_error);
  EXPECT_TRUE(sameForm(doc.storedText(true), start));
  EXPECT_TRUE(doc.undoList.empty());
  EXPECT_EQ(doc.derivedCheck(), QString());
}

}  // namespace
