// Loading notes stored in the older forms: each file of tests/legacy holds a stored note ("note";
// a {"lines": [...]} note is the flat form) and the stored form it must have after the load
// ("expect", without the change stamps "m"). Also the flat form's own cases, the end line, the
// uid counter and the failures of the repair.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <set>

#include "cobase/cl.h"
#include "testing/test_log.h"
#include "testing/test_paths.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/block_migrate.h"
#include "vxdoc/stored/json_depth.h"
#include "vxdoc/stored/lines2root.h"
#include "vxdoc/stored/read_error.h"
#include "vxdoc/tests/op_test_util.h"

namespace {

// The stored form without the change stamps, which the repair sets to the time of the load.
Json unstamped(Json j) {
  std::function<void(Json &)> strip = [&](Json &m) {
    if (!m.is_object()) return;
    if (m.contains("a")) m["a"].erase("m");
    for (const char *list : {"l", "widgets", "cmts"})
      if (m.contains(list))
        for (Json &c : m[list]) strip(c);
    if (m.contains("desc")) strip(m["desc"]);
  };
  strip(j);
  return j;
}

Json loaded(const Json &note) {
  VxeDoc doc;
  doc.initRoot(note.contains("lines") ? lines2root(note["lines"]) : note);
  EXPECT_EQ(doc.derivedCheck(), QString());
  return unstamped(doc.jsonGetRoot());
}

TEST(LoadRepair, EveryOlderFormLoadsAsExpected) {
  QDir dir(vxTestPath("VXDOC_LEGACY_DIR"));
  QStringList files = dir.entryList({"*.json"}, QDir::Files);
  ASSERT_GE(files.size(), 8);
  for (const QString &name : files) {
    SCOPED_TRACE(name.toStdString());
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    Json fixture = Json::parse(bytes.begin(), bytes.end());
    Json got = loaded(fixture["note"]);
    // Parsed again so that the key order inside maps does not count.
    EXPECT_EQ(nlohmann::json::parse(got.dump()), nlohmann::json::parse(fixture["expect"].dump()))
        << got.dump();
    // What the repair wrote loads back unchanged.
    EXPECT_EQ(loaded(got), got);
  }
}

// ---- the flat form

// The tree of a converted list: uid, "+" for a paragraph, children in brackets.
std::string shape(const Json &m) {
  std::string s = std::to_string(m.value("u", Json(0)).get<qint64>());
  if (m.contains("a") && m["a"].value("p", 0) == 1) s += "+";
  if (m.contains("l")) {
    s += "[";
    for (size_t i = 0; i < m["l"].size(); ++i) s += (i ? " " : "") + shape(m["l"][i]);
    s += "]";
  }
  return s;
}

Json flat(std::initializer_list<const char *> indents) {
  Json lines = Json::array({Json{{"u", 1}, {"a", Json::object()}, {"c", Json::array({""})}}});
  qint64 uid = 2;
  for (const char *i : indents) {
    Json a = Json::parse(i);
    lines.push_back(Json{{"u", uid++}, {"a", a}, {"c", Json::array({"x"})}});
  }
  return lines;
}

TEST(Lines2Root, IndentsBecomeTheTree) {
  struct Case {
    const char *name;
    Json lines;
    std::string tree;
  } cases[] = {
      {"0 1 1 0", flat({R"({"i": 0})", R"({"i": 1})", R"({"i": 1})", R"({"i": 0})"}), "1+[2+[3+ 4+] 5+]"},
      {"a line without an indent belongs to the paragraph above", flat({R"({"i": 0})", "{}"}), "1+[2+[3]]"},
      {"a jump to 3 goes to the root", flat({R"({"i": 0})", R"({"i": 3})"}), "1+[2+ 3+]"},
      {"-1 is no indent", flat({R"({"i": 0})", R"({"i": -1})"}), "1+[2+[3]]"},
      {"c 1 sits at its level", flat({R"({"i": 0})", R"({"i": 1, "c": 1})", R"({"i": 1})"}), "1+[2+[3 4+]]"},
      {"back two levels", flat({R"({"i": 0})", R"({"i": 1})", R"({"i": 2})", R"({"i": 0})"}),
       "1+[2+[3+[4+]] 5+]"},
      {"the first item after the root starts at 0", flat({R"({"i": 5})", R"({"i": 1})"}), "1+[2+[3+]]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Json root = lines2root(c.lines);
    EXPECT_EQ(shape(root), c.tree) << root.dump();
    VxeDoc doc;
    EXPECT_NO_THROW(doc.initRoot(root));
    EXPECT_TRUE(doc.rootSubDoc()->check1());
  }
}

TEST(Lines2Root, EmptyListAndOlderKeys) {
  EXPECT_EQ(lines2root(Json::array()), Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""]})"));
  Json root = lines2root(Json::parse(R"([{"attr": {"i": 0}}])"));
  EXPECT_EQ(root, Json::parse(R"({"attr": {"i": 0}, "a": {"p": 1}, "c": [], "u": 1})"));
  Json two = lines2root(Json::parse(R"([{"uid": 7}, {"uid": 8, "content": ["t"], "attr": {"i": 0}}])"));
  EXPECT_EQ(two["u"], 7);
  EXPECT_EQ(two["l"][0]["u"], 8);
  EXPECT_EQ(two["l"][0]["c"], Json::parse(R"(["t"])"));
  EXPECT_FALSE(two["l"][0]["a"].contains("pp"));
  EXPECT_THROW(lines2root(Json::parse(R"({"u": 1})")), DocReadError);
  try {
    lines2root(Json::parse(R"([{"u": 1}, 3])"));
    FAIL();
  } catch (const DocReadError &e) {
    EXPECT_STREQ(e.what(), "lines[1]: not a line map");
  }
}

