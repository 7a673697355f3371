// Accounts and sessions: stored token hashes, sign-in rules, the limits and rates.
#include <QFile>
#include <algorithm>
#include <variant>

#include "cobase/json_parse.h"
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

class AccountTest : public CoreFixture {
 protected:
  Json login(const std::string &s, const std::string &email, const std::string &pw) {
    return run({{"email", email}, {"authen", pw}, {"type", "login"}}, s);
  }
  Json cookieLogin(const std::string &s, const std::string &email, const std::string &cookie) {
    return run({{"email", email}, {"cookie", cookie}, {"type", "loginCookie"}}, s);
  }
  Json reg(const std::string &s, const std::string &email, const std::string &pw) {
    return run({{"email", email}, {"authen", pw}, {"phone", ""}, {"name", ""}, {"type", "reg"}}, s);
  }
  QByteArray dbBytes() {
    QByteArray all;
    for (const char *f : {"/server.db", "/server.db-wal"}) {
      QFile file(tmp.path() + f);
      if (file.open(QIODevice::ReadOnly)) all += file.readAll();
    }
    return all;
  }
};

TEST_F(AccountTest, TokensAndPasswordsAreStoredOnlyAsHashes) {
  const std::string s = newSession();
  ASSERT_EQ(s.size(), 64u);
  ASSERT_EQ(reg(s, " Mixed@Example.ORG ", "secret-password-77"), Json::object());
  const std::string cookie = login(s, "mixed@example.org", "secret-password-77")["cookie"];
  const QByteArray bytes = dbBytes();
  for (const std::string &secret : {s, cookie, std::string("secret-password-77")})
    EXPECT_FALSE(bytes.contains(QByteArray::fromStdString(secret))) << "stored in the clear: " << secret;
  EXPECT_TRUE(bytes.contains(QByteArray::fromStdString(sha256Hex(s))));
  EXPECT_TRUE(bytes.contains(QByteArray::fromStdString(sha256Hex(cookie))));
  EXPECT_EQ(store->userByEmail("mixed@example.org")->pwHash.rfind("$argon2id$", 0), 0u);
}

TEST_F(AccountTest, ACookieSignsANewSessionInAndAWrongOneIsRefused) {
  const std::string s = signIn("a@x.org");
  const std::string cookie = login(s, "a@x.org", "password1")["cookie"];
  const std::string fresh = newSession();
  EXPECT_EQ(errKey(run({{"ts", 0}, {"type", "chatRoomReq"}}, fresh)), "invalidSession");
  const Json r = cookieLogin(fresh, "A@x.org", cookie);
  EXPECT_EQ(r["uid"], 1000);
  EXPECT_EQ(r["nick"], "a");
  EXPECT_EQ(r["right"], "{}");
  EXPECT_FALSE(r["h_dbTs"].get<std::string>().empty());
  EXPECT_EQ(r["testDev"], false);
  EXPECT_TRUE(run({{"ts", 0}, {"type", "chatRoomReq"}}, fresh).contains("d_lst"));
  EXPECT_EQ(errKey(cookieLogin(newSession(), "a@x.org", cookie + "0")), "invalidCookie");
  EXPECT_EQ(errKey(cookieLogin(newSession(), "b@x.org", cookie)), "invalidCookie");
}

TEST_F(AccountTest, SignUpAndSignInErrors) {
  const std::string s = newSession();
  struct Case {
    const char *what;
    std::function<Json()> run;
    const char *key;
  } cases[] = {
      {"a short password", [&] { return reg(s, "a@x.org", "short"); }, "weakPassword"},
      {"an overlong password", [&] { return reg(s, "a@x.org", std::string(1025, 'p')); }, "badCmd"},
      {"an address without @", [&] { return reg(s, "nobody", "password1"); }, "badCmd"},
      {"a second sign-up",
       [&] {
         reg(s, "a@x.org", "password1");
         return reg(s, "A@X.org", "password2");
       },
       "alreadyUser"},
      {"an unknown user", [&] { return login(s, "b@x.org", "password1"); }, "noUser"},
      {"a wrong password", [&] { return login(s, "a@x.org", "password2"); }, "noPassword"},
      {"Google sign-in",
       [&] {
         return run({{"type", "oauthStart2"}}, s);
       },
       "oauthUnsupported"},
      {"an unknown command",
       [&] {
         return run({{"type", "noSuchCmd"}}, s);
       },
       "unknownCmd"},
      {"a command without type",
       [&] {
         return run({{"ts", 0}}, s);
       },
       "badCmd"},
      {"a data command without a signed-in session",
       [&] {
         return run({{"ts", 0}, {"type", "chatRoomReq"}}, s);
       },
       "invalidSession"},
      {"a forged session",
       [&] {
         return run({{"ts", 0}, {"type", "chatRoomReq"}}, std::string(64, 'a'));
       },
       "invalidSession"},
  };
  for (const Case &c : cases) EXPECT_EQ(errKey(c.run()), c.key) << c.what;
}

