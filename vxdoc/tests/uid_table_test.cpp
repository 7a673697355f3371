// The uid table against a node map under random adds, erases and regrowth.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "vxdoc/json_depth.h"
#include "vxdoc/uid_table.h"

namespace {

VxeLine *fake(qint64 uid) {
  // Unsigned arithmetic: uids at the reader's ends would overflow a signed product.
  return reinterpret_cast<VxeLine *>(static_cast<quintptr>(uid) * 16 + 8);
}

TEST(UidTable, FollowsANodeMapUnderAddsAndErases) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Uids close together (as handed out), a few far apart and negative, at the reader's ends.
    auto uid = [&]() -> qint64 {
      switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:
          return std::uniform_int_distribution<qint64>(-kMaxId, kMaxId)(rng);
        case 1:
          return std::uniform_int_distribution<int>(0, 1)(rng) ? kMaxId : -kMaxId;
        default:
          return std::uniform_int_distribution<qint64>(0, 3000)(rng);
      }
    };
    UidTable table;
    std::map<qint64, VxeLine *> plain;
    for (int step = 0; step < 20000; ++step) {
      qint64 u = uid();
      if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
        ASSERT_EQ(table.erase(u), plain.erase(u) == 1) << u;
      } else {
        auto [held, added] = table.emplace(u, fake(u + step));
        auto [it, plainAdded] = plain.emplace(u, fake(u + step));
        ASSERT_EQ(added, plainAdded) << u;
        ASSERT_EQ(held, it->second) << u;
      }
      ASSERT_EQ(table.size(), plain.size());
      qint64 probe = uid();
      auto it = plain.find(probe);
      ASSERT_EQ(table.find(probe), it == plain.end() ? nullptr : it->second) << probe;
    }
    std::map<qint64, VxeLine *> listed;
    table.forEach([&](qint64 u, VxeLine *l) { listed.emplace(u, l); });
    EXPECT_EQ(listed, plain);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(plain.empty() ? 1 : plain.begin()->first), nullptr);
  }
}

}  // namespace
