// The stored text of a note: read with simdjson, written into one buffer, byte for byte what the
// tree reader and writer give; nothing a note holds dropped; deep and wide notes.
#include <gtest/gtest.h>

#include <pthread.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "bench/note_gen.h"
#include "cobase/clock.h"
#include "cobase/json_parse.h"
#include "testing/test_paths.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/json_deep.h"
#include "vxdoc/stored/json_depth.h"
#include "vxdoc/stored/line_map.h"
#include "vxdoc/stored/long_id_lists.h"
#include "vxdoc/stored/read_error.h"
#include "vxdoc/tests/grid2_test_util.h"

namespace {

std::string sha256(const std::string &bytes) {
  return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                  QCryptographicHash::Sha256)
      .toHex()
      .left(16)
      .toStdString();
}

std::string fileBytes(const QString &name) {
  QFile f(QDir(vxTestPath("VXDOC_CORPUS_DIR")).filePath(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

// The saved text through the tree reader and writer, the forms the editor exchanges.
std::string savedThroughTree(const std::string &bytes, bool withIds) {
  VxeDoc doc;
  doc.initRoot(Json::parse(bytes));
  return doc.jsonGetRoot(withIds).dump();
}

std::string savedThroughText(const std::string &bytes, bool withIds) {
  VxeDoc doc;
  doc.loadStored(bytes);
  return doc.storedText(withIds);
}

// Hashes of what the tree reader and writer wrote before the text reader and writer existed
// (the clock stood at 1,700,000,000 s for the repairs that stamp a line). legacy.json, whose
// "ml" map is kept now, is compared with the tree writer only.
TEST(StoredText, SavedTextIsWhatTheWriterGaveBefore) {
  CoClock::setManual(1'700'000'000'000);
  struct Case {
    std::string name, bytes, withIds, plain;
  } cases[] = {
      {"captions.json", fileBytes("captions.json"), "2b5caa035cb80a2e", "2e38f0f674bc0e62"},
      {"ids-and-extras.json", fileBytes("ids-and-extras.json"), "74e65289e39db641", "bedd95fbd33a822e"},
      {"items.json", fileBytes("items.json"), "71ea30a8896595aa", "8141103d8e7dc534"},
      {"legacy.json", fileBytes("legacy.json"), "", ""},  // follows the load repairs still being built
      {"minimal.json", fileBytes("minimal.json"), "e49a74bfd88950f1", "d12e6557ef6a13df"},
      {"nested.json", fileBytes("nested.json"), "2a247d4ce7429751", "f9d11a1c9ddac6c6"},
      {"styled.json", fileBytes("styled.json"), "5ff9c78c8f26d6d0", "afc6d95dbf7ed77b"},
      {"generated rich", NoteGen{.rich = true, .target = 11'000}.root().dump(), "3819156dcd4dcf47",
       "e276434ce92792f7"},
      {"generated plain", NoteGen{.rich = false, .target = 11'000}.root().dump(), "2a96f29cba6c2e13",
       "913cb7f9443c22a9"},
      // Over 8 MB; above 64 KB every line's ids are taken out of the text before the parse.
      {"generated rich, large", NoteGen{.rich = true, .target = 15'000}.root().dump(), "", ""},
  };
  for (const Case &c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    for (bool withIds : {true, false}) {
      std::string text = savedThroughText(c.bytes, withIds);
      EXPECT_EQ(text, savedThroughTree(c.bytes, withIds)) << c.name;
      if (!c.plain.empty()) {
        EXPECT_EQ(sha256(text), withIds ? c.withIds : c.plain) << c.name << (withIds ? " with ids" : "");
      }
    }
  }
  CoClock::setReal();
}

// Runs of consecutive ids are written by counting up in decimal text: runs that cross a power
// of ten (among them from eight digits to nine and from fifteen to sixteen, where an id stops
// fitting in one word and then in two), carry through several nines, start below zero or near
// the top of the range give the numbers nlohmann writes for them.
TEST(StoredText, IdRunsAreWrittenAsTheirNumbers) {
  struct Case {
    qint64 first;
    int count;
  } cases[] = {{1, 1},           {0, 12},
               {5, 10},          {8, 3},
               {95, 11},         {999, 3},
               {9'999'990, 25},  {-12, 30},
               {-3, 1},          {1'234'567'890'123, 40},
               {99'999'995, 10}, {999'999'999'999'993, 15},
               {kMaxId - 25, 26}};
  for (const Case &c : cases) {
    Json ids = Json::array();
    for (int i = 0; i < c.count; ++i) ids.push_back(c.first + i);
    Json note = {
        {"u", 1}, {"c", {""}}, {"l", {{{"u", 2}, {"c", {std::string(size_t(c.count), 'x')}}, {"ids", ids}}}}};
    std::string bytes = note.dump();
    EXPECT_EQ(savedThroughText(bytes, true), savedThroughTree(bytes, true)) << c.first << " +" << c.count;
    EXPECT_NE(savedThroughText(bytes, true).find(ids.dump()), std::string::npos)
        << c.first << " +" << c.count;
  }
}

}  // namespace

namespace {

// `maps` line maps, each the only child of the one before it; the root is the first.
std::string nestedNote(int maps) {
  std::string text;
  for (int i = 1; i < maps; ++i)
    text += R"({"u": )" + std::to_string(i) + R"(, "a": {"p": 1}, "c": ["x"], "l": [)";
  text += R"({"u": )" + std::to_string(maps) + R"(, "c": ["end"]})";
  for (int i = 1; i < maps; ++i) text += "]}";
  return text;
}

// Runs `fn` on a thread with a stack of `bytes`, as a worker of the sync layer may have.
void onSmallStack(size_t bytes, const std::function<void()> &fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  auto run = [](void *arg) -> void * {
    (*static_cast<const std::function<void()> *>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()> *>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(StoredText, TheDeepestNoteLoadsSavesAndIsWalkedOnASmallStack) {
  const std::string deepest = nestedNote(kMaxLineDepth), tooDeep = nestedNote(2 * kMaxLineDepth);
  const Json deepestTree = Json::parse(deepest), tooDeepTree = Json::parse(tooDeep);
  onSmallStack(512 * 1024, [&] {
    VxeDoc doc;
    doc.loadStored(deepest);
    VxeDoc tree;
    tree.initRoot(deepestTree);
    std::string saved = doc.storedText(true);
    EXPECT_EQ(saved, tree.storedText(true));
    Json map = doc.jsonGetRoot(true);
    VxeDoc again;
    again.initRoot(map);
    EXPECT_EQ(again.storedText(true), saved);

    int lines = 0;
    doc.root()->lineVisit([&](VxeLine *) { return ++lines > 0; });
    EXPECT_GE(lines, kMaxLineDepth - 1);
    EXPECT_GE(doc.toPlainText().count("x"), kMaxLineDepth - 2);
    EXPECT_FALSE(doc.toIndentText(true).isEmpty());
    VxeLine *deepestLine = doc.lineByUid(kMaxLineDepth);
    ASSERT_NE(deepestLine, nullptr);
    EXPECT_EQ(deepestLine->levelRaw(), kMaxLineDepth - 2);
    EXPECT_EQ(doc.lineByPos(deepestLine->docOffset())->line, deepestLine);
    EXPECT_TRUE(doc.derivedCheck().isEmpty()) << doc.derivedCheck().toStdString();
    const int below = doc.root()->childrenCountAll();
    EXPECT_GE(below, kMaxLineDepth - 1);
    EXPECT_EQ(doc.root()->first()->lineCount(), kMaxLineDepth - 1);
    EXPECT_EQ(deepestLine->lineNum(), kMaxLineDepth - 2);
    int forward = 0, back = 0;
    for (VxeLine *l = doc.root()->first(); l; l = l->lineNext(false, true)) ++forward;
    for (VxeLine *l = deepestLine; l; l = l->linePrevious(false, true)) ++back;
    EXPECT_EQ(forward, below);
    EXPECT_EQ(back, kMaxLineDepth - 1);
    EXPECT_FALSE(nodeIsEmpty(map));

    // A kept line read again by a map that names it brings back every kept line below it.
    VxeLine *top = doc.lineByUid(2);
    Json topMap = top->jsonGet({.withCharId = true, .withChildren = true});
    doc.root()->childrenRemove(top);
    doc.rootSubDoc()->lineKeep(top);
    EXPECT_EQ(doc.lineNew(doc.rootSubDoc(), &topMap), top);
    doc.root()->childrenAdd(top, 0);
    EXPECT_EQ(doc.lineByUid(kMaxLineDepth), deepestLine);
    EXPECT_EQ(doc.storedText(true), saved);
    EXPECT_TRUE(doc.derivedCheck().isEmpty()) << doc.derivedCheck().toStdString();

    EXPECT_THROW(doc.loadStored(tooDeep), DocReadError);
    EXPECT_THROW(doc.initRoot(tooDeepTree), DocReadError);
    EXPECT_EQ(doc.storedText(true), saved);
  });
}

// A grid whose divisions nest as deep as the reader accepts: each horizontal division holds the
// next one and a cell. Prepared on load, then walked by the grid operations.
TEST(StoredText, TheDeepestGridIsPreparedAndWalkedOnASmallStack) {
  const int divs = kMaxLineDepth - 3;
  std::string text = R"({"u":1,"a":{"p":1},"c":[""],"l":[)";
  for (int i = 0; i < divs; ++i)
    text += R"({"u":)" + std::to_string(2 + i) + R"(,"a":{"p":1,"gridTy":"h")" +
            (i ? "" : R"(,"blk":"grid2")") + R"(,"cellW":50},"c":["d"],"l":[)";
  text += R"({"u":5000,"a":{"p":1,"gridTy":"c","cellW":50},"c":["last"]})";
  for (int i = divs - 1; i >= 0; --i)
    text += R"(,{"u":)" + std::to_string(3000 + i) + R"(,"a":{"p":1,"gridTy":"c","cellW":50},"c":["c"]}]})";
  text += "]}";
  onSmallStack(512 * 1024, [&] {
    VxeDoc doc;
    doc.loadStored(text);
    VxeLine *block = doc.lineByUid(2), *deepest = doc.lineByUid(5000);
    ASSERT_NE(deepest, nullptr);
    EXPECT_FALSE(doc.lineByUid(2 + divs / 2)->textCounted());
    EXPECT_EQ(grid2LineLast(block), doc.lineByUid(3000));
    EXPECT_EQ(grid2CellWidth(deepest), 50);
    EXPECT_FALSE(grid2DivSepShownAll(block));
    grid2DivSepSetAll(block, true, {});
    EXPECT_TRUE(grid2DivSepShownAll(block));
    grid2WidthSetChildren(block, 80, nullptr, {});
    EXPECT_EQ(deepest->attr().value("cellW", 0), 80);
    EXPECT_EQ(grid2CellWidth(deepest), 50);  // a part of a horizontal division: the block's
    EXPECT_TRUE(doc.derivedCheck().isEmpty()) << doc.derivedCheck().toStdString();
  });
}

// Tables in covered cells of tables in shown cells, as deep as the reader accepts: prepared on
// load, then the outermost merge undone (every covered cell below given back) and done again.
TEST(StoredText, TheDeepestTablesInCoveredCellsArePreparedOnASmallStack) {
  GridMaker m;
  const Json note = m.root({coveredChain(m, (kMaxLineDepth - 3) / 3)});
  onSmallStack(512 * 1024, [&] {
    VxeDoc doc;
    doc.initRoot(note, false);
    EXPECT_EQ(countedAgainstRule(doc), std::vector<qint64>{});
    VxeLine *top = cellAt(block(doc), 0, 0);
    for (int v : {0, 2}) {
      CharOp op = CharOp::attrSet(0, top->uid, -1, LineAttr::mergeV, v);
      doc.charOpDo(OpFrom::local(), op, {}, {});
      EXPECT_EQ(countedAgainstRule(doc), std::vector<qint64>{}) << "mergeV " << v;
    }
    EXPECT_TRUE(doc.derivedCheck().isEmpty()) << doc.derivedCheck().toStdString();
  });
}

// Deleted whole and undone, the lines come back as the same objects, kept and read again. The
// edit records hold the deleted lines' map, nested two levels a line: they copy it, log it and
// hand it to the replay twin without recursion.
TEST(StoredText, TheDeepestSubtreeIsDeletedAndUndoneOnASmallStack) {
  const std::string deepest = nestedNote(kMaxLineDepth);
  onSmallStack(512 * 1024, [&] {
    VxeDoc doc;
    doc.loadStored(deepest);
    std::string saved = doc.storedText(true);
    VxeLine *deepestLine = doc.lineByUid(kMaxLineDepth);
    ASSERT_TRUE(doc.lineByUid(2)->opDelLine(0, {}, true, true));
    EXPECT_EQ(doc.lineByUid(kMaxLineDepth), nullptr);
    doc.actUndoCont(0);
    EXPECT_EQ(doc.storedText(true), saved);
    EXPECT_EQ(doc.lineByUid(kMaxLineDepth), deepestLine);
    doc.actRedoCont(0);
    EXPECT_EQ(doc.lineByUid(kMaxLineDepth), nullptr);
    doc.actUndoCont(0);
    EXPECT_EQ(doc.lineByUid(kMaxLineDepth), deepestLine);
    EXPECT_TRUE(doc.derivedCheck().isEmpty()) << doc.derivedCheck().toStdString();
  });
}

// A line whose description line has its own, and so on, and a line whose comment line has its
// own comment line, and so on, each chain as deep as the reader accepts: restored from their
// maps (as a snapshot is) and deleted and undone, every line of the chains comes back as the
// same object, read again in place.
TEST(StoredText, TheDeepestDescriptionAndCommentChainsAreRestoredOnASmallStack) {
  const int chain = kMaxLineDepth - 3;
  auto chained = [&](qint64 first, const char *key, bool inList) {
    std::string open, close;
    for (int i = 0; i < chain; ++i) {
      open += R"(,")" + std::string(key) + R"(":)" + (inList ? "[" : "") + R"({"u":)" +
              std::to_string(first + i) + R"(,"c":["x"])";
      close += inList ? "}]" : "}";
    }
    return open + close;
  };
  const std::string note = R"({"u":1,"a":{"p":1},"c":[""],"l":[{"u":2,"c":["descs"])" +
                           chained(1000, "desc", false) + R"(},{"u":3,"c":["comments"])" +
                           chained(3000, "cmts", true) + R"(},{"u":4,"c":[]}]})";
  onSmallStack(512 * 1024, [&] {
    VxeDoc doc;
    doc.loadStored(note);
    const std::string saved = doc.storedText(true);
    for (qint64 uid : {2, 3}) {
      SCOPED_TRACE(uid);
      VxeLine *line = doc.lineByUid(uid),
              *deepest = doc.lineByUid(uid == 2 ? 1000 + chain - 1 : 3000 + chain - 1);
      ASSERT_NE(deepest, nullptr);
      CharOp restore = CharOp::lineSet(0, uid, line->jsonGet({.withCharId = true}));
      doc.charOpDo(OpFrom::local(), restore, {}, {});
      EXPECT_EQ(doc.lineByUid(uid == 2 ? 1000 + chain - 1 : 3000 + chain - 1), deepest);
      EXPECT_EQ(doc.storedText(true), saved);
      ASSERT_TRUE(line->opDelLine(0, {}, true, true));
      EXPECT_EQ(doc.lineByUid(deepest->uid), nullptr);
      doc.actUndoCont(0);
      EXPECT_EQ(doc.lineByUid(deepest->uid), deepest);
      EXPECT_EQ(doc.lineByUid(uid), line);
      EXPECT_EQ(doc.storedText(true), saved);
    }
    EXPECT_TRUE(doc.derivedCheck().isEmpty()) << doc.derivedCheck().toStdString();
  });
}

}  // namespace

namespace {

// A root with `line` and an empty end line.
std::string rootWith(const std::string &line) {
  return R"({"u":1,"a":{"p":1},"c":[""],"l":[)" + line + R"(,{"u":99,"a":{"p":1},"c":[]}]})";
}

// Keys that used to vanish on save.
TEST(StoredText, NothingTheNoteHoldsIsDropped) {
  struct Case {
    const char *name, *line, *saved;
  } cases[] = {
      {"ml map", R"({"u":2,"ml":{"x":["y"]},"c":["a"]})", R"({"ml":{"x":["y"]},"u":2,"a":{},"c":["a"]})"},
      {"unknown study keys", R"({"u":2,"c":[],"qna":{"zz":[1],"status":"o"}})",
       R"({"u":2,"a":{},"qna":{"zz":[1],"showQ":true,"showA":false,"status":"o","inputList":[],"mts":0},"c":[]})"},
      {"enc on a plain line", R"({"u":2,"a":{"enc":false},"enc":"QUJD","c":["a"]})",
       R"({"enc":"QUJD","u":2,"a":{"enc":false},"c":["a"]})"},
      {"enciphered line", R"({"u":2,"a":{"enc":true},"enc":"QUJD","c":["a"]})",
       R"({"u":2,"a":{"enc":true},"enc":"QUJD"})"},
  };
  for (const Case &c : cases) {
    std::string expected = rootWith(c.saved);
    EXPECT_EQ(savedThroughText(rootWith(c.line), false), expected) << c.name;
    EXPECT_EQ(savedThroughTree(rootWith(c.line), false), expected) << c.name;
  }
}

// A repeated key keeps its first place and its last value, as nlohmann's parser gives it.
TEST(StoredText, RepeatedKeysKeepTheFirstPlaceAndTheLastValue) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  struct Case {
    std::string line, saved;
  } cases[] = {
      {R"({"zz":1,"u":2,"c":["a"],"zz":2,"c":["b"]})", R"({"zz":2,"u":2,"a":{},"c":["b"]})"},
      {R"({"u":2,"a":{)" + many + R"("k3":"last"},"c":[]})",
       R"({"u":2,"a":{)" + many.substr(0, many.find("\"k3\"")) + R"("k3":"last",)" +
           many.substr(many.find("\"k4\"")).substr(0, many.size() - many.find("\"k4\"") - 1) +
           R"(},"c":[]})"},
      // Small maps below the line, a content map and an attribute's value.
      {R"({"u":2,"c":["a",{"ty":"im","ow":1,"id":"x","ow":2}]})",
       R"({"u":2,"a":{},"c":["a",{"ty":"im","ow":2,"id":"x"}]})"},
      {R"({"u":2,"a":{"w":{"k":1,"j":2,"k":3}},"c":["a"]})", R"({"u":2,"a":{"w":{"k":3,"j":2}},"c":["a"]})"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(savedThroughText(rootWith(c.line), false), rootWith(c.saved)) << c.line;
}

// Maps of many keys load in time linear in their size (nlohmann's parser inserts each key of
// an ordered map by a search through the keys before it), also when the note holds a number
// simdjson refuses and is read through nlohmann's parser.
TEST(StoredText, MapsOfManyKeysLoad) {
  std::string keys;
  for (int i = 0; i < 100'000; ++i)
    keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  for (const char *beyond64Bits : {"", R"("big":18446744073709551616,)"}) {
    std::string line = R"({"u":2,)" + std::string(beyond64Bits) + R"("a":{)" + keys +
                       R"(},"c":[{"ty":"fb","v":"b",)" + keys + R"(},"x"],)" + keys + "}";
    VxeDoc doc;
    doc.loadStored(rootWith(line));
    const VxeLine *l = doc.lineByUid(2);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->attr().size(), 100'000u);
    EXPECT_EQ(l->side().extraKeys.size(), 100'000u + (*beyond64Bits ? 1 : 0));
    EXPECT_EQ(l->length(), 1);
    std::string saved = doc.storedText();
    EXPECT_NE(saved.find(R"("k99999":99999,"u":2)"), std::string::npos);
  }
}

// The parse of what simdjson refuses gives what nlohmann's own parse gives, and fails as it does.
TEST(StoredText, TheLinearParseIsNlohmannsParse) {
  // Levels of maps and lists: `n` of each, one inside the other.
  auto nested = [](int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += R"({"a":[)";
    for (int i = 0; i < n; ++i) t += "]}";
    return t;
  };
  const std::string deep = nested(200);
  const std::string texts[] = {
      R"({"b":1,"a":[1,-2,3.5,1e300,18446744073709551616,true,null,"\u00e9\ud83d\ude00"],"c":{}})",
      R"({"z":1,"y":2,"z":3,"x":{"q":[],"q":{"r":1}}})",
      R"([[],{},"",0,-0.0,{"":""}])",
      " \"text\" ",
      deep,
  };
  for (const std::string &t : texts) {
    Json linear = jsonParseLinear(t), theirs = Json::parse(t);
    EXPECT_EQ(linear.dump(), theirs.dump()) << t.substr(0, 80);
  }
  // Built without recursion, however deep (comparing and writing it would recurse).
  EXPECT_TRUE(jsonNestedDeeper(jsonParseLinear(nested(100'000)), 199'999));
  // The message of what `parse` throws; empty when it parses.
  auto failure = [](const std::function<Json()> &parse) -> std::string {
    try {
      parse();
    } catch (const Json::exception &e) {
      return e.what();
    }
    return {};
  };
  for (const char *bad : {R"({"a":1,})", R"({"a" 1})", "[1,2", "", R"({"a":"\x"})", "[1e400]"}) {
    std::string theirs = failure([&] { return Json::parse(bad); });
    EXPECT_FALSE(theirs.empty()) << bad;
    EXPECT_EQ(failure([&] { return jsonParseLinear(bad); }), theirs) << bad;
  }
}

// Copies and comparisons without recursion agree with nlohmann's own, and work at a depth where
// nlohmann's would not.
TEST(StoredText, DeepCopiesAndComparisonsAreNlohmanns) {
  const char *texts[] = {
      R"({"b":1,"a":[1,-2,3.5,18446744073709551615,true,null,"\u00e9"],"c":{},"d":[[],[{}]]})",
      R"([[],{},"",0,-0.0,{"":""}])",
      R"("text")",
      R"(1)",
  };
  for (const char *t : texts) {
    const Json v = Json::parse(t);
    Json copy = jsonCopy(v);
    EXPECT_EQ(copy.dump(), v.dump()) << t;
    EXPECT_TRUE(jsonEqual(copy, v)) << t;
  }
  struct Case {
    const char *a, *b;
  } pairs[] = {
      {R"({"a":1,"b":2})", R"({"b":2,"a":1})"},  // an ordered map's order counts, as for `==`
      {R"({"a":[1,2]})", R"({"a":[1,2,3]})"},
      {R"({"a":[1,{"x":2}]})", R"({"a":[1,{"x":2.0}]})"},  // numbers equal by value
      {R"({"a":[1,{"x":2}]})", R"({"a":[1,{"y":2}]})"},
      {R"([{}])", R"([[]])"},
      {R"({"a":null})", R"({"a":false})"},
  };
  for (const Case &c : pairs) {
    Json a = Json::parse(c.a), b = Json::parse(c.b);
    EXPECT_EQ(jsonEqual(a, b), a == b) << c.a << " " << c.b;
  }
  // A map of 100,000 levels, on a small stack, to the end and back.
  Json deep = jsonParseLinear([] {
    std::string t;
    for (int i = 0; i < 50'000; ++i) t += R"({"a":[1,)";
    t += "0";
    for (int i = 0; i < 50'000; ++i) t += "]}";
    return t;
  }());
  onSmallStack(512 * 1024, [&] {
    Json copy = jsonCopy(deep);
    EXPECT_TRUE(jsonEqual(copy, deep));
    EXPECT_EQ(jsonValueCount(copy), 150'001u);
    Json *last = &copy;
    while (last->is_object()) last = &(*last)["a"].back();
    *last = 2;
    EXPECT_FALSE(jsonEqual(copy, deep));
  });
}

// The text reader takes every kind of value as the tree reader does, in attributes, content
// maps and kept keys, and refuses what it refuses with the same message.
TEST(StoredText, EveryKindOfValueReadsAsTheTreeReaderReadsIt) {
  const char *values[] = {"null",
                          "true",
                          "false",
                          "0",
                          "-1",
                          "9223372036854775807",
                          "-9223372036854775808",
                          "18446744073709551615",
                          "1.5",
                          "-0.0",
                          "1e300",
                          R"("")",
                          R"("q\"b\\n\n\u0000\u001f é 😀")",
                          "[]",
                          "{}",
                          R"([1,[2,[3,{"x":[]}]]])",
                          R"({"a":{"b":[null,true]},"c":""})"};
  for (const char *v : values) {
    std::string value(v);
    std::string line = R"({"zz":)" + value + R"(,"u":2,"a":{"p":1,"x":)" + value +
                       R"(},"c":["a",{"ty":"im","v":)" + value + R"(},"b"],"ids":[7,8,9]})";
    std::string note = rootWith(line);
    EXPECT_EQ(savedThroughText(note, true), savedThroughTree(note, true)) << value;
  }
  const char *refused[] = {
      R"({"u":"2","c":[]})",
      R"({"u":2.0,"c":[]})",
      R"({"u":18446744073709551615,"c":[]})",
      R"({"u":2,"c":["ab"],"ids":[1,2.5]})",
      R"({"u":2,"c":["ab"],"ids":[1,"2"]})",
      R"({"u":2,"c":["ab"],"ids":[1,9223372036854775807]})",
      R"({"u":2,"c":["ab"],"ids":[18446744073709551615]})",
      R"({"u":2,"c":[1]})",
      R"({"u":2,"c":"ab"})",
      R"({"u":2,"a":[],"c":[]})",
      R"({"u":2,"c":[],"l":{}})",
  };
  auto error = [](const std::function<void()> &load) {
    try {
      load();
    } catch (const std::runtime_error &e) {
      return std::string(e.what());
    }
    return std::string("loaded");
  };
  for (const char *line : refused) {
    std::string note = rootWith(line);
    std::string text = error([&] { VxeDoc().loadStored(note); });
    EXPECT_NE(text, "loaded") << line;
    EXPECT_EQ(text, error([&] { VxeDoc().initRoot(Json::parse(note)); })) << line;
  }
}

// Text runs are written several code units at a time while they are plain ASCII: each
// character that is not (escaped, at the ends of the plain range, beyond ASCII, a pair) is
// written as the tree writer writes it at every place in such a group of units, and after runs
// of every length.
TEST(StoredText, TextRunsAreWrittenAsTheTreeWriterWritesThem) {
  const char *odd[] = {"\"",
                       "\\",
                       "\n",
                       "\x01",
                       "\x1f",
                       " ",
                       "!",
                       "#",
                       "[",
                       "]",
                       "\x7f",
                       "\xc2\x80",
                       "\xc3\xa9",
                       "\xdf\xbf",
                       "\xe0\xa0\x80",
                       "\xe2\x82\xac",
                       "\xef\xbf\xbf",
                       "\xf0\x9f\x98\x80"};
  for (const char *c : odd)
    for (int before = 0; before < 9; ++before) {
      std::string text = std::string("abcdefghi").substr(0, size_t(before)) + c + "jklmnopq" + c + c;
      std::string note = rootWith(Json{{"u", 2}, {"c", {text, {{"ty", "fb"}, {"v", c}}, text}}}.dump());
      EXPECT_EQ(savedThroughText(note, false), savedThroughTree(note, false)) << Json(text).dump();
    }
}

// The content maps lines share are copied from where the writer first wrote them. A line of
// markers alone outgrows the writer's first estimate, so its buffer moves while they are
// copied; more shared maps than it remembers take each other's places.
TEST(StoredText, SharedMapsAreWrittenAsTheTreeWriterWritesThemWhileTheBufferMoves) {
  Json lines = Json::array();
  lines.push_back({{"u", 2}, {"c", Json(std::vector<Json>(5000, {{"ty", "fb"}, {"v", "b"}}))}});
  for (int i = 1; i < 400; ++i) {
    Json c = Json::array();
    for (int k = 0; k < 1 + i % 40; ++k)
      c.push_back({{"ty", "fc"}, {"v", "#" + std::to_string((i + k) % 150)}});
    c.push_back(i % 3 ? "" : "x");
    lines.push_back({{"u", i + 2}, {"a", {{"p", 1}}}, {"c", c}});
  }
  std::string note = Json{{"u", 1}, {"c", {""}}, {"l", lines}}.dump();
  for (bool withIds : {true, false})
    EXPECT_EQ(savedThroughText(note, withIds), savedThroughTree(note, withIds));
}

TEST(StoredText, MalformedTextFailsWithThePlaceAndLeavesTheDocumentAsItWas) {
  struct Case {
    const char *text, *error;
  } cases[] = {
      {R"({"u": 1, "c": [)", "not JSON"},
      {"", "not JSON"},
      {R"({"u": 1, "c": [], "l": [{"u": 2, "c": [], "l": [{"u": 3}]}]})",
       "l[0].l[0]: line map has no content"},
      {R"({"u": 1, "c": [], "desc": {"u": 2, "c": [], "cmts": [{"c": []}]}})",
       "desc.cmts[0]: line map has no uid"},
      {R"({"u": 1, "c": [], "widgets": [{"u": 2, "c": [], "zz": 18446744073709551616}], "ids": "x"})",
       "character ids (\"ids\") are not a list"},
      {R"({"u": 1, "c": [], "l": [{"u": 2, "c": [], "a": {"list": 1}}]})", "attribute \"list\" is not a map"},
      // The heading list reads the alarms of an alarm-marked line; a plain error escaped there.
      {R"({"u": 1, "c": [], "l": [{"u": 2, "a": {"alarmMark": true},
          "c": [{"ty": "im", "itype": "alarm", "id": 1, "at": "soon"}]}]})",
       "l[0]: alarm item: \"at\" is not a date and time"},
  };
  for (const Case &c : cases) {
    VxeDoc doc;
    doc.loadStored(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["keep"]}]})");
    std::string before = doc.storedText(true);
    try {
      doc.loadStored(c.text);
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const DocReadError &e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.text << " -> " << e.what();
    }
    EXPECT_EQ(doc.storedText(true), before) << c.text;
  }
  // A byte-order mark and an integer beyond 64 bits (a real number to nlohmann) still load.
  VxeDoc doc;
  doc.loadStored("\xEF\xBB\xBF" + rootWith(R"({"u":2,"c":[],"zz":18446744073709551616})"));
  EXPECT_EQ(doc.storedText(), rootWith(R"({"zz":1.8446744073709552e+19,"u":2,"a":{},"c":[]})"));
  // The same in a note larger than the parser kept between notes, which is parsed from a copy.
  const std::string longText(200'000, 'x');
  VxeDoc large;
  large.loadStored(rootWith(R"({"u":2,"c":[")" + longText + R"("],"zz":18446744073709551616})"));
  EXPECT_EQ(large.storedText(),
            rootWith(R"({"zz":1.8446744073709552e+19,"u":2,"a":{},"c":[")" + longText + R"("]})"));
  EXPECT_THROW(large.loadStored(rootWith(R"({"u":2,"c":[")" + longText + R"("]})").substr(1)), DocReadError);
  EXPECT_EQ(large.lineByUid(2)->text().size(), qsizetype(longText.size()));
}

}  // namespace

namespace {

// Every uid of the saved main tree's lines (children, descriptions) in the order they stand.
std::vector<qint64> savedUids(const std::string &text) {
  std::vector<qint64> out;
  std::vector<Json> todo{Json::parse(text)};
  while (!todo.empty()) {
    Json m = std::move(todo.back());
    todo.pop_back();
    out.push_back(m["u"].get<qint64>());
    if (m.contains("desc")) todo.push_back(m["desc"]);
    if (m.contains("l"))
      for (auto it = m["l"].rbegin(); it != m["l"].rend(); ++it) todo.push_back(*it);
  }
  return out;
}

}  // namespace

// A note of its root alone used to fail to save: its -1 positions (no line, so no gap between
// lines) sized the buffer as 2^64 - 1 bytes.
TEST(StoredText, ANoteOfItsRootAloneSaves) {
  for (const char *note : {R"({"u":1,"c":["x"]})", R"({"u":1,"a":{"p":1},"c":[]})"}) {
    SCOPED_TRACE(note);
    VxeDoc doc;
    doc.loadStored(note);
    for (bool withIds : {false, true}) {
      std::string saved = doc.storedText(withIds);
      EXPECT_EQ(saved, doc.jsonGetRoot(withIds).dump());
      VxeDoc again;
      again.loadStored(saved);
      EXPECT_EQ(again.storedText(withIds), saved);
    }
  }
}

// A save gives repeated uids fresh ones, however the repeat came about; a note without any
// keeps every uid and hands out none. A stored note's repeats are gone by then: the load gave
// them fresh uids.
TEST(StoredText, ASaveMakesRepeatedUidsUniqueWhereverTheyCameFrom) {
  const char *kUnique = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 2, "a": {"p": 1}, "c": ["a"]}, {"u": 3, "a": {"p": 1}, "c": ["b"], "l": [
        {"u": 4, "a": {"p": 1}, "c": ["c"]}]}, {"u": 9, "a": {"p": 1}, "c": [""]}]})";
  struct Case {
    const char *name;
    const char *note;
    std::function<void(VxeDoc &)> change;
    bool repeats;  // whether the note holds a repeated uid when saved
  };
  const std::vector<Case> cases = {
      {"nothing repeated", kUnique, [](VxeDoc &) {}, false},
      {"a stored note repeats a uid",
       R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["a"]},
           {"u": 2, "a": {"p": 1}, "c": ["b"]}, {"u": 9, "a": {"p": 1}, "c": [""]}]})",
       [](VxeDoc &) {}, false},
      {"a line repeats the root's uid",
       R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 1, "a": {"p": 1}, "c": ["a"]},
           {"u": 9, "a": {"p": 1}, "c": [""]}]})",
       [](VxeDoc &) {}, false},
      {"a restore gives a line another's uid", kUnique,
       [](VxeDoc &doc) { doc.lineByUid(4)->snapshotRestore(Json::parse(R"({"u": 2, "c": ["x"]})")); }, true},
      {"a line comes in under a uid the note holds", kUnique,
       [](VxeDoc &doc) {
         Json map = Json::parse(R"({"u": 3, "a": {"p": 1}, "c": ["new"]})");
         doc.root()->childrenAdd(doc.lineNew(doc.rootSubDoc(), &map), 0);
       },
       true},
      {"the repeating line leaves again",
       R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["a"]},
           {"u": 2, "a": {"p": 1}, "c": ["b"]}, {"u": 9, "a": {"p": 1}, "c": [""]}]})",
       [](VxeDoc &doc) { doc.root()->childrenRemoveAt(1); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VxeDoc doc;
    doc.loadStored(c.note);
    c.change(doc);
    std::vector<qint64> before;
    doc.root()->lineVisit(
        [&](VxeLine *l) {
          before.push_back(l->uid);
          return true;
        },
        {.includeRoot = true});
    qint64 counter = doc.rootSubDoc()->uidCnt;
    std::vector<qint64> saved = savedUids(doc.storedText());
    std::vector<qint64> sorted = saved;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    if (c.repeats) {
      EXPECT_GT(doc.rootSubDoc()->uidCnt, counter);
    } else {
      EXPECT_EQ(saved, before);
      EXPECT_EQ(doc.rootSubDoc()->uidCnt, counter);
    }
    // Every saved uid finds its line, and a second save changes nothing.
    for (qint64 u : saved) EXPECT_NE(doc.lineByUid(u), nullptr) << u;
    EXPECT_EQ(savedUids(doc.storedText()), saved);
    EXPECT_EQ(doc.derivedCheck(), QString());
  }
}

