// The rate of a joint edit's operations, counted one by one however they are batched.
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

class JointOps : public CoreFixture {
 protected:
  explicit JointOps(Limits limits = {}) : CoreFixture(limits) {}
  void SetUp() override {
    s = signIn("a@x.org");
    addNote("jn");
    const Json joined = join("jn");
    ASSERT_TRUE(joined.value("ok", false)) << joined.dump();
    nextId = joined["charIdStart"];
  }
  static Json root(const std::string &text = "x") {
    return Json{{"u", 1}, {"c", Json::array({"title"})}, {"l", Json::array({Json{{"u", 2}, {"c", {text}}}})}};
  }
  void addNote(const std::string &uid) {
    const int64_t personal = *store->personalGroup(store->userByEmail("a@x.org")->uid);
    const Json r = run(noteAddCmd(store->group(personal)->lastSyncId, 0, uid, root()), s);
    EXPECT_FALSE(r.contains("err")) << r.dump();
  }
  Json join(const std::string &uid, const Json &note = root()) { return joinAs(s, uid, note); }
  Json joinAs(const std::string &session, const std::string &uid, const Json &note = root()) {
    return run({{"nid", uid}, {"join", true}, {"note", note}, {"type", "joint"}}, session);
  }
  // One operation inserting `n` characters at the end of the line: its error key, or "no error".
  std::string insert(int n) {
    Json ids = Json::array();
    for (int i = 0; i < n; ++i) ids.push_back(nextId + i);
    const Json op{
        {"type", "add"}, {"sid", 0}, {"lid", 2}, {"cid", lastId}, {"insert", {std::string(size_t(n), 'y')}},
        {"charIds", ids}};
    const std::string key = errKey(run({{"nid", "jn"}, {"ops", Json::array({op})}, {"type", "jointOp"}}, s));
    if (key == "no error") std::tie(lastId, nextId) = std::pair(nextId + n - 1, nextId + n);
    return key;
  }
  // A batch of `n` characters typed at the end of the line: its error key, or "no error".
  std::string type(int n) {
    Json ops = Json::array();
    int64_t last = lastId, next = nextId;
    for (int i = 0; i < n; ++i) {
      ops.push_back(
          {{"type", "add"}, {"sid", 0}, {"lid", 2}, {"cid", last}, {"insert", {"x"}}, {"charIds", {next}}});
      last = next++;
    }
    const std::string key = errKey(run({{"nid", "jn"}, {"ops", ops}, {"type", "jointOp"}}, s));
    if (key == "no error") std::tie(lastId, nextId) = std::pair(last, next);
    return key;
  }
  // The characters of the edit's line.
  size_t typed() { return router->env().joint.document("jn")["l"][0]["c"][0].get<std::string>().size(); }

  std::string s;
  int64_t nextId = 0, lastId = -1;
};

// Applying an operation costs up to its line's length: a batch of 64,000 held the server's loop
// for ten seconds while the limit counted it as one request.
TEST_F(JointOps, EveryOperationOfABatchCountsAgainstTheRate) {
  const size_t before = typed();
  EXPECT_EQ(type(101), "tooManyRequests");
  EXPECT_EQ(typed(), before);
  EXPECT_EQ(type(60), "no error");
  EXPECT_EQ(type(40), "no error");
  EXPECT_EQ(type(1), "tooManyRequests");
  EXPECT_EQ(type(0), "tooManyRequests");  // an empty batch is a request all the same
  EXPECT_EQ(typed(), before + 100);
  clock.ms += 1001;
  EXPECT_EQ(type(100), "no error");
  EXPECT_EQ(typed(), before + 200);
}

// Each edit holds its document in memory: a session takes part in a few dozen at most, each
// no larger than a note may be stored.
TEST_F(JointOps, ASessionJoinsAFewDozenEditsAtMost) {
  for (int i = 1; i < 32; ++i) {
    addNote("n" + std::to_string(i));
    ASSERT_TRUE(join("n" + std::to_string(i)).value("ok", false)) << i;
  }
  addNote("over");
  EXPECT_EQ(errKey(join("over")), "tooManyRequests");
  EXPECT_TRUE(join("jn").value("ok", false));  // joining again takes no place
  EXPECT_EQ(run({{"nid", "n5"}, {"join", false}, {"type", "joint"}}, s)["ok"], true);
  EXPECT_TRUE(join("over").value("ok", false));
}

