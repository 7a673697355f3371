// The password-hash workers under callers who queue hashes faster than two workers make them:
// each caller may hold a few places, everyone together a few more, and beyond that a hash is
// refused at once as "serverBusy", a refusal that uses up none of the sign-in limits.
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

Limits smallQueue() {
  Limits l;
  l.maxHashJobs = 4;
  l.maxHashJobsPerUser = 2;
  l.maxHashJobsPerAddress = 2;
  return l;
}

class HashQueueTest : public CoreFixture {
 protected:
  HashQueueTest() : CoreFixture(smallQueue()) {}

  using Started = std::variant<Router::Outcome, std::shared_ptr<Router::Pending>>;
  /// Starts a command and leaves its hash queued: the pending command, or the reply's error key.
  Started start(Json cmd, const std::string &session, const std::string &ip = "127.0.0.1") {
    cmd["session"] = session;
    return router->begin(cmd.dump(), ip);
  }
  static std::string keyOf(const Started &s) {
    const Router::Outcome *o = std::get_if<Router::Outcome>(&s);
    return o ? errKey(Json::parse(o->body)) : "queued";
  }
  /// Runs a queued command's hash and its end; the place it held is free afterwards.
  Json finish(Started &s) {
    auto p = std::get<std::shared_ptr<Router::Pending>>(std::move(s));
    p->runWork();
    return Json::parse(router->complete(*p).body);
  }
  /// "pubSet" of the note `noteId` of the caller with the page password `pw`.
  static Json pubSetCmd(int64_t noteId, const std::string &pw) {
    return {{"strId", "0." + std::to_string(noteId)},
            {"enable", true},
            {"pw", pw},
            {"isDemo", false},
            {"isWebPage", false},
            {"isEdit", false},
            {"type", "pubSet"}};
  }
  int64_t addNote(const std::string &s) {
    const Json r = run(noteAddCmd(0, 0, "n", Json{{"u", 1}, {"c", Json::array({"t"})}}), s);
    return r["dataId"];
  }
  static Json loginCmd(const std::string &email, const std::string &pw) {
    return {{"email", email}, {"authen", pw}, {"type", "login"}};
  }
};

// A signed-in user setting page passwords in a loop held every sign-in of the server behind
// hashes without end.
TEST_F(HashQueueTest, PagePasswordsQueueAFewPerUserAndAFewMoreInAll) {
  std::vector<std::string> users;
  std::vector<int64_t> notes;
  for (const char *email : {"a@x.org", "b@x.org", "c@x.org"}) {
    users.push_back(signIn(email));
    notes.push_back(addNote(users.back()));
  }
  std::vector<Started> held;
  for (int i = 0; i < 2; ++i) held.push_back(start(pubSetCmd(notes[0], "secret-one"), users[0]));
  for (const Started &s : held) EXPECT_EQ(keyOf(s), "queued");
  // A's third waits for none of them: refused at once, with a reason the client shows.
  Started third = start(pubSetCmd(notes[0], "secret-one"), users[0]);
  ASSERT_EQ(keyOf(third), "serverBusy");
  EXPECT_NE(std::get<Router::Outcome>(third).body.find("busy"), std::string::npos);
  // Setting no password and keeping the stored one hash nothing, and pass while A is full.
  EXPECT_EQ(errKey(run(pubSetCmd(notes[0], ""), users[0])), "no error");
  EXPECT_EQ(errKey(run(pubSetCmd(notes[0],
                                 "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
                                 "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"),
                       users[0])),
            "no error");
  // Others queue until the total is reached.
  held.push_back(start(pubSetCmd(notes[1], "secret-two"), users[1]));
  held.push_back(start(pubSetCmd(notes[2], "secret-three"), users[2]));
  EXPECT_EQ(keyOf(held[2]), "queued");
  EXPECT_EQ(keyOf(held[3]), "queued");
  EXPECT_EQ(keyOf(start(pubSetCmd(notes[1], "secret-two"), users[1])), "serverBusy");
  // A sign-up from an address that has queued nothing is refused too: the workers are full.
  const std::string fresh = newSession();
  EXPECT_EQ(keyOf(start({{"email", "d@x.org"}, {"authen", "password1"}, {"type", "reg"}}, fresh)),
            "serverBusy");
  // A finished hash gives its place back; the command it belonged to did its work.
  EXPECT_EQ(errKey(finish(held[0])), "no error");
  Started again = start(pubSetCmd(notes[0], "secret-one"), users[0]);
  EXPECT_EQ(keyOf(again), "queued");
  EXPECT_EQ(errKey(finish(again)), "no error");
  for (size_t i = 1; i < held.size(); ++i) EXPECT_EQ(errKey(finish(held[i])), "no error");
}

// Correct passwords are never counted as failures, so a sign-in with the right password could
// be sent without end; one refused as busy must not count as a failed one either.
TEST_F(HashQueueTest, SignInsQueueAFewPerAddressAndABusyOneIsNoFailedOne) {
  signIn("a@x.org");
  std::vector<std::string> sessions;
  for (int i = 0; i < 8; ++i) sessions.push_back(newSession());
  std::vector<Started> held;
  for (int i = 0; i < 2; ++i) held.push_back(start(loginCmd("a@x.org", "password1"), sessions[i]));
  // More than the failures the address and the e-mail are allowed: every one refused as busy.
  for (int i = 0; i < 25; ++i)
    ASSERT_EQ(keyOf(start(loginCmd("a@x.org", "password1"), sessions[2])), "serverBusy") << i;
  // Another address is its own caller.
  Started other = start(loginCmd("a@x.org", "password1"), sessions[3], "127.0.0.2");
  EXPECT_EQ(keyOf(other), "queued");
  EXPECT_TRUE(finish(other).contains("cookie"));
  for (Started &s : held) EXPECT_TRUE(finish(s).contains("cookie"));
  // The refusals counted for nothing: the sign-in limits are whole.
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(run(loginCmd("a@x.org", "password1"), sessions[i % 8]).contains("cookie")) << i;
}

}  // namespace
}  // namespace vxserver
