// Content lists: measuring, mapping positions, inserting, cutting and normalising.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vxdoc/core/content.h"
#include "vxdoc/core/txt_style.h"

namespace {

Content C(const char *json) {
  return contentFromJson(Json::parse(json));
}
std::string J(const Content &c) {
  return contentToJson(c).dump();
}

const char *kImg = R"({"ty": "im", "itype": "attach", "id": "k", "ow": 1, "oh": 1})";

TEST(Content, LengthTextAndEmptiness) {
  struct Case {
    std::string list;
    int length;
    std::u16string text;
    bool empty;
  } cases[] = {
      {std::string(R"(["ab", {"ty": "fb", "v": "b"}, )") + kImg + R"(, "c"])", 4, u"ab\uFFFCc", false},
      {R"(["a", {"x": 1}, "b"])", 2, u"ab", false},
      {R"(["", {"ty": "fb", "v": "b"}])", 0, u"", true},
      {std::string("[") + kImg + "]", 1, u"\uFFFC", false},
      // A surrogate pair is two code units, so two positions.
      {R"(["a\ud83d\ude00b"])", 4, u"a\U0001F600b", false},
  };
  for (const Case &c : cases) {
    Content list = C(c.list.c_str());
    EXPECT_EQ(cnodeLength(list), c.length) << c.list;
    EXPECT_EQ(cnode2str(list), QString::fromStdU16String(c.text)) << c.list;
    EXPECT_EQ(cnodeIsEmpty(list), c.empty) << c.list;
  }
}

TEST(Content, PositionToIndexFindsAnItemByThePositionAfterIt) {
  Content list = C((std::string(R"(["ab", )") + kImg + R"(, "c"])").c_str());
  struct Case {
    int pos, index;
  } cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 1}, {4, -1}};
  for (const Case &c : cases) EXPECT_EQ(cnodeIndex(list, c.pos), c.index) << c.pos;
  EXPECT_EQ(cnodePos(list, 2), 3);
  EXPECT_EQ(cnodePos(list, 3), -1);
}

TEST(Content, CharAtWithAndWithoutPre) {
  Content list = C(R"(["ab", "cd"])");
  QString text;
  int offset = -2;
  auto visit = [&](const QString &t, int, int o) { text = t, offset = o; };
  cnodeCharAt(list, 2, visit, true);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(offset, 2);
  cnodeCharAt(list, 2, visit, false);
  EXPECT_EQ(text, "cd");
  EXPECT_EQ(offset, 0);
}

TEST(Content, ContainsAscii) {
  EXPECT_FALSE(cnodeContainsAscii(C(R"(["한글"])")));
  EXPECT_TRUE(cnodeContainsAscii(C(R"(["한 글"])")));
  EXPECT_TRUE(cnodeContainsAscii(C(R"(["한1"])")));
}

const char *B = R"({"ty": "fb", "v": "b"})";
const char *E = R"({"ty": "fb", "v": ""})";

std::string list(std::initializer_list<std::string> parts) {
  std::string out = "[";
  for (const std::string &p : parts) out += (out.size() > 1 ? ", " : "") + p;
  return out + "]";
}