// ---- the end line and the uid counter

TEST(LoadRepair, TheEndLineIsAddedOnceAndKept) {
  VxeDoc doc;
  doc.initRoot(
      Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["only"]}]})"));
  ASSERT_EQ(doc.root()->childrenCount(), 2);
  EXPECT_EQ(doc.rootSubDoc()->endLineGet(), doc.root()->last());
  EXPECT_EQ(doc.toPlainText(), "only");
  Json saved = doc.jsonGetRoot();
  VxeDoc again;
  again.initRoot(saved);
  EXPECT_EQ(again.root()->childrenCount(), 2);
  // An empty last line that is not the only one is taken for the end line.
  VxeDoc empty;
  empty.initRoot(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 2, "a": {"p": 1}, "c": ["a"]}, {"u": 3, "a": {}, "c": []}]})"));
  EXPECT_EQ(empty.root()->childrenCount(), 2);
  EXPECT_EQ(empty.rootSubDoc()->endLine->uid, 3);
  // Nothing to end: no line is added.
  VxeDoc none;
  none.initRoot(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""]})"));
  EXPECT_EQ(none.root()->childrenCount(), 0);
  EXPECT_EQ(none.rootSubDoc()->endLineGet(), nullptr);
}

TEST(LoadRepair, EndLineRemoveTakesOnlyAnEmptyLastLine) {
  ReplayDiffCatcher raw;
  VxeDoc doc;
  doc.initRoot(
      Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["a"]}]})"));
  doc.rootSubDoc()->endLineRemove();
  EXPECT_EQ(doc.root()->childrenCount(), 1);
  doc.rootSubDoc()->endLineRemove();
  EXPECT_EQ(doc.root()->childrenCount(), 1);
  EXPECT_EQ(doc.rootSubDoc()->endLineCorrect()->parent(), doc.root());
  EXPECT_EQ(doc.rootSubDoc()->endLineCorrect(), nullptr);
  EXPECT_EQ(doc.root()->childrenCount(), 2);
}

