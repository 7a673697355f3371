// The club list: the caller's clubs, and the newest of everyone else's up to a count and a size.
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

class ClubList : public CoreFixture {
 protected:
  explicit ClubList(Limits limits = {}) : CoreFixture(limits) {}
  void SetUp() override {
    a = signIn("a@x.org");
    b = signIn("b@x.org");
  }
  int64_t makeClub(const std::string &s, const Json &attr = Json::object()) {
    return run({{"uid", 0}, {"name", "c"}, {"attr", attr.dump()}, {"type", "clubPut"}}, s)["uid"];
  }
  std::vector<int64_t> others(const std::string &s) {
    const Json reply = run({{"type", "clubList"}}, s);
    std::vector<int64_t> uids;
    for (const Json &c : reply["globalList"]) uids.push_back(c["uid"]);
    return uids;
  }
  std::string a, b;
};

// Every club of the server is another's to most users: a user who made thousands made every
// other user's list as long.
TEST_F(ClubList, OnlyTheNewestHundredOtherClubsAreListedOldestOfThemFirst) {
  std::vector<int64_t> made;
  for (int i = 0; i < 105; ++i) made.push_back(makeClub(a));
  const int64_t own = makeClub(b);
  EXPECT_EQ(others(b), std::vector<int64_t>(made.begin() + 5, made.end()));
  const Json mine = run({{"type", "clubList"}}, b)["clubList"];
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["uid"], own);
}

class SmallPageClubList : public ClubList {
 protected:
  SmallPageClubList() : ClubList(Limits{.pullBytes = 3000}) {}
};

TEST_F(SmallPageClubList, OtherClubsAreListedUpToThePageSize) {
  std::vector<int64_t> made;
  for (int i = 0; i < 5; ++i) made.push_back(makeClub(a, {{"d", std::string(950, 'd')}}));
  EXPECT_EQ(others(b), (std::vector<int64_t>{made[3], made[4]}));
  // One alone over the size is still listed.
  const int64_t large = makeClub(a, {{"d", std::string(5000, 'd')}});
  EXPECT_EQ(others(b), (std::vector<int64_t>{large}));
}

}  // namespace
}  // namespace vxserver