// An element holds a run or a map in one 24-byte slot: a copy shares the map, a moved map leaves
// the source an empty run, assignment between the two kinds frees what was there (the sanitizer
// build's leak check and use-after-free check watch this), and the kind and width come out
// right after each.
TEST(Content, ElementCopyMoveAndAssignAcrossKinds) {
  EXPECT_EQ(sizeof(CNode), 24u);
  EXPECT_EQ(sizeof(Content), 32u);
  struct Made {
    const char *name;
    std::function<CNode()> make;
    CNode::Kind kind;
    int width;
  } made[] = {
      {"empty run", [] { return CNode(QString()); }, CNode::Kind::text, 0},
      {"literal", [] { return CNode(QStringLiteral("static text")); }, CNode::Kind::text, 11},
      {"run", [] { return CNode(QString("a run long enough to live on the heap")); }, CNode::Kind::text, 37},
      {"marker", [] { return CNode(Json::parse(B)); }, CNode::Kind::style, 0},
      {"no ty",
       [] {
         return CNode(Json{{"x", 1}});
       },
       CNode::Kind::style, 0},
      {"item", [] { return CNode(Json::parse(kImg)); }, CNode::Kind::item, 1},
      {"attachment",
       [] {
         return CNode(Json{{"ty", "at"}, {"id", "k"}});
       },
       CNode::Kind::attach, 1},
      {"link",
       [] {
         return CNode(Json{{"ty", "lk"}, {"v", "u"}});
       },
       CNode::Kind::link, 0},
      {"underline",
       [] {
         return CNode(Json{{"ty", "ul"}});
       },
       CNode::Kind::underline, 0},
  };
  auto check = [](const CNode &n, const Made &m, const std::string &what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(n.kind(), m.kind);
    EXPECT_EQ(n.isText(), m.kind == CNode::Kind::text);
    EXPECT_EQ(n.isMap(), m.kind != CNode::Kind::text);
    EXPECT_EQ(n.width(), m.width);
    EXPECT_EQ(n, m.make());
    if (n.isText()) {
      EXPECT_EQ(n.text(), m.make().text());
      EXPECT_EQ(n.ty(), "");
    } else {
      EXPECT_EQ(n.map(), m.make().map());
    }
  };
  for (const Made &a : made) {
    check(a.make(), a, a.name);
    CNode copy = a.make();
    CNode copied(copy);
    if (copy.isMap()) {
      EXPECT_EQ(&copy.map(), &copied.map()) << a.name << ": a copy shares the map";
    }
    CNode moved(std::move(copy));
    EXPECT_TRUE(copy.isText()) << a.name;
    EXPECT_TRUE(copy.text().isEmpty()) << a.name;
    check(moved, a, std::string(a.name) + " moved");
    check(copied, a, std::string(a.name) + " copied");
    copied = copied;
    check(copied, a, std::string(a.name) + " assigned to itself");
    for (const Made &b : made) {
      std::string what = std::string(a.name) + " <- " + b.name;
      CNode x = a.make(), y = b.make();
      x = y;
      check(x, b, what + " (copy)");
      check(y, b, what + " (copy source)");
      CNode z = a.make();
      z = std::move(y);
      check(z, b, what + " (move)");
      // As with QString, a run moved onto a run may leave the old text in the source.
      EXPECT_TRUE(y.isText()) << what;
      if (b.kind != CNode::Kind::text) {
        EXPECT_TRUE(y.text().isEmpty()) << what;
      }
      // A run changed through its reference keeps the element a run of the new width.
      if (z.isText()) {
        z.text() += "xy";
        EXPECT_EQ(z.width(), b.width + 2) << what;
      }
    }
  }
}

TEST(Content, Insert) {
  const std::string x = R"("x")";
  struct Case {
    std::string before;
    int pos;
    std::string after;
  } cases[] = {
      // After a space, typed text takes the styles that begin behind it.
      {list({B, R"("bold ")", E, R"("rest")"}), 5, list({B, R"("bold ")", E, x, R"("rest")"})},
      {list({B, R"("bold")", E, R"("rest")"}), 4, list({B, R"("bold")", x, R"("")", E, R"("rest")"})},
      // The run is split even at its end; the empty part waits for normalisation.
      {list({R"("ab")"}), -1, list({R"("ab")", x, R"("")"})},
      {list({R"("ab")"}), 9, list({R"("ab")", x, R"("")"})},
      {list({R"("ab")"}), -5, list({R"("ab")", x, R"("")"})},
      {list({}), 0, list({x})},
      {list({R"("a")", kImg}), 1, list({R"("a")", x, R"("")", kImg})},
      // Typing at the end of a result goes behind the closing marker.
      {list({R"({"ty": "expression", "v": "e"})", R"("1+1")", R"({"ty": "expression", "v": "r"})", R"("=2")",
             R"({"ty": "expression", "v": ""})", R"("z")"}),
       5,
       list({R"({"ty": "expression", "v": "e"})", R"("1+1")", R"({"ty": "expression", "v": "r"})", R"("=2")",
             R"({"ty": "expression", "v": ""})", x, R"("z")"})},
      // At the end of the expression text the text grows.
      {list({R"({"ty": "expression", "v": "e"})", R"("1+1")", R"({"ty": "expression", "v": "r"})", R"("=2")",
             R"({"ty": "expression", "v": ""})"}),
       3,
       list({R"({"ty": "expression", "v": "e"})", R"("1+1")", x, R"("")", R"({"ty": "expression", "v": "r"})",
             R"("=2")", R"({"ty": "expression", "v": ""})"})},
      // A result without its closing marker gets one first.
      {list({R"({"ty": "expression", "v": "e"})", R"("1")", R"({"ty": "expression", "v": "r"})", R"("=1")"}),
       3,
       list({R"({"ty": "expression", "v": "e"})", R"("1")", R"({"ty": "expression", "v": "r"})", R"("=1")",
             R"({"ty": "expression", "v": ""})", x})},
  };
  for (const Case &c : cases) {
    Content content = C(c.before.c_str());
    cnodeInsert(content, c.pos, C("[\"x\"]"));
    EXPECT_EQ(J(content), Json::parse(c.after).dump()) << c.before << " @" << c.pos;
  }
}