TEST(LoadRepair, TheUidCounterReachesTheDeepestUid) {
  VxeDoc doc;
  doc.initRoot(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 2, "a": {"p": 1}, "c": ["a"], "l": [{"u": 3, "a": {"p": 1}, "c": ["b"], "l": [
        {"u": 40, "a": {"p": 1}, "c": ["deep"]}]}]},
      {"u": 5, "a": {"p": 1}, "c": [""]}]})"));
  EXPECT_EQ(doc.rootSubDoc()->uidCnt, 40);
  EXPECT_EQ(doc.rootSubDoc()->genUid(), 41);
}

TEST(LoadRepair, QuestionsAnswerIsAParagraphAndFormulasAreExpressions) {
  VxeDoc doc;
  doc.initRoot(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 2, "a": {"p": 1, "qna": true}, "c": ["q"], "l": [{"u": 3, "a": {}, "c": ["a"]}]},
      {"u": 4, "a": {"p": 1}, "c": ["1+1", {"ty": "formula", "v": "x"}, "2", {"ty": "formula", "v": ""}]},
      {"u": 5, "a": {"p": 1}, "c": [""]}]})"));
  EXPECT_TRUE(doc.lineByUid(3)->isPara());
  Json c = doc.lineByUid(4)->jsonGet()["c"];
  EXPECT_EQ(c[1]["ty"], "expression");
  EXPECT_EQ(c[3]["ty"], "expression");
}

// The stored-note reader hands the repairs what it met on its way (the highest uid, older
// "formula" markers) instead of their walking the note again: each case gives what the tree
// reader gives, wherever in the note the line stands.
TEST(LoadRepair, TheStoredReaderFindsTheHighestUidAndTheFormulasWhereverTheyStand) {
  struct Case {
    const char *name;
    const char *lines;  // the root's children
    qint64 highest;
    qint64 formulaLine;  // 0: none
  } cases[] = {
      {"a deep child", R"({"u": 2, "c": ["a"], "l": [{"u": 3, "c": ["b"], "l": [{"u": 40, "c": ["deep"]}]}]},
          {"u": 5, "c": [""]})",
       40, 0},
      {"a comment line",
       R"({"u": 2, "c": ["host"], "cmts": [{"u": 70, "c": ["note"]}]}, {"u": 3, "c": [""]})", 70, 0},
      {"a floating object", R"({"u": 2, "c": ["host"], "widgets": [{"u": 80, "c": ["w"]}]})", 80, 0},
      {"a description line",
       R"({"u": 2, "c": ["host"], "l": [{"u": 3, "c": ["kid"]}], "desc": {"u": 90, "c": ["d"]}})", 90, 0},
      {"a formula in a deep child",
       R"({"u": 2, "c": ["a"], "l": [{"u": 3, "c": ["1+", {"ty": "formula", "v": "x"}, "2"]}]})", 3, 3},
      {"a formula after a shared marker",
       R"({"u": 2, "c": [{"ty": "fb", "v": "b"}, "x"]}, {"u": 3, "c": [{"ty": "fb", "v": "b"}, "y", {"ty": "formula", "v": ""}]})",
       3, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string note = std::string(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [)") + c.lines + "]}";
    VxeDoc stored, tree;
    stored.loadStored(note, false);
    tree.initRoot(Json::parse(note), false);
    for (VxeDoc *doc : {&stored, &tree}) {
      EXPECT_EQ(doc->rootSubDoc()->uidCnt, c.highest);
      if (c.formulaLine) {
        std::string content = doc->lineByUid(c.formulaLine)->jsonGet()["c"].dump();
        EXPECT_EQ(content.find("formula"), std::string::npos) << content;
        EXPECT_NE(content.find("expression"), std::string::npos) << content;
      }
    }
    EXPECT_EQ(unstamped(stored.jsonGetRoot(true)), unstamped(tree.jsonGetRoot(true)));
    EXPECT_EQ(stored.rootSubDoc()->genUid(), c.highest + 1);
  }
}

