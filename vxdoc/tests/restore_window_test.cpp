// An inverse record carries a window of the line, not the line: undo still gives back every
// marker and run exactly (the result the whole-line copy gave), and the window stays the size
// of the edit however long the line is.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "vxdoc/core/txt_style.h"
#include "vxdoc/ops/text_style.h"
#include "vxdoc/tests/op_test_util.h"

namespace {

Json marker(const char *ty, const char *v) {
  return {{"ty", ty}, {"v", v}};
}

Json chk() {
  return {{"ty", "im"}, {"itype", "chk"}, {"vv", 0}};
}

std::unique_ptr<RecordingDoc> noteOf(const std::vector<Json> &lines) {
  Json kids = Json::array();
  qint64 uid = 2;
  for (const Json &c : lines) kids.push_back({{"u", uid++}, {"a", {{"p", 1}}}, {"c", c}});
  auto doc = std::make_unique<RecordingDoc>();
  doc->initRoot({{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", kids}}, false);
  return doc;
}

// The records a peer received, replayed from their exchange form on a copy of the start.
Json peerReplayJson(const Json &start, const std::vector<CharOp> &sent) {
  VxeDoc peer;
  peer.initRoot(start, false);
  for (const CharOp &op : sent) {
    CharOp received = CharOp::fromJson(op.toJson());
    peer.charOpDo(OpFrom::peer(7), received, 1, {});
  }
  return stored(peer);
}

// The step undoes to the form before it, redoes to the form after it, and does both again;
// a peer replaying everything sent ends where the document ends.
void undoRedoTwice(RecordingDoc &doc, const Json &start, const Json &before, const Json &after) {
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(doc.actUndoCont(0));
    ASSERT_EQ(stored(doc), before) << "undo, round " << round;
    ASSERT_TRUE(doc.actRedoCont(0));
    ASSERT_EQ(stored(doc), after) << "redo, round " << round;
  }
  EXPECT_EQ(peerReplayJson(start, doc.sent), after);
}

struct WindowCase {
  const char *name;
  std::vector<Json> lines;  // the contents of lines 2, 3, ...
  std::function<void(VxeDoc &, qint64 step)> edit;
};

// Style `ty` = `value` over [start, end) of line 2, as the toolbar applies it.
auto styled(const TxtStyle &style, const char *value, int start, int end) {
  return [&style, value, start, end](VxeDoc &d, qint64 s) {
    opStyleApply(d.lineByUid(2), start, end, style, value, 0, s);
  };
}

auto typed(int pos, const char *text) {
  return [pos, text](VxeDoc &d, qint64 s) { d.doReplace(pos, 0, QString::fromUtf8(text), pos, s); };
}

auto deleted(int pos, int count) {
  return [pos, count](VxeDoc &d, qint64 s) { d.doReplace(pos, count, QString(), pos, s); };
}

TEST(RestoreWindow, EachEditUndoesRedoesAndUndoesAgainExactly) {
  const Json b = marker("fb", "b"), unb = marker("fb", ""), red = marker("fc", "#ff0000"),
             unred = marker("fc", "");
  const WindowCase cases[] = {
      {"typing at the start of a bold run",
       {Json::array({"plain ", b, "bold", unb, " tail"})},
       typed(6, "x")},
      {"typing right after the closing marker",
       {Json::array({"plain ", b, "bold", unb, " tail"})},
       typed(10, "x")},
      {"typing between two markers of one group",
       {Json::array({"ab", b, red, "cd", unred, unb, "ef"})},
       typed(4, "x")},
      {"typing next to an inline item", {Json::array({"ab", chk(), "cd", b, "e"})}, typed(3, "x")},
      {"typing at the line's start before a marker", {Json::array({b, "bold", unb, "x"})}, typed(0, "y")},
      {"typing at the line's end after a marker", {Json::array({"x", b, "bold"})}, typed(5, "y")},
      {"an emoji typed at the edge of a window", {Json::array({"a😀", b, "b"})}, typed(3, "😀")},
      {"Backspace over the only letter of a bold run",
       {Json::array({"left", b, "x", unb, "right"})},
       [](VxeDoc &d, qint64 s) { d.doReplace(4, 1, QString(), 5, s, {.bs = true}); }},
      {"Delete of a bold word joins the runs around it",
       {Json::array({"left ", b, "word", unb, " right"})},
       deleted(5, 4)},
      {"Delete of an inline item", {Json::array({"ab", chk(), "cd", b, "e"})}, deleted(2, 1)},
      {"a word replaced inside a bold run",
       {Json::array({"x", b, "bold text", unb, "y"})},
       [](VxeDoc &d, qint64 s) { d.doReplace(2, 3, QStringLiteral("OL"), 2, s); }},
      {"bold over a word before a later bold run",
       {Json::array({"aaa xyz bbb ", b, "ccc", unb, " ddd"})},
       styled(TxtStyle::fb, "b", 4, 7)},
      {"bold off over part of a bold run",
       {Json::array({"x ", b, "bold run", unb, " y"})},
       styled(TxtStyle::fb, "", 3, 6)},
      {"a colour at the line's start",
       {Json::array({b, "bold", unb, " plain"})},
       styled(TxtStyle::fc, "#0000ff", 0, 2)},
      {"a loaded line out of normal form typed far from what normalising moves",
       {Json::array({"head", unb, red, "reddish", unred, std::string(300, 'p')})},
       typed(200, "x")},
      {"Enter inside a bold run",
       {Json::array({"x", b, "bold", unb, "y"}), Json::array({"next"})},
       typed(3, "\n")},
      {"Backspace joining a styled line into a styled line",
       {Json::array({"x", b, "bold"}), Json::array({red, "red", unred, " tail"})},
       [](VxeDoc &d, qint64 s) { d.doReplace(5, 1, QString(), 6, s, {.bs = true}); }},
  };
  for (const WindowCase &c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = noteOf(c.lines);
    const Json start = stored(*doc);
    c.edit(*doc, doc->genUndoUid());
    const Json after = stored(*doc);
    ASSERT_NE(after, start);
    undoRedoTwice(*doc, start, start, after);
  }
}

// Random lines of every shape (long runs, markers alone and in groups at any place, inline
// items, surrogate pairs, lines out of normal form as loaded) and random edits on them, each
// its own step: every step undoes to the form before it, which is what the whole-line copy
// gave back, redoes to the form after it, twice over.
TEST(RestoreWindow, RandomEditsOnRandomLinesUndoExactly) {
  const char *kinds[] = {"fb", "fi", "fc", "bc"};
  const char *values[] = {"", "b", "#123456", "#654321"};
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    auto below = [&](int n) { return std::uniform_int_distribution<int>(0, std::max(n, 1) - 1)(rng); };
    Json c = Json::array();
    for (int n = 3 + below(10); n > 0; --n) {
      switch (below(5)) {
        case 0:
        case 1:
          c.push_back(std::string(size_t(1 + below(below(4) == 0 ? 400 : 8)), char('a' + below(26))));
          break;
        case 2:
          c.push_back("😀x");
          break;
        case 3:
          c.push_back(marker(kinds[below(4)], values[below(4)]));
          break;
        default:
          c.push_back(chk());
      }
    }
    auto doc = noteOf({c, Json::array({marker("fb", "b"), "next line"})});
    const Json start = stored(*doc);
    for (int i = 0; i < 12; ++i) {
      VxeLine *line = doc->lineByUid(2);
      if (!line) break;
      int len = line->length();
      int pos = line->docOffset() + below(len + 1);
      if (cnodeSplitsPair(line->content(), pos - line->docOffset())) continue;
      const Json before = stored(*doc);
      qint64 step = doc->genUndoUid();
      try {
        switch (below(6)) {
          case 0:
          case 1:
            doc->doReplace(pos, 0, below(4) ? QStringLiteral("k") : QStringLiteral("😀"), pos, step);
            break;
          case 2: {
            int off = pos - line->docOffset();
            int count = 1 + below(4);
            if (off + count > len || cnodeSplitsPair(line->content(), off + count)) continue;
            doc->doReplace(pos, count, QString(), pos, step);
            break;
          }
          case 3: {
            int off = pos - line->docOffset();
            int end = off + 1 + below(std::max(1, len - off));
            if (end > len || cnodeSplitsPair(line->content(), end)) continue;
            opStyleApply(line, off, end, TxtStyle::fromStr(kinds[below(4)]), values[1 + below(3)], pos, step);
            break;
          }
          case 4:
            doc->doReplace(pos, 0, QStringLiteral("\n"), pos, step);
            break;
          default:
            if (line->length() > 0) doc->doReplace(line->docOffset() + len, 1, QString(), pos, step);
        }
      } catch (const std::exception &) {
        continue;  // a step the model refuses changes nothing
      }
      const Json after = stored(*doc);
      if (after == before) continue;
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(i));
      doc->redoList.clear();
      for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(doc->actUndoCont(0));
        ASSERT_EQ(stored(*doc), before);
        ASSERT_TRUE(doc->actRedoCont(0));
        ASSERT_EQ(stored(*doc), after);
      }
    }
    EXPECT_EQ(peerReplayJson(start, doc->sent), stored(*doc)) << "seed " << seed;
  }
}