// Opening sessions costs nothing, and an edit stays while one of its sessions has not left: the
// user's sessions together take part in a few dozen edits at most.
TEST_F(JointOps, AUserJoinsAFewDozenEditsAtMostWhateverItsSessions) {
  const auto otherSession = [&] {
    clock.ms += 2001;  // under the rate of new sessions from one address
    const std::string other = newSession();
    EXPECT_TRUE(
        run({{"email", "a@x.org"}, {"authen", "password1"}, {"type", "login"}}, other).contains("cookie"));
    return other;
  };
  for (int i = 1; i < 32; ++i) {
    addNote("n" + std::to_string(i));
    ASSERT_TRUE(joinAs(otherSession(), "n" + std::to_string(i)).value("ok", false)) << i;
  }
  const std::string last = otherSession();
  addNote("over");
  EXPECT_EQ(errKey(joinAs(last, "over")), "tooManyRequests");
  // An edit the user is in already takes no other place.
  EXPECT_TRUE(joinAs(last, "jn").value("ok", false));
}

// A session that signs in as another user leaves the first one's edits: its operations would
// go on changing that user's note.
TEST_F(JointOps, ASessionSignedInAsAnotherUserLeavesTheFirstOnesEdits) {
  signIn("b@x.org");
  EXPECT_EQ(type(1), "no error");
  const Json r = run({{"email", "b@x.org"}, {"authen", "password1"}, {"type", "login"}}, s);
  ASSERT_TRUE(r.contains("cookie")) << r.dump();
  EXPECT_EQ(type(1), "noRight");
  EXPECT_TRUE(router->env().joint.participants("jn").empty());
  // The edit it was the last one of was written back to the note.
  const Json stored = Json::parse(
      store->liveItemByUid(*store->personalGroup(store->userByEmail("a@x.org")->uid), "jn")->data);
  EXPECT_EQ(stored["root"]["l"][0]["c"][0], "xx");
}

class SmallNoteJointOps : public JointOps {
 protected:
  SmallNoteJointOps() : JointOps(Limits{.maxDataBytes = 2000}) {}
};

TEST_F(SmallNoteJointOps, AnEditStartsOnlyFromANoteOfAStorableSize) {
  addNote("big");
  EXPECT_EQ(errKey(join("big", root(std::string(3000, 'b')))), "badCmd");
  EXPECT_TRUE(router->env().joint.document("big").is_null());
  EXPECT_TRUE(join("big", root(std::string(1000, 'b'))).value("ok", false));
}

// The edit is held in memory and written back as the note: operations grow it no larger than a
// note may be stored, where they grew it without end before.
TEST_F(SmallNoteJointOps, OperationsGrowAnEditNoLargerThanANoteMayBe) {
  int applied = 0;
  std::string key;
  while (applied < 50 && (key = insert(40)) == "no error") ++applied;
  EXPECT_EQ(key, "noteTooLarge");
  EXPECT_GE(applied, 2);
  EXPECT_LE(router->env().joint.document("jn").dump().size(), 2000u);
  // What was applied stays; the edit goes on and is written back when its last one leaves.
  const size_t typedBefore = typed();
  EXPECT_EQ(typedBefore, size_t(1 + 40 * applied));
  EXPECT_EQ(run({{"nid", "jn"}, {"join", false}, {"type", "joint"}}, s)["ok"], true);
  const Json stored = Json::parse(
      store->liveItemByUid(*store->personalGroup(store->userByEmail("a@x.org")->uid), "jn")->data);
  EXPECT_EQ(stored["root"]["l"][0]["c"][0].get<std::string>().size(), typedBefore);
}

}  // namespace
}  // namespace vxserver
