// The document diff, the sequence diff and the three-way merge: tables of small notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/interchange/line_merge.h"
#include "vxdoc/interchange/note_merge.h"

namespace {

// A note of top lines written "uid:text", children in brackets after a line: "2:a[3:b,4:c],5:d".
Json lineMaps(const std::string &spec, size_t &at);
Json lineMap(const std::string &spec, size_t &at) {
  size_t colon = spec.find(':', at);
  qint64 uid = std::stoll(spec.substr(at, colon - at));
  at = colon + 1;
  std::string text;
  while (at < spec.size() && spec[at] != ',' && spec[at] != '[' && spec[at] != ']') text += spec[at++];
  Json m{{"u", uid}, {"a", {{"p", 1}}}, {"c", Json::array({text})}};
  if (at < spec.size() && spec[at] == '[') {
    ++at;
    m["l"] = lineMaps(spec, at);
    ++at;  // ']'
  }
  return m;
}
Json lineMaps(const std::string &spec, size_t &at) {
  Json out = Json::array();
  while (at < spec.size() && spec[at] != ']') {
    out.push_back(lineMap(spec, at));
    if (at < spec.size() && spec[at] == ',') ++at;
  }
  return out;
}
Json note(const std::string &spec) {
  size_t at = 0;
  return Json{{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", lineMaps(spec, at)}}}};
}

// The merged note in the same notation, the end line left out.
std::string outline(const Json &n) {
  std::function<std::string(const Json &)> lines = [&](const Json &list) {
    std::string out;
    for (const Json &m : list) {
      std::string text;
      for (const Json &c : m["c"])
        if (c.is_string()) text += c.get<std::string>();
      if (text.empty() && !m.contains("l") && &m == &list.back()) continue;
      if (!out.empty()) out += ",";
      out += std::to_string(m["u"].get<qint64>()) + ":" + text;
      if (m.contains("l") && !m["l"].empty()) out += "[" + lines(m["l"]) + "]";
    }
    return out;
  };
  return lines(n["root"]["l"]);
}

struct MergeCase {
  const char *name;
  const char *orig, *local, *remote;
  const char *merged;  // nullptr: a merge failure
};

class Merge3 : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merge3, GivesTheMergedOutline) {
  const MergeCase &c = GetParam();
  if (!c.merged) {
    EXPECT_THROW(noteMerge3ways(note(c.orig), note(c.local), note(c.remote)), MergeError);
    return;
  }
  EXPECT_EQ(outline(noteMerge3ways(note(c.orig), note(c.local), note(c.remote))), c.merged);
}

const MergeCase kMergeCases[] = {
    {"NothingChanged", "2:a,3:b", "2:a,3:b", "2:a,3:b", "2:a,3:b"},
    {"RemoteChangesOnly", "2:a,3:b", "2:a,3:b", "3:b,2:a,4:x", "3:b,2:a,4:x"},
    {"LocalOnlyMovedALine", "2:a,3:b,4:c", "4:c,2:a,3:b", "2:a,3:b,4:c,5:d", "2:a,3:b,4:c,5:d"},
    {"AddedAtTheTop", "2:a,3:b", "9:new,2:a,3:b", "2:a,3:b,4:r", "9:new,2:a,3:b,4:r"},
    {"AddedWithTwoChildrenOnce", "2:a,3:b", "2:a,9:n[10:x,11:y],3:b", "2:a,3:B", "2:a,9:n[10:x,11:y],3:B"},
    {"AddedAfterALineTheRemoteDeleted", "2:a,3:b", "2:a,9:n,3:b", "3:b", nullptr},
    {"EditedALineTheRemoteDeleted", "2:a,3:b", "2:A,3:b", "3:b", nullptr},
    {"DeletedALineTheRemoteEdited", "2:a[5:s],3:b", "3:b", "2:A[5:s],3:b", "3:b"},
    {"BothChangedOneLineApart", "2:abc", "2:abXc", "2:Yabc", "2:YabXc"},
    {"RemoteInsertionBeforeALocalDeletion", "2:abc", "2:ac", "2:Xabc", "2:Xac"},
    {"ReplacedInPlace", "2:aXb", "2:aYb", "2:aXbZ", "2:aYbZ"},
    {"NothingInCommon", "2:ab", "2:xy", "2:abz", "2:xyz"},
    {"TheSameChangeOnBothSides", "2:abc", "2:aXc", "2:aXcd", "2:aXcd"},
    {"BothReplacedTheSameText", "2:abc", "2:aXc", "2:aYc", nullptr},
    {"InsertedInsideTextTheOtherReplaced", "2:abcd", "2:abXcd", "2:aYd", nullptr},
    // Typing into the end line made it a line of the note, and a new line followed it; the
    // remote still has it as its end line.
    {"TypedIntoTheEndLineAndAddedBelow", "2:a,5:", "2:a,5:typed,9:more", "2:a,5:", "2:a,5:typed,9:more"},
    // An empty line above the end line, added on one side, stays a line of the note.
    {"AnEmptyLastLineAddedHere", "2:a,5:", "2:A,3:,5:", "2:a,5:", "2:A,3:"},
    {"AnEmptyLastLineAddedThere", "2:a,5:", "2:A,5:", "2:a,3:,5:", "2:A,3:"},
    // Versions stored without an end line get one, and only one.
    {"VersionsWithoutAnEndLine", "2:a", "2:A", "2:a,3:b", "2:A,3:b"},
};

INSTANTIATE_TEST_SUITE_P(NoteMerge, Merge3, ::testing::ValuesIn(kMergeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(NoteMerge, AConflictIsReportedAsSuch) {
  try {
    noteMerge3ways(note("2:abc"), note("2:aXc"), note("2:aYc"));
    FAIL() << "no conflict";
  } catch (const MergeError &e) {
    EXPECT_EQ(e.kind, MergeError::Kind::conflict);
  }
  try {
    noteMerge3ways(note("2:a"), note("2:A"), note("3:b"));
    FAIL() << "no failure";
  } catch (const MergeError &e) {
    EXPECT_EQ(e.kind, MergeError::Kind::failure);
  }
  EXPECT_THROW(noteMerge3ways(Json::object(), note("2:a"), note("2:a")), MergeError);
}

TEST(NoteMerge, AttributesOfALineBothSidesChanged) {
  auto withAttr = [](Json a) {
    Json n = note("2:x");
    n["root"]["l"][0]["a"] = std::move(a);
    return n;
  };
  Json merged = noteMerge3ways(withAttr({{"p", 1}}), withAttr({{"p", 1}, {"t", "num"}}),
                               withAttr({{"p", 1}, {"toc", 1}}));
  EXPECT_EQ(merged["root"]["l"][0]["a"].dump(), R"({"p":1,"toc":1,"t":"num"})");
  merged = noteMerge3ways(withAttr({{"p", 1}, {"t", "num"}}), withAttr({{"p", 1}}),
                          withAttr({{"p", 1}, {"t", "num"}}));
  EXPECT_EQ(merged["root"]["l"][0]["a"].dump(), R"({"p":1,"t":"num"})");
  merged = noteMerge3ways(withAttr({{"p", 1}, {"t", "num"}, {"f", 1}}), withAttr({{"p", 1}, {"t", "list"}}),
                          withAttr({{"p", 1}, {"t", "num"}, {"f", 1}, {"toc", 1}}));
  EXPECT_EQ(merged["root"]["l"][0]["a"].dump(), R"({"p":1,"t":"list","toc":1})");
}

TEST(NoteMerge, ClubStudyStatesByChangeTime) {
  auto withQna = [](qint64 mts, const char *status) {
    Json n = note("2:q");
    n["root"]["l"][0]["clubQna"] = {{"club", {{"status", status}, {"mts", mts}}}};
    return n;
  };
  Json n = note("2:q");
  n["root"]["l"][0]["a"]["m"] = 5;  // a changed line, as a study press leaves it
  Json local = withQna(100, "o");
  local["root"]["l"][0]["a"]["m"] = 6;
  Json merged = noteMerge3ways(note("2:q"), local, withQna(100, "x"));
  EXPECT_EQ(merged["root"]["l"][0]["clubQna"]["club"]["status"], "x");
  merged = noteMerge3ways(note("2:q"), local, withQna(50, "x"));
  EXPECT_EQ(merged["root"]["l"][0]["clubQna"]["club"]["status"], "o");
}

TEST(NoteMerge, AnAddedLineWhoseUidTheRemoteUsedGetsAFreshOne) {
  Json merged = noteMerge3ways(note("2:a"), note("2:a,3:mine"), note("2:a,3:theirs"));
  EXPECT_EQ(merged["root"]["l"].size(), 4u);  // a, mine, theirs, the end line
  EXPECT_NE(merged["root"]["l"][1]["u"], merged["root"]["l"][2]["u"]);
}

// The sides are compared without their end lines, so the remote's goes too: a line added here
// may carry its uid, and the merged note ends in a fresh end line, not in the remote's.
TEST(NoteMerge, TheRemotesEndLineGivesWayToAFreshOne) {
  Json remote = note("2:a,7:");
  remote["root"]["l"][1]["a"]["ha"] = "c";
  Json merged = noteMerge3ways(note("2:a"), note("2:a,7:mine"), remote);
  const Json &lines = merged["root"]["l"];
  ASSERT_EQ(lines.size(), 3u) << merged.dump();  // a, mine, the end line
  EXPECT_EQ(lines[1]["u"], 7);
  EXPECT_EQ(lines[1]["c"], Json::array({"mine"}));
  EXPECT_NE(lines[2]["u"], 7);
  EXPECT_FALSE(lines[2]["a"].contains("ha")) << lines[2].dump();
}

TEST(NoteMerge, TheOldestFlatFormIsReadToo) {
  Json flat{{"lines", Json::array({Json{{"u", 1}, {"a", Json::object()}, {"c", {""}}},
                                   Json{{"u", 2}, {"a", {{"i", 0}}}, {"c", {"abc"}}}})}};
  Json local = flat;
  local["lines"][1]["c"] = {"abXc"};
  EXPECT_EQ(outline(noteMerge3ways(flat, local, note("2:Yabc"))), "2:YabXc");
}

TEST(NoteMerge, KeysOtherThanTheRootAreTheRemotes) {
  Json remote = note("2:a");
  remote["title"] = "theirs";
  Json merged = noteMerge3ways(note("2:a"), note("2:b"), remote);
  EXPECT_EQ(merged["title"], "theirs");
  EXPECT_EQ(outline(merged), "2:b");
}

TEST(DocDiff, CountsWithAndWithoutTheLinesOfSubtrees) {
  for (bool sub : {false, true}) {
    auto base = json2doc(note("2:a[3:b[4:c,5:d],6:e],7:f")), local = json2doc(note("7:F,8:g"));
    DocDiffResult d(*base, *local, sub);
    EXPECT_EQ(d.removed.size(), sub ? 5u : 1u);
    EXPECT_EQ(d.added.size(), 1u);
    EXPECT_EQ(d.changed.size(), 1u);
    EXPECT_EQ(d.changedOrig.front()->text(), "f");
  }
  auto base = json2doc(note("2:a,3:b,4:c")), local = json2doc(note("2:a,4:c,3:b,9:n[10:x]"));
  DocDiffResult d(*base, *local, false);
  EXPECT_EQ(d.added.size(), 1u);  // only the top of the added subtree
  ASSERT_EQ(d.moved.size(), 2u);
  EXPECT_EQ(d.moved[0]->uid, 4);
}

Content seq(const char *text) {
  return contentSequence(Content{CNode(text)});
}
std::string str(const Content &c) {
  return cnode2str(c).toStdString();
}

TEST(SequenceDiff, LcsAndDiffItems) {
  LcsResultObj l = lcsRecursionObj(seq("xy"), seq("yx"));
  EXPECT_EQ(str(l.common), "x");
  EXPECT_EQ(l.firstIdx, std::vector<int>{0});
  EXPECT_EQ(l.secondIdx, std::vector<int>{1});
  std::vector<std::string> items;
  for (const TextObjDiffItem &i : strObjDiff(seq("xy"), seq("yx")))
    items.push_back(i.toString().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{R"(oPos:0,mpos:0,add:true,ss:["y"])",
                                             R"(oPos:1,mpos:2,add:false,ss:["y"])"}));
  items.clear();
  for (const TextObjDiffItem &i : strObjDiff(seq("ab"), seq("xy")))
    items.push_back(i.toString().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{R"(oPos:0,mpos:0,add:false,ss:["a","b"])",
                                             R"(oPos:0,mpos:0,add:true,ss:["x","y"])"}));
}

Content content(const char *json) {
  return contentFromJson(Json::parse(json));
}

TEST(LineMerge, KeepsStylesAndInlineItems) {
  struct Case {
    const char *orig, *local, *remote, *merged;
  };
  const Case cases[] = {
      // The remote's markers stay and the local insertion lands in the bold text.
      {R"([{"ty":"fb","v":"b"},"abc"])", R"([{"ty":"fb","v":"b"},"abXc"])",
       R"(["Y",{"ty":"fb","v":"b"},"abc"])", R"(["Y",{"ty":"fb","v":"b"},"abXc"])"},
      // A local style change of a character wins over the remote's text edit elsewhere.
      {R"(["abc"])", R"(["a",{"ty":"fi","v":"i"},"b",{"ty":"fi","v":""},"c"])", R"(["abcd"])",
       R"(["a",{"ty":"fi","v":"i"},"b",{"ty":"fi","v":""},"cd"])"},
      // The same image in all three versions stays, once.
      {R"(["a",{"ty":"im","v":"f1"},"b"])", R"(["a",{"ty":"im","v":"f1"},"bX"])",
       R"(["Ya",{"ty":"im","v":"f1"},"b"])", R"(["Ya",{"ty":"im","v":"f1"},"bX"])"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(contentToJson(lineMerge(content(c.orig), content(c.local), content(c.remote))).dump(), c.merged)
        << c.local;
}

}  // namespace