// The heading, comment and tag lists of a loaded note, in visiting order, are those a rebuild
// from its tree makes, whether the load's repairs changed the tree or not.
TEST(LoadRepair, TheListsOfALoadedNoteAreThoseOfItsTree) {
  struct Case {
    const char *name;
    const char *lines;  // the root's children
    std::vector<qint64> toc, comments, tags;
  } cases[] = {
      {"nested",
       R"({"u": 2, "a": {"toc": 1}, "c": ["h"], "l": [{"u": 3, "a": {"cls": ["x"]}, "c": ["t"],
          "cmts": [{"u": 9, "c": ["note"]}]}, {"u": 4, "a": {"toc": 2}, "c": ["h2"]}]},
          {"u": 5, "a": {"cls": ["y"], "toc": 1}, "c": ["both"]})",
       {2, 4, 5},
       {3},
       {3, 5}},
      {"a description line under a line without children",
       R"({"u": 2, "c": ["host"], "desc": {"u": 3, "a": {"toc": 1}, "c": ["d"]}}, {"u": 4, "a": {"toc": 1}, "c": ["h"]})",
       {3, 4},
       {},
       {}},
      {"a description line under a line with children",
       R"({"u": 2, "c": ["host"], "l": [{"u": 5, "a": {"toc": 1}, "c": ["kid"]}], "desc": {"u": 3, "a": {"toc": 1}, "c": ["d"]}},
          {"u": 4, "a": {"toc": 1}, "c": ["h"]})",
       {5, 3, 4},
       {},
       {}},
      {"an older box, whose text the repair moves into a new line, before a tagged line",
       R"({"u": 2, "a": {"box": 1, "toc": 1}, "c": ["boxed"]}, {"u": 4, "a": {"cls": ["z"]}, "c": ["h"]})",
       {2},
       {},
       {4}},
  };
  auto uids = [](const std::vector<VxeLine *> &lines) {
    std::vector<qint64> out;
    for (const VxeLine *l : lines) out.push_back(l->uid);
    return out;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VxeDoc doc;
    doc.loadStored(std::string(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [)") + c.lines + "]}", false);
    VxeSubDoc *sd = doc.rootSubDoc();
    std::vector<qint64> toc = uids(sd->tocLines), comments = uids(sd->commentLines),
                        tags = uids(sd->clsLines);
    EXPECT_EQ(sd->listsCheck(), "");
    EXPECT_EQ(toc, c.toc);
    EXPECT_EQ(comments, c.comments);
    EXPECT_EQ(tags, c.tags);
  }
}

TEST(LoadRepair, CheckOneFindsAPlainLineWithChildren) {
  VxeDoc doc;
  doc.initRoot(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 2, "a": {"p": 1}, "c": ["a"], "l": [{"u": 3, "a": {}, "c": ["b"], "l": [{"u": 4, "c": ["c"]}]}]}]})"));
  EXPECT_FALSE(doc.rootSubDoc()->check1());
}

// ---- repeated ids

