// The compact attribute map, checked against an nlohmann map under random edits: entries move
// between value slots, shared constants and the nlohmann form, and each move is a place where a
// value, its number kind or the order of the keys can be lost.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vxdoc/core/attr_map.h"

namespace {

// Equal as the stored form sees it and as callers read it: same keys in the same order, same
// values of the same kind (an unsigned 1 stays unsigned).
bool sameKinds(const Json &a, const Json &b) {
  if (a.type() != b.type()) return false;
  if (a.is_object() || a.is_array()) {
    if (a.size() != b.size()) return false;
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j)
      if ((a.is_object() && i.key() != j.key()) || !sameKinds(*i, *j)) return false;
    return true;
  }
  return a == b;
}

void expectSameMap(const AttrMap &m, const Json &plain, const std::vector<std::string> &keys) {
  ASSERT_TRUE(sameKinds(m.toJson(), plain)) << m.toJson().dump() << " / " << plain.dump();
  EXPECT_EQ(m.size(), plain.size());
  EXPECT_EQ(m.empty(), plain.empty());
  for (const std::string &k : keys) {
    const Json *v = m.find(k);
    auto it = plain.find(k);
    ASSERT_EQ(v != nullptr, it != plain.end()) << k;
    if (v) {
      EXPECT_TRUE(sameKinds(*v, *it)) << k << ": " << v->dump();
    }
  }
  Json walked = Json::object();
  m.forEach([&](std::string_view k, const Json &v) { walked[std::string(k)] = v; });
  EXPECT_TRUE(sameKinds(walked, plain));
  EXPECT_TRUE(m == AttrMap(plain));
}

TEST(AttrMap, FollowsAnNlohmannMapUnderRandomEdits) {
  // Named keys are held inside the object, "zz" is not; the values mix the shared constants
  // (integer and unsigned 1) with look-alikes that must keep their own kind.
  const std::vector<std::string> keys{"p", "m", "t", "i", "f", "toc", "zz"};
  const std::vector<Json> values{
      Json(1),       Json(1u),   Json(0),     Json(7u),          Json(-1),
      Json(1.0),     Json(true), Json("num"), Json(1779000000u), Json::array({1, 2}),
      Json{{"a", 1}}};
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto below = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    // Mostly named keys, so that the map stays small and inside the object often.
    auto key = [&] { return keys[below(keys.size() * 4) % (keys.size() - 1) + (below(12) == 0 ? 1 : 0)]; };
    AttrMap m;
    Json plain = Json::object();
    for (int step = 0; step < 800; ++step) {
      switch (below(6)) {
        case 0:
        case 1:
        case 2: {
          std::string k = key();
          Json v = values[below(values.size())];
          m.set(k, v);
          plain[k] = v;
          break;
        }
        case 3: {
          std::string k = key();
          EXPECT_EQ(m.erase(k), plain.erase(k) > 0);
          break;
        }
        case 4: {  // a whole map read at once, as the reader and restores give it
          Json map = Json::object();
          for (size_t n = below(5); n > 0; --n) map[key()] = values[below(values.size())];
          m.assign(map);
          plain = map;
          break;
        }
        case 5: {  // copies and moves keep everything
          AttrMap copy = m;
          AttrMap moved = std::move(copy);
          m = moved;
          break;
        }
      }
      expectSameMap(m, plain, keys);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(AttrMap, ComparesAsNlohmannMapsDo) {
  // Order counts, number kinds compare by value, and the form holding a map does not count.
  struct Case {
    const char *a;
    const char *b;
    bool equal;
  };
  const Case cases[] = {
      {R"({"p": 1, "m": 5})", R"({"p": 1, "m": 5})", true},
      {R"({"p": 1, "m": 5})", R"({"m": 5, "p": 1})", false},
      {R"({"p": 1, "m": 5})", R"({"p": 1, "m": 6})", false},
      {R"({"p": 1, "m": 5, "zz": 2})", R"({"p": 1, "m": 5, "zz": 2})", true},
      {R"({"p": 1, "m": 5, "t": "num"})", R"({"p": 1, "m": 5})", false},
      {R"({"p": 2, "m": 5, "t": "num"})", R"({"p": 2, "m": 5, "t": "num"})", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(AttrMap(Json::parse(c.a)) == AttrMap(Json::parse(c.b)), c.equal);
  }
  // An integer 1 set in code equals the unsigned 1 a read gives, as nlohmann has it.
  AttrMap set;
  set.set("p", 1);
  EXPECT_TRUE(set == AttrMap(Json::parse(R"({"p": 1})")));
  EXPECT_TRUE(set.find("p")->is_number_integer() && !set.find("p")->is_number_unsigned());
}

}  // namespace
