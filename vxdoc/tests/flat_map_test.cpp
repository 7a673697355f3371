// A loaded inline item is held flat and made into its nlohmann map only when asked for: what is
// saved, read, edited, copied and compared must not tell the two forms apart.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vxdoc/core/content.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"

namespace {

std::string rootWith(const std::string &content) {
  return R"({"u":1,"a":{"p":1},"c":[""],"l":[{"u":2,"a":{},"c":[)" + content +
         R"(]},{"u":99,"a":{"p":1},"c":[]}]})";
}

// The saved text through the tree reader and writer, which never hold a map flat.
std::string savedThroughTree(const std::string &bytes) {
  VxeDoc doc;
  doc.initRoot(Json::parse(bytes));
  return doc.jsonGetRoot(false).dump();
}

const CNode &firstMap(const VxeDoc &doc) {
  for (const CNode &n : doc.lineByUid(2)->content())
    if (n.isMap()) return n;
  throw std::logic_error("no map");
}

// Maps of every kind of scalar, held flat, and ones the reader repairs, that nest or repeat a
// key, which stay nlohmann's.
struct MapCase {
  const char *map;
  bool flat;
};
const MapCase kMaps[] = {
    {R"({"ty":"im","itype":"attach","id":"g1.7","ow":640,"oh":480,"scale":0.3})", true},
    {R"({"ty":"im","n":-12,"big":18446744073709551615,"r":1e20,"z":-0.0,"one":1.0,"t":true,"f":false,"x":null})",
     true},
    {R"({"ty":"im","s":"\"quoted\"\\ \u00e9 \ud83d\ude00 \u0001 /","":"empty key","v":"a value","n":1})",
     true},
    {R"({"id":"ty last","n":1,"ty":"im"})", true},
    {R"({"ty":"fb","v":"b"})", false},  // small maps of text, shared from line to line instead
    {R"({"ty":"at","id":"legacy attachment"})", false},
    {R"({"id":"no ty at all"})", false},
    {R"({"ty":"im","nested":{"k":[1,2]}})", false},
    {R"({"ty":"im","ow":1,"id":"x","ow":2})", false},
    {R"({"ty":7,"v":"ty not text"})", false},
};

TEST(FlatMap, AnUntouchedMapSavesAsItsNlohmannFormWould) {
  for (const MapCase &c : kMaps) {
    const char *m = c.map;
    const std::string note = rootWith(std::string(R"("a",)") + m + R"(,"b")");
    VxeDoc doc;
    doc.loadStored(note);
    EXPECT_EQ(firstMap(doc).flatFields().empty(), !c.flat) << m;
    const std::string untouched = doc.storedText(false);
    EXPECT_EQ(untouched, savedThroughTree(note)) << m;
    // Once the map is made, the same bytes again, and the map is the one the tree reader makes.
    const Json &made = firstMap(doc).map();
    EXPECT_EQ(doc.storedText(false), untouched) << m;
    EXPECT_EQ(doc.jsonGetRoot(false).dump(), untouched) << m;
    EXPECT_EQ(&firstMap(doc).map(), &made) << m;  // made once
  }
}

TEST(FlatMap, AnEditedMapIsSavedEdited) {
  VxeDoc doc;
  doc.loadStored(rootWith(std::string(R"("a",)") + kMaps[0].map));
  VxeLine *line = doc.lineByUid(2);
  Json edited = firstMap(doc).map();
  edited["ow"] = 800;
  edited["cap"] = "new";
  std::vector<qint64> ids = line->ids();
  line->contentReplace(Content{line->content()[0], CNode(edited)}, &ids);
  const std::string saved = doc.storedText(false);
  EXPECT_NE(
      saved.find(R"({"ty":"im","itype":"attach","id":"g1.7","ow":800,"oh":480,"scale":0.3,"cap":"new"})"),
      std::string::npos)
      << saved;
  VxeDoc again;
  again.loadStored(saved);
  EXPECT_EQ(again.storedText(false), saved);
  EXPECT_EQ(firstMap(again).map(), edited);
}

TEST(FlatMap, CopiesAndComparisonsSeeTheSameMapBeforeAndAfterItIsMade) {
  VxeDoc a, b;
  a.loadStored(rootWith(kMaps[0].map));
  b.loadStored(rootWith(kMaps[0].map));
  const CNode before = firstMap(a);
  ASSERT_FALSE(before.flatFields().empty());
  const Json expected = Json::parse(kMaps[0].map);
  const CNode asJson(expected);
  // Two flat maps of the same fields, and a flat one beside the same map made from nlohmann's.
  EXPECT_EQ(before, firstMap(b));
  EXPECT_EQ(before, asJson);
  EXPECT_EQ(asJson, before);
  EXPECT_EQ(before.map(), expected);
  const CNode after = firstMap(a);
  EXPECT_EQ(after.map(), expected);
  EXPECT_EQ(before, after);
  EXPECT_EQ(after.ty(), "im");
  EXPECT_TRUE(after.isItem());
  Json other = expected;
  other["ow"] = 641;
  EXPECT_FALSE(before == CNode(other));
  VxeDoc c;
  c.loadStored(rootWith(Json(other).dump()));
  EXPECT_FALSE(firstMap(c) == firstMap(b));
}

// Threads that read the same map at once all get the one map kept.
TEST(FlatMap, ThreadsThatMakeTheMapAtOnceShareOne) {
  for (int round = 0; round < 50; ++round) {
    VxeDoc doc;
    doc.loadStored(rootWith(kMaps[1].map));
    const CNode &n = firstMap(doc);
    std::vector<const Json *> seen(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &n.map(); });
    for (std::thread &t : threads) t.join();
    for (const Json *j : seen) EXPECT_EQ(j, seen[0]);
    EXPECT_EQ(*seen[0], Json::parse(kMaps[1].map));
  }
}

}  // namespace