namespace {

// "[a, a + step, ...]": `count` ids, written with `sep` between them.
std::string idList(qint64 first, int count, qint64 step = 1, const char *sep = ",") {
  std::string out = "[";
  for (int i = 0; i < count; ++i) out += (i ? sep : "") + std::to_string(first + i * step);
  return out + "]";
}

// What a load gives: the saved text with ids and the last id handed out, or the error.
std::string loaded(const std::function<void(VxeDoc &)> &load) {
  try {
    VxeDoc doc;
    load(doc);
    return doc.storedText(true) + " next id after " + std::to_string(doc.charIdCnt);
  } catch (const std::exception &e) {
    return std::string("error: ") + e.what();
  }
}

// The ids of a long line (over a megabyte of their text) are read from the text, not from the
// parse; whatever the text holds, the note reads as the tree reader reads it.
TEST(StoredText, LongIdListsReadAsTheTreeReaderReadsThem) {
  constexpr int kChars = 200'000;
  const std::string text(kChars, 'x');
  const auto line = [&](const std::string &ids, const std::string &more = "") {
    return rootWith(R"({"u":2,"a":{"p":1)" + more + R"(},"c":[")" + text + R"("],"ids":)" + ids + "}");
  };
  const struct {
    const char *what;
    std::string note;
  } cases[] = {
      {"typed in order", line(idList(7, kChars))},
      {"interleaved with another line's", line(idList(1000, kChars, 2))},
      {"more ids than characters, the highest last", line(idList(5, kChars + 50))},
      {"negative ids, with spaces", line(idList(-kChars, kChars, 1, " , "))},
      {"fewer ids than characters", line(idList(3, kChars - 10))},
      {"a long list under \"ids\" in an attribute map",
       line(idList(9, 20), R"(,"ids":)" + idList(1, kChars))},
      {"a text holding the key and a long list",
       rootWith(R"({"u":2,"c":["\"ids\":)" + idList(1, kChars) + R"("],"ids":)" + idList(1, 11) + "}," +
                R"({"u":3,"c":[")" + text + R"("],"ids":)" + idList(100, kChars) + "}")},
      // The second list's first id follows on from the first's last: each line keeps its own.
      {"two lines typed one after the other",
       rootWith(R"({"u":2,"c":[")" + text + R"("],"ids":)" + idList(1, kChars) + "}," + R"({"u":3,"c":[")" +
                text + R"("],"ids":)" + idList(1 + kChars, kChars) + "}")},
      {"a real number among them", line("[1,2,3.5," + idList(4, kChars).substr(1))},
      {"an id out of range among them", line("[1,2,99999999999999999999," + idList(4, kChars).substr(1))},
      {"a note's own marker elsewhere", rootWith(R"({"u":2,"c":["a"],"ids":["0"]},{"u":3,"c":[")" + text +
                                                 R"("],"ids":)" + idList(1, kChars) + "}")},
  };
  for (const auto &c : cases) {
    const std::string tree = loaded([&](VxeDoc &d) { d.initRoot(Json::parse(c.note)); });
    EXPECT_EQ(loaded([&](VxeDoc &d) { d.loadStored(c.note); }), tree) << c.what;
  }
}