// The lines the Enter test splits: every list of up to four runs, markers and items,
// normalised, and the shorter ones also as stored (the split of every list of four as stored
// takes long), each form once.
std::vector<Json> shortLineForms() {
  const Json elements[] = {
      "ab", "c", "😀", marker("fb", "b"), marker("fb", ""), marker("fc", "#ff0000"), marker("fi", "i"), chk()};
  const int kinds = int(std::size(elements));
  std::set<std::string> seen;
  std::vector<Json> forms;
  for (int n = 1; n <= 4; ++n) {
    int total = 1;
    for (int i = 0; i < n; ++i) total *= kinds;
    for (int code = 0; code < total; ++code) {
      Json c = Json::array();
      for (int i = 0, k = code; i < n; ++i, k /= kinds) c.push_back(elements[k % kinds]);
      Content normal = contentFromJson(c);
      cnodeArrange(normal);
      for (const Json &form : {n < 4 ? c : Json::array(), contentToJson(normal)})
        if (seen.insert(form.dump()).second) forms.push_back(form);
    }
  }
  return forms;
}

// The forms are shared out over this many cases, so that CTest runs them side by side: one case
// of all of them ran for over a minute in the sanitizer build, most of it in the allocator.
constexpr int kEnterShares = 8;

// Enter puts only the positions around the split into its inverse where it can, read off the
// line: over the short lines above, a split at every place (inside a run, between markers, next
// to an item, at either end) undoes and redoes exactly, and a peer's replay ends equal. Each
// case takes every kEnterShares-th form.
class EveryEnterInAShortLine : public ::testing::TestWithParam<int> {};