TEST_F(AccountTest, FailedSignInsAreLimitedPerAddress) {
  const std::string s = newSession();
  reg(s, "a@x.org", "password1");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(errKey(login(s, "a@x.org", "wrong-password")), "noPassword");
  // Even the right password waits now; another address does not.
  EXPECT_EQ(errKey(login(s, "a@x.org", "password1")), "tooManyAttempts");
  EXPECT_EQ(errKey(login(s, "b@x.org", "password1")), "noUser");
  clock.ms += 15 * 60 * 1000 + 1;
  EXPECT_TRUE(login(s, "a@x.org", "password1").contains("cookie"));
}

// Guesses sent at once have their hashes checked side by side on the workers: each counts from
// its start, or a client with many connections would get far more guesses than the limit.
TEST_F(AccountTest, SignInsStartedAtOnceCountAgainstTheLimitTogether) {
  const std::string s = newSession();
  reg(s, "a@x.org", "password1");
  const std::string cookie = login(s, "a@x.org", "password1")["cookie"];
  struct Guess {
    const char *what;
    Json cmd;
    const char *key;
  } guesses[] = {
      {"a password", {{"email", "a@x.org"}, {"authen", "wrong-password"}, {"type", "login"}}, "noPassword"},
      {"a cookie", {{"email", "a@x.org"}, {"cookie", "forged"}, {"type", "loginCookie"}}, "invalidCookie"},
  };
  for (const Guess &g : guesses) {
    SCOPED_TRACE(g.what);
    Json cmd = g.cmd;
    cmd["session"] = newSession();
    std::vector<std::shared_ptr<Router::Pending>> running;
    std::vector<std::string> answered;
    // From eight addresses: one address queues only a couple of hashes at once.
    for (int i = 0; i < 8; ++i) {
      auto started = router->begin(cmd.dump(), "127.0.0." + std::to_string(i + 1));
      if (auto *p = std::get_if<std::shared_ptr<Router::Pending>>(&started))
        running.push_back(*p);
      else
        answered.push_back(errKey(Json::parse(std::get<Router::Outcome>(started).body)));
    }
    // Five are under way (or answered) before the sixth starts; the rest wait.
    EXPECT_EQ(int(running.size() + std::count(answered.begin(), answered.end(), g.key)), 5);
    EXPECT_EQ(std::count(answered.begin(), answered.end(), "tooManyAttempts"), 3);
    for (const auto &p : running) {
      p->runWork();
      EXPECT_EQ(errKey(Json::parse(router->complete(*p).body)), g.key);
    }
    EXPECT_EQ(errKey(login(newSession(), "a@x.org", "password1")), "tooManyAttempts");
    EXPECT_EQ(errKey(cookieLogin(newSession(), "a@x.org", cookie)), "tooManyAttempts");
    clock.ms += 15 * 60 * 1000 + 1;
  }
}

// What counts is the failures: a successful sign-in, by password or cookie, takes back the
// attempt it was counted as while it ran.
TEST_F(AccountTest, SuccessfulSignInsCountForNothing) {
  const std::string s = newSession();
  reg(s, "a@x.org", "password1");
  const std::string cookie = login(s, "a@x.org", "password1")["cookie"];
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(login(newSession(), "a@x.org", "password1").contains("cookie")) << i;
    ASSERT_TRUE(cookieLogin(newSession(), "a@x.org", cookie).contains("uid")) << i;
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(errKey(login(s, "a@x.org", "wrong-password")), "noPassword");
  EXPECT_EQ(errKey(login(s, "a@x.org", "password1")), "tooManyAttempts");
}

TEST_F(AccountTest, SessionsAreLimitedPerMinuteAndAddress) {
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(run({{"type", "httpInit"}}).contains("session"));
  EXPECT_EQ(errKey(run({{"type", "httpInit"}})), "tooManyRequests");
  clock.ms += 60 * 1000 + 1;
  EXPECT_TRUE(run({{"type", "httpInit"}}).contains("session"));
}