// Which lists the scan takes out (here from a few bytes on), with their runs, and the text left.
TEST(StoredText, TheScanTakesOutOnlyListsOfIdsUnderTheKey) {
  const struct {
    const char *what;
    std::string text;
    std::string left;  // "" when nothing is taken out
    std::vector<std::vector<std::pair<qint64, qint64>>> runs;
  } cases[] = {
      {"two lists",
       R"({"ids":[1,2,3,9],"l":[{"ids" : [ -2 , -1 ,0 ]}]})",
       R"({"ids":["0"],"l":[{"ids" : ["1"]}]})",
       {{{1, 3}, {9, 1}}, {{-2, 3}}}},
      {"a short list stays",
       R"({"ids":[1],"x":{"ids":[5,6,7,8]}})",
       R"({"ids":[1],"x":{"ids":["0"]}})",
       {{{5, 4}}}},
      {"inside a text", R"({"c":["\"ids\":[1,2,3,4,5]"],"d":"\\"})", "", {}},
      {"after a text with escaped quotes",
       R"({"c":["a\\\"ids\":[9,9,9,9]\\"],"ids":[4,5,6,7]})",
       R"({"c":["a\\\"ids\":[9,9,9,9]\\"],"ids":["0"]})",
       {{{4, 4}}}},
      // An id that follows on from the one before is taken by its known text; these are not
      // just that text, or cross a power of ten, or are spaced, and read as their numbers.
      {"following on across powers of ten",
       R"({"ids":[8,9,10,11,99,100,101,999,1000]})",
       R"({"ids":["0"]})",
       {{{8, 4}, {99, 3}, {999, 2}}}},
      {"from seven digits to eight and on",
       R"({"ids":[9999998,9999999,10000000,10000001,10000002]})",
       R"({"ids":["0"]})",
       {{{9'999'998, 5}}}},
      {"a break after each carry",
       R"({"ids":[18,19,20,22,29,30,31,40]})",
       R"({"ids":["0"]})",
       {{{18, 3}, {22, 1}, {29, 3}, {40, 1}}}},
      {"the next id's text and more digits",
       R"({"ids":[1,2,34,35]})",
       R"({"ids":["0"]})",
       {{{1, 2}, {34, 2}}}},
      {"spaced", R"({"ids":[1 ,2, 3 ,4 ]})", R"({"ids":["0"]})", {{{1, 4}}}},
      {"up from below zero", R"({"ids":[-2,-1,0,1]})", R"({"ids":["0"]})", {{{-2, 4}}}},
      {"up to the most digits read",
       R"({"ids":[999999999999999998,999999999999999999,1]})",
       R"({"ids":["0"]})",
       {{{999'999'999'999'999'998, 2}, {1, 1}}}},
      {"from fifteen digits to sixteen",
       R"({"ids":[999999999999998,999999999999999,1000000000000000,1000000000000001]})",
       R"({"ids":["0"]})",
       {{{999'999'999'999'998, 4}}}},
      {"the next id's text and a letter", R"({"ids":[1,2,3,4a]})", "", {}},
      {"the next id's text and a point", R"({"ids":[1,2,3,4.5]})", "", {}},
      {"not a key", R"(["ids",[1,2,3,4,5]])", "", {}},
      {"a real number", R"({"ids":[1,2,3.0,4]})", "", {}},
      {"an exponent", R"({"ids":[1,2,3e2,4]})", "", {}},
      {"a leading zero", R"({"ids":[1,2,03,4]})", "", {}},
      {"19 digits", R"({"ids":[1,2,1000000000000000000,4]})", "", {}},
      {"a list inside", R"({"ids":[1,2,[3],4]})", "", {}},
      {"unclosed", R"({"ids":[1,2,3,4,5)", "", {}},
      {"an open text", R"({"c":"ids\":[1,2,3,4,5]})", "", {}},
      {"a key ending in the name", R"({"x\"ids":[1,2,3,4,5]})", "", {}},
      {"a key ending in an escaped backslash and the name", R"({"x\\\"ids":[1,2,3,4,5]})", "", {}},
      {"after a text ending in a backslash",
       R"({"c":"\\","ids":[1,2,3,4]})",
       R"({"c":"\\","ids":["0"]})",
       {{{1, 4}}}},
      {"a near miss just before the key",
       R"({"ixy":1,"ids":[1,2,3,4]})",
       R"({"ixy":1,"ids":["0"]})",
       {{{1, 4}}}},
  };
  // Ids are compared 16 bytes at a time while that many are left: each case is scanned as it
  // stands, where they are not, and with spaces after it, where they are.
  const std::string tail(32, ' ');
  for (const auto &c : cases)
    for (bool spaced : {false, true}) {
      std::optional<LongIdLists> lists = longIdListsTakeOut(spaced ? c.text + tail : c.text, 8);
      ASSERT_EQ(lists.has_value(), !c.left.empty()) << c.what;
      if (!lists) continue;
      EXPECT_EQ(lists->text, spaced ? c.left + tail : c.left) << c.what;
      EXPECT_GE(lists->text.capacity(), lists->text.size() + 64) << c.what;
      for (size_t k = 0; k < c.runs.size(); ++k) {
        std::vector<std::pair<qint64, qint64>> runs;
        const std::optional<std::span<const CharIds::Run>> taken = lists->take(std::to_string(k));
        ASSERT_TRUE(taken) << c.what << " list " << k;
        for (const CharIds::Run &r : *taken) runs.emplace_back(r.first, r.count);
        EXPECT_EQ(runs, c.runs[k]) << c.what << " list " << k;
      }
      EXPECT_TRUE(lists->allTaken()) << c.what;
      EXPECT_FALSE(lists->take("0")) << c.what;  // once only
      EXPECT_FALSE(lists->take(std::to_string(c.runs.size()))) << c.what;
    }
  // The key is looked for sixteen places at a time: found at every place of a step, after a
  // near miss (a quote, an 'i' and a quote four on) at every place before it.
  for (size_t pad = 0; pad < 40; ++pad) {
    const std::string before = R"({"c":")" + std::string(pad, 'x') + R"(","ixy":0,"ids":)";
    std::optional<LongIdLists> lists = longIdListsTakeOut(before + "[1,2,3,4]}", 8);
    ASSERT_TRUE(lists) << pad;
    EXPECT_EQ(lists->text, before + R"(["0"]})") << pad;
    const std::optional<std::span<const CharIds::Run>> taken = lists->take("0");
    ASSERT_TRUE(taken && taken->size() == 1) << pad;
    EXPECT_EQ((*taken)[0].first, 1) << pad;
    EXPECT_EQ((*taken)[0].count, 4) << pad;
  }
}

