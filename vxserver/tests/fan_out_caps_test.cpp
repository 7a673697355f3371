// What one user can put on others or make one command fan out to: clubs a user is put in
// without consent (each listed whole at every club list of theirs), a club's boards (listed
// with it), the users a note is shared with (each stored change copied to all of them in the
// same command), and friends, added without consent and listed whole at each sign-in. Each
// has a cap, refused as "tooManyRequests".
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

class FanOutCaps : public CoreFixture {
 protected:
  FanOutCaps()
      : CoreFixture(Limits{
            .maxClubsPerUser = 3, .maxBoardsPerClub = 2, .maxSharesPerNote = 2, .maxFriendsPerUser = 2}) {}
  Json makeClub(const std::string &s) {
    return run({{"uid", 0}, {"name", "club"}, {"attr", "{}"}, {"type", "clubPut"}}, s);
  }
  Json invite(const std::string &s, int64_t club, const std::string &email) {
    return run(
        {{"clubUid", club}, {"email", email}, {"status", "user"}, {"nick", ""}, {"type", "clubMemberPut"}},
        s);
  }
  Json putBoard(const std::string &s, int64_t club, int64_t uid = 0) {
    return run({{"clubUid", club}, {"uid", uid}, {"name", "board"}, {"attr", "{}"}, {"type", "clubBoardPut"}},
               s);
  }
  Json share(const std::string &s, int64_t note, const std::string &email, const char *act = "ad") {
    return run(
        {{"gsId", "u.0." + std::to_string(note)}, {"email", email}, {"act", act}, {"type", "shareSet"}}, s);
  }
};

TEST_F(FanOutCaps, AUserIsInAFewClubsAtMostMadeOrInvitedTo) {
  const std::string a = signIn("a@x.org"), b = signIn("b@x.org");
  const int64_t mine = makeClub(a)["uid"];
  EXPECT_EQ(errKey(invite(a, mine, "b@x.org")), "no error");
  EXPECT_EQ(errKey(makeClub(a)), "no error");
  EXPECT_EQ(errKey(makeClub(a)), "no error");
  EXPECT_EQ(errKey(makeClub(a)), "tooManyRequests");
  const int64_t theirs = makeClub(b)["uid"];
  EXPECT_EQ(errKey(invite(b, theirs, "a@x.org")), "tooManyRequests");
  // A member already takes no other place: raising or renaming one goes on.
  EXPECT_EQ(errKey(invite(a, mine, "b@x.org")), "no error");
  EXPECT_EQ(run({{"type", "clubList"}}, a)["clubList"].size(), 3u);
}

TEST_F(FanOutCaps, AClubHasAFewBoardsAtMostAndTheyStillChange) {
  const std::string a = signIn("a@x.org");
  const int64_t club = makeClub(a)["uid"];
  const int64_t first = putBoard(a, club)["uid"];
  EXPECT_EQ(errKey(putBoard(a, club)), "no error");
  EXPECT_EQ(errKey(putBoard(a, club)), "tooManyRequests");
  EXPECT_EQ(errKey(putBoard(a, club, first)), "no error");  // a change is no new board
}

TEST_F(FanOutCaps, ANoteIsSharedWithAFewUsersAtMost) {
  const std::string a = signIn("a@x.org");
  for (const char *email : {"b@x.org", "c@x.org", "d@x.org"}) signIn(email);
  const Json added = run(noteAddCmd(0, 0, "n", Json{{"u", 1}, {"c", Json::array({"t"})}}), a);
  const int64_t note = added["dataId"];
  EXPECT_EQ(errKey(share(a, note, "b@x.org")), "no error");
  EXPECT_EQ(errKey(share(a, note, "c@x.org")), "no error");
  EXPECT_EQ(errKey(share(a, note, "d@x.org")), "tooManyRequests");
  // Ending a share makes room.
  EXPECT_EQ(errKey(share(a, note, "b@x.org", "dt")), "no error");
  EXPECT_EQ(errKey(share(a, note, "d@x.org")), "no error");
}

TEST_F(FanOutCaps, AUserHasAFewFriendsAtMostAddedEitherWay) {
  const std::string a = signIn("a@x.org"), b = signIn("b@x.org"), c = signIn("c@x.org"),
                    d = signIn("d@x.org");
  const auto add = [&](const std::string &s, const char *email) {
    return errKey(run({{"email", email}, {"type", "friendAdd"}}, s));
  };
  EXPECT_EQ(add(a, "b@x.org"), "no error");
  EXPECT_EQ(add(c, "a@x.org"), "no error");
  EXPECT_EQ(add(a, "d@x.org"), "tooManyRequests");  // A's list is full
  EXPECT_EQ(add(d, "a@x.org"), "tooManyRequests");  // and nobody adds to it either
  EXPECT_EQ(add(a, "b@x.org"), "no error");         // a friend already takes no place
  EXPECT_EQ(add(d, "b@x.org"), "no error");
  EXPECT_EQ(run({{"mts", 0}, {"type", "friendReq"}}, a)["d_lst"].size(), 2u);
}

}  // namespace
}  // namespace vxserver