// Lines sharing a uid were found in each other's place (typing into the second edited the
// first), and characters sharing an id refused a delete over them. The load gives the later ones
// fresh ids, the first keeping its own, and says so on the log.
TEST(LoadRepair, RepeatedUidsAndCharacterIdsAreRenumbered) {
  struct Case {
    const char *name;
    const char *lines;  // the root's children
    qint64 keeper;      // the line that keeps its uid and ids
    const char *text;   // its text
    std::vector<qint64> ids;
    const char *log;  // what the log says; null: nothing
  } cases[] = {
      {"two lines",
       R"({"u": 2, "c": ["first"], "ids": [5, 6, 7, 8, 9]}, {"u": 2, "c": ["second"]})",
       2,
       "first",
       {5, 6, 7, 8, 9},
       "load: 1 lines repeated a uid and got fresh ones (the first: 2 -> 3)"},
      {"a line and the root",
       R"({"u": 1, "c": ["x"]}, {"u": 3, "c": ["y"], "ids": [40]})",
       3,
       "y",
       {40},
       "load: 1 lines repeated a uid and got fresh ones (the first: 1 -> 4)"},
      {"a line and a later comment line",
       R"({"u": 3, "c": ["line"], "ids": [20, 21, 22, 23]}, {"u": 2, "c": ["host"], "cmts": [{"u": 3, "c": ["note"]}]})",
       3,
       "line",
       {20, 21, 22, 23},
       "load: 1 lines repeated a uid"},
      {"a floating object and a description line",
       R"({"u": 2, "c": ["host"], "desc": {"u": 4, "c": ["d"], "ids": [30]}, "widgets": [{"u": 4, "c": ["w"]}]})",
       4,
       "d",
       {30},
       "load: 1 lines repeated a uid"},
      {"character ids of two lines",
       R"({"u": 2, "c": ["ab"], "ids": [5, 6]}, {"u": 3, "c": ["cd"], "ids": [6, 7]})",
       2,
       "ab",
       {5, 6},
       "load: 1 character ids were repeated and got fresh ones"},
      {"character ids within a line",
       R"({"u": 2, "c": ["abc"], "ids": [5, 6, 5]})",
       2,
       "abc",
       {5, 6, 7},
       "load: 1 character ids were repeated"},
      {"ids inside a longer run",
       R"({"u": 2, "c": ["abcdef"], "ids": [10, 11, 12, 13, 14, 15]},
          {"u": 3, "c": ["xyz"], "ids": [12, 13, 30]})",
       2,
       "abcdef",
       {10, 11, 12, 13, 14, 15},
       "load: 2 character ids were repeated"},
      // Fresh ids are drawn once every stored id is read: a comment line, saved without ids,
      // used to draw ids that a later line holds.
      {"fresh ids and the stored ids of a later line",
       R"({"u": 2, "c": ["host"], "ids": [2, 3, 4, 5], "cmts": [{"u": 5, "c": ["note"]}]},
          {"u": 3, "c": ["later"], "ids": [6, 7, 8, 9, 10]})",
       3,
       "later",
       {6, 7, 8, 9, 10},
       nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string note = std::string(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [)") + c.lines + "]}";
    CaptureCl cl;
    VxeDoc doc;
    doc.loadStored(note, false);
    if (c.log)
      EXPECT_TRUE(cl.console.contains(c.log)) << cl.console.toStdString();
    else
      EXPECT_FALSE(cl.console.contains("load:")) << cl.console.toStdString();
    EXPECT_EQ(doc.lineByUid(c.keeper)->text(), c.text);
    EXPECT_EQ(doc.lineByUid(c.keeper)->ids(), c.ids);
    // Every line a record may address is found by its own uid, and no id names two characters.
    std::set<qint64> uids, ids;
    size_t positions = 0;
    VxeLine::subtreeEach(doc.root(), [&](VxeLine *l) {
      EXPECT_TRUE(uids.insert(l->uid).second) << "uid " << l->uid;
      EXPECT_EQ(doc.lineByUid(l->uid), l) << "uid " << l->uid;
      EXPECT_LE(l->uid, doc.rootSubDoc()->uidCnt);
      for (qint64 id : l->ids().toVector()) ids.insert(id);
      positions += l->ids().size();
      return true;
    });
    EXPECT_EQ(ids.size(), positions);
    EXPECT_EQ(doc.derivedCheck(), QString());
    // A delete over all of it goes through, and its undo restores the note.
    Json before = doc.jsonGetRoot(true);
    doc.rangeDelete(0, doc.totalLength(), 0, doc.genUndoUid());
    EXPECT_EQ(doc.toPlainText(), "");
    doc.actUndoCont(0);
    EXPECT_EQ(unstamped(doc.jsonGetRoot(true)), unstamped(before));
  }
}

// ---- failures

TEST(LoadRepair, AFailingRepairNamesTheLineAndKeepsTheNote) {
  VxeDoc doc;
  doc.initRoot(
      Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["kept"]}]})"));
  Json before = doc.jsonGetRoot(true);
  try {
    doc.initRoot(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
        {"u": 2, "a": {"p": 1}, "c": ["a"]},
        {"u": 3, "a": {"p": 1}, "c": ["b"], "l": [{"u": 4, "a": {"list": 3}, "c": ["c"]}]}]})"));
    FAIL() << "the load went through";
  } catch (const DocReadError &e) {
    EXPECT_STREQ(e.what(), "l[1].l[0]: attribute \"list\" is not a map");
  }
  EXPECT_EQ(doc.jsonGetRoot(true), before);
}