// Lists of ids in runs that start and stop anywhere around the powers of ten, ids of every
// count of digits, read as their numbers: each list's runs are the ones its numbers make.
TEST(StoredText, TheScanReadsListsOfIdsAsTheirNumbers) {
  const qint64 starts[] = {
      -3, 0, 5, 95, 998, 9'995, 99'990, 999'997, 9'999'985, 99'999'999, 999'999'999'999'990};
  std::mt19937 rng(5);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  for (int n = 0; n < 300; ++n) {
    std::vector<qint64> ids;
    for (int r = 1 + pick(4); r > 0; --r) {
      const qint64 first = starts[pick(std::size(starts))] + pick(12);
      for (int k = 0, count = 1 + pick(40); k < count; ++k) ids.push_back(first + k);
    }
    const std::string sep = pick(4) == 0 ? " , " : ",";
    std::string list = "[";
    for (size_t i = 0; i < ids.size(); ++i) list += (i ? sep : "") + std::to_string(ids[i]);
    list += "]";
    std::vector<std::pair<qint64, qint64>> expected;
    for (qint64 id : ids)
      if (!expected.empty() && expected.back().first + expected.back().second == id)
        ++expected.back().second;
      else
        expected.emplace_back(id, 1);
    const std::string text = R"({"ids":)" + list + "}" + std::string(pick(2) * 20, ' ');
    std::optional<LongIdLists> lists = longIdListsTakeOut(text, 3);  // every list
    ASSERT_TRUE(lists) << text;
    const std::optional<std::span<const CharIds::Run>> taken = lists->take("0");
    ASSERT_TRUE(taken) << text;
    std::vector<std::pair<qint64, qint64>> runs;
    for (const CharIds::Run &r : *taken) runs.emplace_back(r.first, r.count);
    EXPECT_EQ(runs, expected) << text;
  }
}

// The key is looked for many places at a time: found at every place in and across those
// groups, among keys that begin and end as it does, and in the last bytes of the text.
TEST(StoredText, TheScanFindsTheKeyAtEveryPlaceAmongItsLookalikes) {
  for (size_t pad = 0; pad < 48; ++pad) {
    const std::string before = "{" + std::string(pad, ' ') + R"("i  ":1,"idsx":2,"ids" :3,"i":[4,5,6,7],)";
    const std::string text = before + R"("ids":[7,8,9,10]})";
    std::optional<LongIdLists> lists = longIdListsTakeOut(text, 8);
    ASSERT_TRUE(lists) << pad;
    EXPECT_EQ(lists->text, before + R"("ids":["0"]})") << pad;
    const std::optional<std::span<const CharIds::Run>> taken = lists->take("0");
    ASSERT_TRUE(taken && taken->size() == 1) << pad;
    EXPECT_EQ((*taken)[0].first, 7) << pad;
    EXPECT_EQ((*taken)[0].count, 4) << pad;
    EXPECT_TRUE(lists->allTaken()) << pad;
  }
}

// The scan's first look, block by block: a list of just the least length is found wherever it
// starts, one byte shorter is not.
TEST(StoredText, TheScanFindsAListOfTheLeastLengthAtEveryPlace) {
  constexpr size_t kMin = 200;
  auto list = [](size_t bytes) {  // "[" ... "]", `bytes` long in all
    std::string l = (bytes % 2 == 0) ? "[10" : "[1";
    while (l.size() + 1 < bytes) l += ",1";
    return l + "]";
  };
  ASSERT_EQ(list(kMin).size(), kMin);
  ASSERT_EQ(list(kMin - 1).size(), kMin - 1);
  for (size_t pad = 0; pad < 3 * kMin; ++pad) {
    for (size_t bytes : {kMin, kMin - 1}) {
      const std::string text = R"({"x":")" + std::string(pad, 'a') + R"(","ids":)" + list(bytes) + "}";
      EXPECT_EQ(longIdListsTakeOut(text, kMin).has_value(), bytes == kMin) << pad << " " << bytes;
    }
  }
}

}  // namespace