// A sign-up's hash holds one of the two workers that sign-ins wait for: a client that signed up
// without end kept every sign-in waiting, and made as many accounts as it liked.
TEST_F(AccountTest, SignUpsAreLimitedPerMinuteAndAddress) {
  const std::string s = newSession();
  for (int i = 0; i < 30; ++i)
    ASSERT_EQ(errKey(reg(s, "u" + std::to_string(i) + "@x.org", "password1")), "no error") << i;
  EXPECT_EQ(errKey(reg(s, "late@x.org", "password1")), "tooManyRequests");
  // Asked again, a taken address is answered as before: it costs no hash.
  EXPECT_EQ(errKey(reg(s, "u0@x.org", "password1")), "alreadyUser");
  EXPECT_EQ(errKey(Json::parse(router
                                   ->handle(Json{{"email", "other@x.org"},
                                                 {"authen", "password1"},
                                                 {"phone", ""},
                                                 {"name", ""},
                                                 {"type", "reg"},
                                                 {"session", nullptr}}
                                                .dump(),
                                            "127.0.0.2")
                                   .body)),
            "no error");
  clock.ms += 60 * 1000 + 1;
  EXPECT_EQ(errKey(reg(s, "late@x.org", "password1")), "no error");
}

TEST_F(AccountTest, ReportsAreFiledPrivatelyAndLimitedPerHour) {
  const Json report{{"email", "a@x.org"}, {"ver", "2.11.25"},  {"platform", "windows"}, {"buildAt", "x"},
                    {"env", "dev"},       {"msg", "it broke"}, {"log", "log text"},     {"type", "report"}};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(run(report), Json::object());
  EXPECT_EQ(errKey(run(report)), "tooManyRequests");
  QFile f(tmp.path() + "/reports/1.json");
  ASSERT_TRUE(f.exists());
  EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(AccountTest, AChangedPasswordSignsOutTheOtherDevices) {
  const std::string here = signIn("a@x.org");
  const std::string other = newSession();
  const std::string otherCookie = login(other, "a@x.org", "password1")["cookie"];
  EXPECT_EQ(
      errKey(run({{"email", "a@x.org"}, {"oldPw", "nope-nope"}, {"newPw", "password2"}, {"type", "changePw"}},
                 here)),
      "changePwNotMatchPw");
  ASSERT_EQ(
      run({{"email", "a@x.org"}, {"oldPw", "password1"}, {"newPw", "password2"}, {"type", "changePw"}}, here),
      Json::object());
  EXPECT_EQ(bus.revoked, std::vector<int64_t>{1000});
  EXPECT_EQ(errKey(run({{"ts", 0}, {"type", "chatRoomReq"}}, other)), "invalidSession");
  EXPECT_EQ(errKey(cookieLogin(newSession(), "a@x.org", otherCookie)), "invalidCookie");
  EXPECT_TRUE(run({{"ts", 0}, {"type", "chatRoomReq"}}, here).contains("d_lst"));
  EXPECT_TRUE(login(newSession(), "a@x.org", "password2").contains("cookie"));
}

TEST_F(AccountTest, JsonNestedDeeperThanTheLimitIsRefused) {
  const std::string s = signIn("a@x.org");
  auto nested = [](int depth) {
    return R"({"type":"userModify","nick":"n","x":)" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}";
  };
  EXPECT_EQ(errKey(Json::parse(router->handle(nested(65), "127.0.0.1").body)), "badCmd");
  // Brackets inside texts do not count.
  EXPECT_EQ(jsonTextDepth(R"({"a":"[[[[{{{{"})"), 1);
  EXPECT_EQ(jsonTextDepth(R"({"a":"\"[["})"), 1);
  EXPECT_EQ(errKey(Json::parse(router->handle("[1,2]", "127.0.0.1").body)), "badCmd");
  EXPECT_EQ(errKey(Json::parse(router->handle("{\"type\":", "127.0.0.1").body)), "badCmd");
}

TEST_F(AccountTest, FriendQueryAnswersOnlyForKnownUsers) {
  const std::string a = signIn("a@x.org");
  signIn("b@x.org");
  EXPECT_EQ(errKey(run({{"uid", 1001}, {"roomUid", 0}, {"type", "friendQuery"}}, a)), "noRight");
  EXPECT_EQ(run({{"uid", 1000}, {"roomUid", 0}, {"type", "friendQuery"}}, a)["email"], "a@x.org");
  EXPECT_EQ(run({{"mts", 0}, {"type", "friendReq"}}, a), Json({{"d_lst", Json::array()}}));
  EXPECT_EQ(run({{"ts", 0}, {"type", "chatListReq"}}, a), Json({{"lst", Json::array()}}));
}

}  // namespace
}  // namespace vxserver
