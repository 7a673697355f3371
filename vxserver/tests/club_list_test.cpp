// The lists of the clubs: the club list (the caller's clubs, and the newest of everyone else's up
// to a count and a size) and a post's comments, which come in one list.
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

class SmallComments : public ClubList {
 protected:
  SmallComments() : ClubList(Limits{.maxCommentBytes = 100, .maxCommentsPerPost = 3}) {}
  Json comment(int64_t board, int64_t post, const std::string &text, int64_t nid = 0) {
    return run({{"boardUid", board},
                {"postNid", post},
                {"nid", nid},
                {"pid", 0},
                {"attr", "{}"},
                {"data", Json{{"text", text}}.dump()},
                {"type", "boardCmtPut2"}},
               a);
  }
};

// A post's comments have no pages: each comment is kept short and a post holds a few hundred,
// or one post's list would grow without a bound.
TEST_F(SmallComments, APostHoldsAFewShortComments) {
  const int64_t club = makeClub(a);
  const int64_t board =
      run({{"clubUid", club}, {"uid", 0}, {"name", "b"}, {"attr", "{}"}, {"type", "clubBoardPut"}}, a)["uid"];
  const int64_t post = run(postPutCmd(board), a)["nid"];
  EXPECT_EQ(errKey(comment(board, post, std::string(100, 'c'))), "badCmd");
  std::vector<int64_t> made;
  for (int i = 0; i < 3; ++i) made.push_back(comment(board, post, "c" + std::to_string(i))["nid"]);
  EXPECT_EQ(errKey(comment(board, post, "one too many")), "tooManyRequests");
  EXPECT_EQ(errKey(comment(board, post, "edited", made[0])), "no error");
  run({{"st", "d"}, {"boardUid", board}, {"postNid", post}, {"nid", made[1]}, {"type", "boardCmtSet"}}, a);
  EXPECT_EQ(errKey(comment(board, post, "in its place")), "no error");
  EXPECT_EQ(run({{"boardUid", board}, {"postNid", post}, {"type", "boardCmtList2"}}, a)["lst"].size(), 3u);
}

}  // namespace
}  // namespace vxserver