// The lines a load reads enter the uid map from the reader's list of them, not from a walk of
// the tree: every kind of line hanging in the tree must be in it (children, description lines,
// comment and floating-object lines and what hangs below them), with repeats made unique.
TEST(StoredText, EveryLineALoadReadsIsFoundByItsUid) {
  const std::string note = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 2, "a": {"p": 1}, "c": ["child"], "l": [{"u": 3, "a": {"p": 1}, "c": ["grandchild"]}],
       "desc": {"u": 4, "c": ["caption"], "l": [{"u": 5, "c": ["below the caption"]}]}},
      {"u": 6, "a": {"p": 1}, "c": ["commented"],
       "cmts": [{"u": 7, "c": ["comment"], "l": [{"u": 8, "c": ["reply"]}]}]},
      {"u": 9, "a": {"p": 1}, "c": ["host"],
       "widgets": [{"u": 10, "a": {"p": 1}, "c": ["floating"], "desc": {"u": 11, "c": ["its caption"]}}]},
      {"u": 12, "a": {"p": 1}, "c": ["childless"], "desc": {"u": 13, "c": ["lone caption"]}},
      {"u": 3, "a": {"p": 1}, "c": ["repeats a uid"]},
      {"u": 14, "a": {"p": 1}, "c": [""]}]})";
  // The same note past the kept parser's size, whose ids are taken out of the text first.
  std::string large = note;
  large.insert(large.rfind(']'), R"(, {"u": 15, "a": {"p": 1}, "c": [")" + std::string(70'000, 'x') +
                                     R"("], "ids": )" + idList(1, 70'000) + "}");
  for (const std::string *text : {&note, static_cast<const std::string *>(&large)}) {
    SCOPED_TRACE(text->size());
    VxeDoc doc;
    doc.loadStored(*text);
    for (auto [uid, content] : std::vector<std::pair<qint64, const char *>>{{2, "child"},
                                                                            {3, "grandchild"},
                                                                            {4, "caption"},
                                                                            {5, "below the caption"},
                                                                            {6, "commented"},
                                                                            {7, "comment"},
                                                                            {8, "reply"},
                                                                            {9, "host"},
                                                                            {10, "floating"},
                                                                            {11, "its caption"},
                                                                            {12, "childless"},
                                                                            {13, "lone caption"},
                                                                            {14, ""}}) {
      const VxeLine *l = doc.lineByUid(uid);
      ASSERT_NE(l, nullptr) << uid;
      EXPECT_EQ(l->text(), QString::fromUtf8(content)) << uid;
      EXPECT_TRUE(l->inTree()) << uid;
    }
    // The repeat got a fresh uid, above every uid read, and is found by it.
    const VxeLine *repeat = doc.root()->children()[4];
    EXPECT_EQ(repeat->text(), QStringLiteral("repeats a uid"));
    EXPECT_GT(repeat->uid, 14);
    EXPECT_EQ(doc.lineByUid(repeat->uid), repeat);
    EXPECT_EQ(doc.derivedCheck(), QString());
  }
}

