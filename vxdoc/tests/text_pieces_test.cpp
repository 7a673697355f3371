// Long text runs held in parts: every edit and reading gives what the same edit of one string
// gives, copies stay apart, and the stored form is the one string.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "vxdoc/core/content.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/records/char_op.h"

namespace {

// A long run of varied characters, a surrogate pair every 97 code units.
QString longText(int n, char16_t base = u'a') {
  QString s;
  s.reserve(n);
  while (s.size() < n) {
    if (s.size() % 97 == 96 && s.size() + 2 <= n)
      s += QString::fromUtf16(u"\U0001F600");
    else
      s += QChar(char16_t(base + s.size() % 23));
  }
  return s;
}

// A long run already held in parts (its first edit cuts it).
CNode piecedRun(const QString &text) {
  CNode run(text);
  run.textInsert(0, u"x");
  run.textRemove(0, 1);
  return run;
}

// Every way of reading the run gives `want`.
void expectText(const CNode &run, const QString &want) {
  ASSERT_EQ(run.width(), want.size());
  EXPECT_EQ(run.text(), want);
  QString joined;
  run.textParts(0, run.width(), [&](QStringView v) { joined += v; });
  EXPECT_EQ(joined, want);
  for (int at : {0, 1, int(want.size()) / 3, int(want.size()) - 1})
    if (at >= 0 && at < want.size()) {
      EXPECT_EQ(run.charAt(at), want[at]) << at;
    }
  EXPECT_EQ(run.textMid(int(want.size()) / 2, 5000), want.mid(want.size() / 2, 5000));
  EXPECT_TRUE(run.sameText(CNode(want)));
}

TEST(TextPieces, EditsGiveWhatTheSameEditsOfOneStringGive) {
  std::mt19937 rng(11);
  QString model = longText(20000);
  CNode run(model);
  auto any = [&](int below) { return std::uniform_int_distribution<int>(0, below)(rng); };
  for (int step = 0; step < 1500; ++step) {
    int kind = any(9), at = any(int(model.size()));
    if (kind < 5) {
      QString s = kind == 0 ? longText(3000 + any(3000), u'A') : QString(QChar(char16_t(u'0' + step % 10)));
      run.textInsert(at, s);
      model.insert(at, s);
    } else if (kind < 8) {
      int n = std::min(kind == 5 ? 5000 : 3, int(model.size()) - at);
      run.textRemove(at, n);
      model.remove(at, n);
    } else {
      // A long run's text inserted as a run: its parts go in as they are.
      CNode other = piecedRun(longText(9000, u'K'));
      run.textInsertRun(at, other);
      model.insert(at, other.text());
    }
    ASSERT_EQ(run.width(), model.size()) << step;
    if (step % 150 == 0) expectText(run, model);
  }
  expectText(run, model);
  EXPECT_TRUE(run.isPieced());
  // Shrunk, it is one string again.
  run.textRemove(0, run.width() - 100);
  model.remove(0, model.size() - 100);
  EXPECT_FALSE(run.isPieced());
  expectText(run, model);
}

// Text typed into a part not edited before stands beside the part's view of the run; every
// later edit of that part, inside the typed text or around it, reads as the same edit of one
// string, and so do the cuts, copies and joins of a run that holds such parts.
TEST(TextPieces, TypingBesideAViewReadsAsOneString) {
  const QString text = longText(20000);
  struct Edit {
    int at;
    int removed;  // inserts "xy" when 0
  };
  // Each case types at 1000 first, then makes these edits.
  const std::vector<std::vector<Edit>> cases = {
      {{1002, 0}, {1000, 0}, {1003, 0}},  // at the typed text's end, its start, inside it
      {{1001, 1}, {1000, 1}},             // removed from inside the typed text, then all of it
      {{1000, 2}, {1000, 0}, {400, 0}},   // emptied, typed again, then elsewhere in the part
      {{999, 3}},                         // removed across the typed text's start
      {{1001, 4}},                        // across its end
      {{1002, 0}, {1001, 2}},             // from the middle of the typed text
      {{1002, 0}, {1000, 1}, {1000, 0}},  // from its start, then typed there again
      {{700, 0}},                         // typed elsewhere in the same part
      {{3000, 0}, {1000, 2500}},          // in another part; removed across parts
      {{5000, 0}, {1000, 0}, {9000, 0}},  // parts apart, each typed into beside its view
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    CNode run = piecedRun(text);
    QString model = text;
    auto apply = [&](const Edit &e) {
      if (e.removed == 0) {
        run.textInsert(e.at, u"xy");
        model.insert(e.at, u"xy");
      } else {
        run.textRemove(e.at, e.removed);
        model.remove(e.at, e.removed);
      }
    };
    apply({1000, 0});
    for (const Edit &e : cases[c]) apply(e);
    expectText(run, model);
    // A copy edited apart, and the run cut where the typed text stands and joined again.
    CNode copy = run;
    copy.textInsert(1001, u"z");
    expectText(run, model);
    expectText(copy, model.left(1001) + 'z' + model.mid(1001));
    CNode rest = run.textTakeFrom(1001);
    expectText(run, model.left(1001));
    expectText(rest, model.mid(1001));
    rest.textInsertRun(5, run);
    expectText(rest, model.mid(1001, 5) + model.left(1001) + model.mid(1006));
  }
  // Typing by turns at two places in parts apart: each keeps its typed text whole while the
  // other's is written after it, and the text no part holds any more is let go.
  {
    CNode run = piecedRun(text);
    QString model = text;
    for (int i = 0; i < 1500; ++i) {
      for (int at : {1000 + i, 6000 + 2 * i}) {
        run.textInsert(at, u"ab");
        model.insert(at, u"ab");
      }
      if (i % 5 == 4) {
        run.textRemove(6000 + i, 1);
        model.remove(6000 + i, 1);
      }
    }
    expectText(run, model);
    EXPECT_EQ(run.textMid(900, 9000), model.mid(900, 9000));
  }
  // Typing on at one place until the part outgrows its size cuts it, with the view's text.
  CNode run = piecedRun(text);
  QString model = text;
  for (int i = 0; i < 5000; ++i) {
    run.textInsert(1000 + i, u"t");
    model.insert(1000 + i, u't');
  }
  expectText(run, model);
  EXPECT_EQ(run.textMid(900, 6000), model.mid(900, 6000));
}

TEST(TextPieces, TakingTheEndSplitsARunWhereverItFalls) {
  const QString text = longText(30000);
  for (int at : {0, 1, 1024, 1025, 4000, 15000, 29990, 30000}) {
    CNode run = piecedRun(text);
    CNode rest = run.textTakeFrom(at);
    expectText(run, text.left(at));
    expectText(rest, text.mid(at));
    rest.textAppend(run);
    expectText(rest, text.mid(at) + text.left(at));
  }
}

TEST(TextPieces, CopiesShareUntilOneIsEdited) {
  const QString text = longText(12000);
  CNode a = piecedRun(text);
  CNode b = a;
  EXPECT_EQ(a.identity(), b.identity());
  EXPECT_EQ(b.text(), text);  // the whole text, made once for both
  b.textInsert(6000, u"new");
  expectText(a, text);
  expectText(b, text.left(6000) + "new" + text.mid(6000));
  EXPECT_FALSE(a == b);
  b.textRemove(6000, 3);
  EXPECT_TRUE(a == b);

  // Assignment and moves across the three kinds an element holds.
  CNode map(Json{{"ty", "fb"}, {"v", "b"}});
  CNode c(QStringLiteral("short"));
  c = a;
  expectText(c, text);
  c = map;
  EXPECT_TRUE(c.isMap());
  c = std::move(b);
  expectText(c, text);
  EXPECT_EQ(b.width(), 0);
  a = CNode(QStringLiteral("plain"));
  EXPECT_EQ(a.text(), QStringLiteral("plain"));
  expectText(c, text);
  // A run edited as a string is one string again and reads the same.
  c.text().append(u'!');
  EXPECT_FALSE(c.isPieced());
  EXPECT_EQ(c.text(), text + '!');
}

// The list functions give the same list from a run held in parts as from the one string.
TEST(TextPieces, ListFunctionsTreatARunInPartsAsOneString) {
  const QString left = longText(10000), right = longText(10000, u'M');
  const Json stored = Json::array({left.toStdString(), Json{{"ty", "fb"}, {"v", "b"}}, "bold",
                                   Json{{"ty", "fb"}, {"v", ""}}, right.toStdString()});
  auto both = [&](const std::function<void(Content &)> &edit) {
    Content plain = contentFromJson(stored), pieced = contentFromJson(stored);
    pieced[0] = piecedRun(left);
    pieced[4] = piecedRun(right);
    ASSERT_TRUE(pieced[0].isPieced());
    EXPECT_EQ(contentToJson(pieced), stored);
    edit(plain);
    edit(pieced);
    EXPECT_EQ(contentToJson(pieced), contentToJson(plain));
    EXPECT_EQ(cnodeArranged(pieced), cnodeArranged(plain));
    EXPECT_TRUE(cnodeSameChars(pieced, plain));
    EXPECT_EQ(pieced, plain);
  };
  both([](Content &c) { cnodeInsertArranging(c, 5000, Content{CNode("typed")}); });
  both([](Content &c) { cnodeInsert(c, 5000, Content{CNode("apart")}); });
  both([](Content &c) { cnodeStyleInsert(c, 7000, "fi", "i", false); });
  both([](Content &c) { c = cnodeCut(c, 3000, 12000); });
  both([](Content &c) {
    c.erase(c.begin() + 1, c.begin() + 4);  // two runs side by side, joined by normalising
    cnodeArrange(c);
  });
  // A window of positions put back across a run's end, and inside one run.
  both([&](Content &c) {
    Content window{CNode(left.mid(9990)), CNode(Json{{"ty", "fi"}, {"v", "i"}}), CNode("bo")};
    EXPECT_TRUE(cnodeSplice(c, 9990, window, true, true));
  });
  both([&](Content &c) { EXPECT_TRUE(cnodeSplice(c, 100, Content{CNode(left.mid(100, 50))}, true, true)); });
}

// Typing, undo and redo in a long paragraph leave its run in parts, and every step gives the
// line the text and stored form the same steps give one string.
TEST(TextPieces, TypingUndoAndRedoKeepALongRunInParts) {
  const std::string text = longText(50000).toStdString();
  for (bool styled : {false, true}) {
    Json c =
        styled
            ? Json::array({text, Json{{"ty", "fb"}, {"v", "b"}}, "bold", Json{{"ty", "fb"}, {"v", ""}}, text})
            : Json::array({text});
    VxeDoc doc;
    doc.initRoot(
        {{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", {{{"u", 2}, {"a", {{"p", 1}}}, {"c", c}}}}});
    VxeLine *line = doc.root()->first();
    const Json before = contentToJson(line->content());
    QString model = line->text();
    std::mt19937 rng(3);
    for (int i = 0; i < 60; ++i) {
      int pos = std::uniform_int_distribution<int>(0, line->length())(rng);
      if (pos > 0 && line->text()[pos - 1].isHighSurrogate()) ++pos;  // a pair stays whole
      qint64 cid = pos < int(line->ids().size()) ? line->ids()[pos] : -1;
      CharOp op = CharOp::add(0, line->uid, cid, Content{CNode(QStringLiteral("a"))}, std::nullopt, true);
      doc.charOpDo(OpFrom::local(), op, pos, doc.genUndoUid());
      model.insert(pos, u'a');
    }
    EXPECT_TRUE(line->content()[0].isPieced()) << styled;
    const Json typed = contentToJson(line->content());
    EXPECT_EQ(line->text(), model);
    while (doc.actUndoCont(0)) {
    }
    EXPECT_EQ(contentToJson(line->content()), before) << styled;
    while (doc.actRedoCont(0)) {
    }
    EXPECT_EQ(contentToJson(line->content()), typed) << styled;
    EXPECT_TRUE(line->content()[0].isPieced()) << styled;
  }
}

}  // namespace