TEST_P(EveryEnterInAShortLine, UndoesExactly) {
  static const std::vector<Json> forms = shortLineForms();
  int splits = 0;
  for (size_t f = size_t(GetParam()); f < forms.size(); f += kEnterShares) {
    const Json &form = forms[f];
    const Content content = contentFromJson(form);
    // Every split of a form starts from the same document.
    const Json start = stored(*noteOf({form, Json::array({"next"})}));
    for (int at = 0; at <= cnodeLength(content); ++at) {
      if (cnodeSplitsPair(content, at)) continue;
      SCOPED_TRACE(form.dump() + " split at " + std::to_string(at));
      auto doc = noteOf({form, Json::array({"next"})});
      // The split record Enter makes, as the editor's Enter at the line's start inserts a
      // line before it instead.
      VxeLine *line = doc->lineByUid(2);
      CharOp split = CharOp::sepLine(0, {}, line->charIdAt(at), line->uid);
      doc->charOpDo(OpFrom::local(), split, line->docOffset() + at, doc->genUndoUid());
      ASSERT_EQ(doc->lineByUid(2)->length(), at);
      const CharOp &join = *doc->undoList.back().op;
      ASSERT_EQ(join.type, CharOpType::upLine);
      // A line of one run needs no window at all.
      if (join.ext().restore) {
        EXPECT_LE(cnodeLength(*join.ext().restore), 4);
      }
      undoRedoTwice(*doc, start, start, stored(*doc));
      ++splits;
    }
  }
  EXPECT_GT(splits, 2'000 / kEnterShares);
}

INSTANTIATE_TEST_SUITE_P(RestoreWindow, EveryEnterInAShortLine, ::testing::Range(0, kEnterShares));

// A keystroke inside a run of a line stored out of normal form (here a colour opening after
// the bold closes, where the model's own edits put it first) changes that run alone: the rest
// of the line stays as stored, the undo entry needs no window, and undo and redo are exact.
TEST(RestoreWindow, AKeystrokeInsideARunOfALineOutOfNormalFormChangesThatRunAlone) {
  const Json b = marker("fb", "b"), unb = marker("fb", ""), red = marker("fc", "#ff0000"),
             unred = marker("fc", "");
  const Json line = Json::array({"ab", b, "cd", unb, red, "ef", unred, "gh"});
  ASSERT_FALSE(cnodeArranged(contentFromJson(line)));
  for (size_t run : {0u, 2u, 5u, 7u}) {
    SCOPED_TRACE("inside " + line[run].get<std::string>());
    auto doc = noteOf({line});
    const Json start = stored(*doc);
    int at = 1;
    for (size_t i = 0; i < run; ++i)
      if (line[i].is_string()) at += int(line[i].get<std::string>().size());
    const int pos = doc->lineByUid(2)->docOffset() + at;
    doc->doReplace(pos, 0, QStringLiteral("x"), pos, doc->genUndoUid());
    Json want = line;
    want[run] = want[run].get<std::string>().insert(1, "x");
    EXPECT_EQ(contentToJson(doc->lineByUid(2)->content()), want);
    EXPECT_FALSE(doc->undoList.back().op->ext().restore);
    undoRedoTwice(*doc, start, start, stored(*doc));
  }
}

// The undo entry of a keystroke holds a few positions of the line, whatever its length.
TEST(RestoreWindow, AKeystrokesEntryIsTheSameForAShortAndALongStyledLine) {
  auto entryOf = [](int side) {
    std::string run(size_t(side), 'p');
    auto doc = noteOf({Json::array({run, marker("fb", "b"), "bold", marker("fb", ""), run})});
    qint64 step = doc->genUndoUid();
    doc->doReplace(side / 2, 0, QStringLiteral("x"), side / 2, step);
    const CharOp &inv = *doc->undoList.back().op;
    const Content &r = *inv.ext().restore;
    return std::make_pair(cnodeLength(r), inv.heapBytes());
  };
  auto small = entryOf(50), large = entryOf(500'000);
  EXPECT_LE(small.first, 4);
  EXPECT_EQ(large, small);
}

// A split and a join carry a window of the line that keeps the text, however long (a join's
// inverse carries the joined line whole, as it must); undo still gives both back exactly.
TEST(RestoreWindow, ASplitAndAJoinOfALongStyledLineCarryAWindow) {
  const std::string run(200'000, 'p');
  auto doc =
      noteOf({Json::array({run, marker("fb", "b"), "bold", marker("fb", ""), run}), Json::array({"short"})});
  const Json start = stored(*doc);
  const int at = doc->lineByUid(2)->docOffset() + 100'000;
  doc->doReplace(at, 0, QStringLiteral("\n"), at, doc->genUndoUid());
  const CharOp &join = *doc->undoList.back().op;
  ASSERT_EQ(join.type, CharOpType::upLine);
  EXPECT_LE(cnodeLength(*join.ext().restore), 4);
  const Json split = stored(*doc);
  const int lineBreak = doc->lineByUid(3)->docOffset() - 1;
  doc->doReplace(lineBreak, 1, QString(), lineBreak + 1, doc->genUndoUid(), {.bs = true});
  const CharOp &sep = *doc->undoList.back().op;
  ASSERT_EQ(sep.type, CharOpType::sepLine);
  EXPECT_LE(cnodeLength(*sep.ext().restore), 4);
  EXPECT_EQ(cnodeLength(*sep.ext().restoreNew), 5);
  const Json joined = stored(*doc);
  undoRedoTwice(*doc, start, split, joined);
  ASSERT_TRUE(doc->actUndoCont(0));
  ASSERT_TRUE(doc->actUndoCont(0));
  EXPECT_EQ(stored(*doc), start);
}

// Undoing Enter inside a run of a long styled line keeps no copy of the new line for the redo:
// splitting the line undo gave back at the same place again gives both halves back exactly.
TEST(RestoreWindow, UndoingEnterKeepsNoCopyOfTheNewLineForItsRedo) {
  const std::string run(200'000, 'p');
  auto doc = noteOf({Json::array({run, marker("fb", "b"), "bold", marker("fb", ""), run})});
  const Json start = stored(*doc);
  const int at = doc->lineByUid(2)->docOffset() + 300'000;
  doc->doReplace(at, 0, QStringLiteral("\n"), at, doc->genUndoUid());
  const Json split = stored(*doc);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(doc->actUndoCont(0));
    ASSERT_EQ(stored(*doc), start);
    const CharOp &redo = *doc->redoList.back().op;
    ASSERT_EQ(redo.type, CharOpType::sepLine);
    EXPECT_FALSE(redo.ext().restoreNew);
    EXPECT_LT(redo.heapBytes(), 1'000u);
    ASSERT_TRUE(doc->actRedoCont(0));
    ASSERT_EQ(stored(*doc), split);
  }
  EXPECT_EQ(peerReplayJson(start, doc->sent), split);
}

// A peer's change in the window between the edit and its undo: the undo takes back the local
// character and keeps the peer's, and the line stays in normal form.
TEST(RestoreWindow, APeersChangeInTheWindowKeepsItsText) {
  auto doc = noteOf({Json::array({"ab", marker("fb", "b"), "cd", marker("fb", ""), "ef"})});
  VxeLine *line = doc->lineByUid(2);
  doc->doReplace(line->docOffset() + 3, 0, QStringLiteral("x"), 0, doc->genUndoUid());
  ASSERT_EQ(line->text(), "abcxdef");
  CharOp peer = CharOp::add(0, line->uid, line->ids()[3], Content{CNode("P")}, std::nullopt, true);
  doc->charOpDo(OpFrom::peer(7), peer, 0, {});
  ASSERT_TRUE(doc->actUndoCont(0));
  EXPECT_EQ(line->text(), "abcPdef");
  EXPECT_EQ(contentToJson(line->content()),
            Json::array({"ab", marker("fb", "b"), "cPd", marker("fb", ""), "ef"}));
}

TEST(RestoreWindow, ASpliceRefusesAWindowThatDoesNotFit) {
  const Content line{CNode("abc"), CNode(marker("fb", "b")), CNode("def")};
  struct Row {
    const char *name;
    int from;
    Content items;
    bool joinLeft, joinRight, fits;
    Content want;
  };
  const Row rows[] = {
      {"the same stretch changes nothing", 1, Content{CNode("bc"), CNode(marker("fb", "b")), CNode("d")},
       true, true, true, line},
      {"a marker taken out", 1, Content{CNode("bcd")}, true, true, true, Content{CNode("abcdef")}},
      {"other characters", 1, Content{CNode("bX"), CNode(marker("fb", "b")), CNode("d")}, true, true, false,
       line},
      {"a join where no run crosses", 3, Content{CNode(marker("fb", "b")), CNode("d")}, true, true, false,
       line},
      {"no join where a run crosses", 1, Content{CNode("bc"), CNode(marker("fb", "b")), CNode("d")}, false,
       true, false, line},
      {"past the end", 5, Content{CNode("fg")}, true, false, false, line},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Content c = line;
    EXPECT_EQ(cnodeSplice(c, r.from, r.items, r.joinLeft, r.joinRight), r.fits);
    EXPECT_TRUE(std::equal(c.begin(), c.end(), r.want.begin(), r.want.end()));
  }
}

}  // namespace