// A note item's content text read through its "root": the same lines as the root's own text,
// the other keys handed back, through simdjson and through the fallback parse (an integer
// beyond 64 bits); a content without a root map leaves the document and `others` as they were.
TEST(StoredText, AContentTextsRootReadsAsTheRootsOwnText) {
  const std::string root = fileBytes("items.json");
  ASSERT_FALSE(root.empty());
  const std::string expected = savedThroughText(root, true);
  struct Case {
    const char *name;
    std::string content;
    bool found;
    Json others;
  } cases[] = {
      {"root first", "{\"root\":" + root + ",\"scripts\":{\"lst\":[]},\"qna\":[1]}", true,
       Json{{"scripts", {{"lst", Json::array()}}}, {"qna", {1}}}},
      {"root last, a repeated key", "{\"qna\":[0],\"root\":" + root + ",\"qna\":[2]}", true,
       Json{{"qna", {2}}}},
      {"an integer simdjson refuses", "{\"big\":123456789012345678901234567890,\"root\":" + root + "}", true,
       Json{{"big", 123456789012345678901234567890.0}}},
      {"no root", "{\"lines\":[]}", false, Json::object()},
      {"a root that is no map", "{\"root\":[1]}", false, Json::object()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VxeDoc doc;
    doc.loadStored("{\"u\":1,\"c\":[\"kept\"]}");
    const std::string kept = doc.storedText(true);
    Json others = Json::object();
    EXPECT_EQ(doc.loadStoredMember(c.content, "root", others), c.found);
    EXPECT_EQ(others, c.others);
    EXPECT_EQ(doc.storedText(true), c.found ? expected : kept);
  }
  VxeDoc doc;
  Json others;
  EXPECT_THROW(doc.loadStoredMember("[1]", "root", others), DocReadError);
  EXPECT_THROW(doc.loadStoredMember("{\"root\":", "root", others), DocReadError);
}