TEST(LoadRepair, ATagListThatIsNoListIsDroppedAndTheLineKept) {
  VxeDoc doc;
  doc.initRoot(Json::parse(R"({"u": 1, "c": [""], "l": [
      {"u": 2, "a": {"cls": "not a list", "p": 1}, "c": ["kept"]},
      {"u": 3, "a": {"cls": ["t1"]}, "c": ["tagged"]}]})"));
  const VxeLine *l = doc.lineByUid(2);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->attrFind("cls"), nullptr);
  EXPECT_EQ(l->attrGetStrList(), std::nullopt);
  EXPECT_EQ(l->text(), "kept");
  EXPECT_EQ(doc.lineByUid(3)->attrGetStrList(), QStringList{"t1"});
}

class ReportingDoc : public VxeDoc {
 public:
  std::vector<std::string> reports;
  void exceptionReport(const std::exception &e, const QString &stack) override {
    reports.push_back(stack.toStdString() + ": " + e.what());
  }
};

TEST(LoadRepair, ABlockThatCannotBeConvertedStaysStoredAndTheRestLoads) {
  ReportingDoc doc;
  // The note has used up its line uids, so the columns cannot get the row they need; the table,
  // with its caption, needs no new line and converts.
  Json bad = Json::parse(R"({"u": 2, "a": {"p": 1, "blk": "ms"}, "c": [""], "l": [
      {"u": 3, "a": {"p": 1, "doc": "num"}, "c": ["col"], "l": [{"u": 4, "a": {"p": 1}, "c": ["inside"]}]}]})");
  Json table = Json::parse(R"({"u": 5, "a": {"p": 1, "blk": "tbl"}, "c": [""], "l": [
      {"u": 6, "a": {"p": 1}, "c": ["r"], "l": [{"u": 7, "a": {"p": 1}, "c": ["c"], "l": [
        {"u": 8, "a": {"p": 1}, "c": ["cell"]}]}]}, {"u": 9, "a": {"p": 1}, "c": ["cap"]}]})");
  Json last = Json{{"u", kMaxId}, {"a", {{"p", 1}}}, {"c", Json::array({"last"})}};
  doc.initRoot(
      Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", Json::array({""})}, {"l", Json::array({bad, table, last})}});
  ASSERT_EQ(doc.reports.size(), 1u);
  EXPECT_NE(doc.reports[0].find("migrateBlock l[0]"), std::string::npos) << doc.reports[0];
  Json got = doc.jsonGetRoot();
  EXPECT_EQ(unstamped(got["l"][0]), unstamped(bad));
  EXPECT_EQ(got["l"][1]["a"]["blk"], "grid2");
  EXPECT_EQ(got["l"][2]["c"], Json::parse(R"(["last"])"));
  EXPECT_EQ(doc.derivedCheck(), QString());
  EXPECT_EQ(doc.lineByUid(4)->text(), "inside");
}

TEST(LoadRepair, ATableWhoseMergeIsStoredAsTextIsReportedAndStaysStored) {
  QFile f(QDir(vxTestPath("VXDOC_LEGACY_DIR")).filePath("tbl-merge-text.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const Json fixture = Json::parse(bytes.begin(), bytes.end());
  ReportingDoc doc;
  doc.initRoot(fixture["note"]);
  ASSERT_EQ(doc.reports.size(), 1u);
  EXPECT_NE(doc.reports[0].find("migrateBlock l[0]"), std::string::npos) << doc.reports[0];
  EXPECT_NE(doc.reports[0].find("mergeV"), std::string::npos) << doc.reports[0];
  EXPECT_EQ(unstamped(doc.jsonGetRoot()), fixture["expect"]);
  EXPECT_EQ(doc.derivedCheck(), QString());
}

}  // namespace