TEST(Content, StyleInsert) {
  const char *X = R"({"ty": "fb", "v": "x"})";
  Content c = C(R"(["abcd"])");
  EXPECT_EQ(cnodeStyleInsert(c, 2, "fb", "b", false), 1);
  EXPECT_EQ(J(c), Json::parse(list({R"("ab")", B, R"("cd")"})).dump());
  // Right behind a marker of the same kind nothing is inserted without replace.
  EXPECT_EQ(cnodeStyleInsert(c, 2, "fb", "x", false), 2);
  EXPECT_EQ(c.size(), 3u);
  EXPECT_EQ(cnodeStyleInsert(c, 2, "fb", "x", true), 2);
  EXPECT_EQ(J(c), Json::parse(list({R"("ab")", B, X, R"("cd")"})).dump());
  cnodeArrange(c);
  EXPECT_EQ(J(c), Json::parse(list({R"("ab")", X, R"("cd")"})).dump());
  EXPECT_EQ(cnodeStyleInsert(c, 4, "fi", "i", false), 3);
  EXPECT_EQ(c.back().ty(), "fi");
  Content legacy{CNode(Json::parse(R"({"ty": "at", "id": "k"})"))};
  EXPECT_THROW(cnodeStyleInsert(legacy, 0, "fb", "b", false), std::runtime_error);
}

TEST(Content, StyleInEffect) {
  Content c = C(list({R"("a")", B, R"("bc")", E, R"("d")"}).c_str());
  struct Case {
    int pos;
    std::string value;
  } cases[] = {{0, ""}, {1, "b"}, {2, "b"}, {3, ""}, {4, ""}};
  for (const Case &k : cases) EXPECT_EQ(cnodeStyleGet(c, k.pos, "fb"), k.value) << k.pos;
  // An inline item is found by the position just after it: its own position reads the style of
  // what follows it (the marker behind it counts), the position after it what stands before it.
  Content item = C(list({R"("ab")", kImg, B, R"("c")"}).c_str());
  EXPECT_EQ(cnodeStyleGet(item, 2, "fb"), "b");
  EXPECT_EQ(cnodeStyleGet(item, 3, "fb"), "");
  EXPECT_EQ(cnodeStyleNextIdx(c, 2, "fb"), 3);
  EXPECT_EQ(cnodeStyleNextIdx(c, 4, "fb"), -1);
}

TEST(Content, Cut) {
  struct Case {
    std::string list;
    int start, end;
    std::string cut;
  } cases[] = {
      {list({B, R"("abcd")"}), 1, 3, list({B, R"("bc")", E})},
      {list({R"("ab")", kImg, R"("cd")"}), 1, 4, list({R"("b")", kImg, R"("c")"})},
      {list({R"("ab")", B, R"("cd")"}), 0, -1, list({R"("ab")", B, R"("cd")"})},
      {list({R"("ab")", B, R"("cd")"}), 3, 4, list({B, R"("d")", E})},
      {list({B, R"("ab")"}), 0, -1, list({B, R"("ab")"})},
      {list({B, R"("ab")"}), 0, 2, list({B, R"("ab")", E})},
      // An end before the start used to give the rest of the run.
      {list({R"("abcd")"}), 3, 1, list({R"("")"})},
  };
  for (const Case &c : cases)
    EXPECT_EQ(J(cnodeCut(C(c.list.c_str()), c.start, c.end)), Json::parse(c.cut).dump()) << c.list;
}

