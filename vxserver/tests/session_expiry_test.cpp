// Sessions and login cookies that lie unused expire: one left on a machine, or taken from it,
// no longer opens the account for ever; in use, neither ends.
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

constexpr int64_t kDayMs = 86'400'000;

class SessionExpiry : public CoreFixture {
 protected:
  Json friendReq(const std::string &s) { return run({{"mts", 0}, {"type", "friendReq"}}, s); }
  Json cookieLogin(const std::string &cookie, const std::string &s) {
    return run({{"email", "a@x.org"}, {"cookie", cookie}, {"type", "loginCookie"}}, s);
  }
  std::string login(const std::string &s) {
    return run({{"email", "a@x.org"}, {"authen", "password1"}, {"type", "login"}}, s)["cookie"];
  }
};

TEST_F(SessionExpiry, ASessionInUseLastsAndOneLeftUnusedEnds) {
  const Limits limits;
  const std::string used = signIn("a@x.org");
  const std::string left = newSession();
  login(left);
  // A week's idle time is the limit; a session used every six days outlives many weeks.
  for (int i = 0; i < 10; ++i) {
    clock.ms += 6 * kDayMs;
    EXPECT_EQ(errKey(friendReq(used)), "no error") << i;
  }
  EXPECT_EQ(errKey(friendReq(left)), "invalidSession");
  // The next session opened takes the idle ones out of the database.
  EXPECT_TRUE(store->session(sha256Hex(left)));
  newSession();
  EXPECT_FALSE(store->session(sha256Hex(left)));
  EXPECT_TRUE(store->session(sha256Hex(used)));
  // Exactly at the limit it still works; a second later it does not.
  clock.ms += limits.sessionIdleSec * 1000;
  EXPECT_EQ(errKey(friendReq(used)), "no error");
  clock.ms += limits.sessionIdleSec * 1000 + 1000;
  EXPECT_EQ(errKey(friendReq(used)), "invalidSession");
}

TEST_F(SessionExpiry, ACookieLastsWhileItSignsInOrItsSessionsAreUsedAndEndsUnused) {
  const Limits limits;
  signIn("a@x.org");
  const std::string kept = login(newSession());
  const std::string unused = login(newSession());
  // Every start of the client signs in with the cookie on a new session: for a year it works.
  for (int i = 0; i < 12; ++i) {
    clock.ms += 30 * kDayMs;
    const Json r = cookieLogin(kept, newSession());
    EXPECT_TRUE(r.contains("uid")) << i << r.dump();
  }
  EXPECT_EQ(errKey(cookieLogin(unused, newSession())), "invalidCookie");
  // A session signed in with it keeps it alive too, as long as the session is used.
  const std::string s = newSession();
  ASSERT_TRUE(cookieLogin(kept, s).contains("uid"));
  for (int i = 0; i < 20; ++i) {
    clock.ms += 6 * kDayMs;
    ASSERT_EQ(errKey(friendReq(s)), "no error") << i;
  }
  EXPECT_TRUE(cookieLogin(kept, newSession()).contains("uid"));
  // Unused past the limit, it signs in no more.
  clock.ms += (limits.cookieIdleSec + 1) * 1000;
  EXPECT_EQ(errKey(cookieLogin(kept, newSession())), "invalidCookie");
}

}  // namespace
}  // namespace vxserver