TEST(Content, Arrange) {
  const char *U = R"({"ty": "ud", "v": "1"})", *R = R"({"ty": "fc", "v": "r"})";
  struct Case {
    std::string before, after;
  } cases[] = {
      {list({B, E, R"("x")"}), list({R"("x")"})},
      {list({R"("a")", R"("")", R"("b")"}), list({R"("ab")"})},
      {list({U, R, R"("x")"}), list({R, U, R"("x")"})},
      {list({B, R"("a")", B, R"("c")"}), list({B, R"("ac")"})},
      {list({E, R"("x")"}), list({R"("x")"})},
      {list({B, U}), list({})},
      {list({kImg, B}), list({kImg, B})},
      // Values and kinds longer than an element keeps in place are compared as strings.
      {list({R"({"ty": "fc", "v": "#ff0000"})", R"("a")", R"({"ty": "fc", "v": "#ff0000"})", R"("b")"}),
       list({R"({"ty": "fc", "v": "#ff0000"})", R"("ab")"})},
      {list({R"({"ty": "fc", "v": "#ff0000"})", R"("a")", R"({"ty": "fc", "v": "#ff0001"})", R"("b")"}),
       list({R"({"ty": "fc", "v": "#ff0000"})", R"("a")", R"({"ty": "fc", "v": "#ff0001"})", R"("b")"})},
      {list({R"({"ty": "fc", "v": "abcdef"})", R"("a")", R"({"ty": "fc", "v": "abcdeg"})", R"("b")",
             R"({"ty": "fc", "v": "abcdeg"})", R"("c")"}),
       list({R"({"ty": "fc", "v": "abcdef"})", R"("a")", R"({"ty": "fc", "v": "abcdeg"})", R"("bc")"})},
      {list({R"({"ty": "long kind A", "v": "1"})", R"("a")", R"({"ty": "long kind B", "v": "1"})", R"("b")",
             R"({"ty": "long kind A", "v": "1"})", R"("c")"}),
       list({R"({"ty": "long kind A", "v": "1"})", R"("a")", R"({"ty": "long kind B", "v": "1"})",
             R"("bc")"})},
      {list({R"({"ty": "long kind A", "v": "1"})", R"({"ty": "long kind A", "v": "2"})", R"("x")"}),
       list({R"({"ty": "long kind A", "v": "2"})", R"("x")"})},
  };
  for (const Case &c : cases) {
    Content content = C(c.before.c_str());
    cnodeArrange(content);
    EXPECT_EQ(J(content), Json::parse(c.after).dump()) << c.before;
  }
}

// Typing skips normalising a line that cnodeArranged calls normal: over every list of up to
// five elements drawn from runs, markers that override, repeat, close or reorder each other, an
// item and a link, it says exactly whether cnodeArrange would change the list.
TEST(Content, ArrangedSaysWhetherArrangeChangesTheList) {
  const char *kElements[] = {R"("a")",
                             R"("")",
                             B,
                             E,
                             R"({"ty": "fb", "v": "c"})",
                             R"({"ty": "fc", "v": "r"})",
                             R"({"ty": "ud", "v": "1"})",
                             kImg,
                             R"({"ty": "lk", "v": "x"})"};
  const int kinds = int(std::size(kElements));
  int lists = 0, arranged = 0;
  for (int n = 0; n <= 5; ++n) {
    int total = 1;
    for (int i = 0; i < n; ++i) total *= kinds;
    for (int code = 0; code < total; ++code) {
      std::string json = "[";
      for (int i = 0, c = code; i < n; ++i, c /= kinds)
        json += std::string(i ? ", " : "") + kElements[c % kinds];
      json += "]";
      Content content = C(json.c_str());
      Content normal = content;
      cnodeArrange(normal);
      bool unchanged = J(normal) == J(content);
      ASSERT_EQ(cnodeArranged(content), unchanged) << json;
      ASSERT_TRUE(cnodeArranged(normal)) << json;
      ++lists;
      arranged += unchanged;
    }
  }
  // Both answers came up often.
  EXPECT_GT(arranged, lists / 50);
  EXPECT_LT(arranged, lists / 2);
  // A line of many kinds: after ten opened kinds, one that repeats its value, the first or the
  // last of them, a new value, and a kind closed that none opened.
  auto marker = [](int kind, const char *value) {
    return "{\"ty\": \"k" + std::to_string(kind) + "\", \"v\": \"" + value + "\"}";
  };
  std::string opened;
  for (int k = 0; k < 10; ++k) opened += marker(k, "1") + ", ";
  for (const std::string &then : {marker(9, "1"), marker(0, "1"), marker(9, "2"), marker(10, "")}) {
    std::string json = "[" + opened + R"("x", )" + then + R"(, "y"])";
    Content content = C(json.c_str());
    Content normal = content;
    cnodeArrange(normal);
    EXPECT_EQ(cnodeArranged(content), J(normal) == J(content)) << json;
  }
}

// Markers are compared by kind and value through codes kept in the element; whatever the
// length of the strings (around the 6 and 7 bytes kept in place, equal prefixes, bytes above
// 127, a NUL), the comparisons say what comparing the strings says.
TEST(Content, MarkerKindAndValueComparisons) {
  const std::string strings[] = {"",
                                 "b",
                                 "fb",
                                 "fc",
                                 "abcdef",
                                 "abcdeg",
                                 "abcdefg",
                                 "abcdefh",
                                 "abcdefgh",
                                 "#ff0000",
                                 "#ff0001",
                                 "expression",
                                 "expressioN",
                                 "\u00e9t\u00e9",
                                 std::string("a\0b", 3),
                                 std::string("a\0c", 3)};
  std::vector<CNode> maps;
  for (const std::string &s : strings) maps.emplace_back(Json{{"ty", s}, {"v", s}});
  const CNode run(QString("fb"));
  for (size_t i = 0; i < maps.size(); ++i) {
    const CNode &a = maps[i];
    EXPECT_EQ(a.ty(), strings[i]);
    EXPECT_EQ(a.value(), strings[i]);
    EXPECT_EQ(a.valueEmpty(), strings[i].empty()) << i;
    EXPECT_FALSE(a.sameTy(run)) << i;
    EXPECT_FALSE(run.sameTy(a)) << i;
    EXPECT_EQ(a.sameValue(run), strings[i].empty()) << i;
    for (size_t k = 0; k < maps.size(); ++k) {
      bool same = strings[i] == strings[k];
      EXPECT_EQ(a.tyIs(strings[k]), same) << i << " " << k;
      EXPECT_EQ(a.sameTy(maps[k]), same) << i << " " << k;
      EXPECT_EQ(a.sameValue(maps[k]), same) << i << " " << k;
    }
  }
  EXPECT_FALSE(run.tyIs("fb"));
  EXPECT_FALSE(run.tyIs(""));
  EXPECT_TRUE(run.valueEmpty());
  // "v" missing or not text reads as "".
  EXPECT_TRUE(CNode(Json{{"ty", "fb"}}).valueEmpty());
  EXPECT_TRUE(CNode(Json{{"ty", "fb"}, {"v", 1}}).sameValue(CNode(Json{{"ty", "fb"}, {"v", ""}})));
}

TEST(Content, StyleKinds) {
  EXPECT_EQ(TxtStyle::fromStr("fb"), TxtStyle::fb);
  EXPECT_EQ(TxtStyle::fromStr("zz"), TxtStyle::uk);
  // Every kind finds its own constant, short keys compared as words and long ones as strings;
  // a key that only shares a prefix, a length or bytes with one finds none.
  for (const TxtStyle *k : {&TxtStyle::sr, &TxtStyle::ud, &TxtStyle::fb, &TxtStyle::fi, &TxtStyle::fs,
                            &TxtStyle::fc, &TxtStyle::ss, &TxtStyle::cd, &TxtStyle::formula,
                            &TxtStyle::expression, &TxtStyle::bc, &TxtStyle::lbs, &TxtStyle::lbe,
                            &TxtStyle::st, &TxtStyle::lk, &TxtStyle::ul, &TxtStyle::at, &TxtStyle::im})
    EXPECT_EQ(&TxtStyle::fromStr(k->ty), k) << k->ty;
  for (std::string_view key :
       {std::string_view(""), std::string_view("f"), std::string_view("fbb"), std::string_view("formul"),
        std::string_view("formulas"), std::string_view("expressio"), std::string_view("fb\0", 3),
        std::string_view("uk")})
    EXPECT_EQ(&TxtStyle::fromStr(key), &TxtStyle::uk) << key;
  EXPECT_EQ(TxtStyle::getStyleType(C(list({B}).c_str())[0]), "fb");
  EXPECT_EQ(TxtStyle::getStyleType(C(list({kImg}).c_str())[0]), std::nullopt);
  EXPECT_EQ(TxtStyle::getStyleType(CNode(QString("t"))), std::nullopt);
}

}  // namespace
