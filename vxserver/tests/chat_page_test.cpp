// Rooms: the pages of their messages (cut by count and by size, the last one ending with the
// end item) and how many rooms one user is in.
#include <sqlite3.h>

#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

class ChatPages : public CoreFixture {
 protected:
  ChatPages() : CoreFixture(Limits{.pullBytes = 2500}) {}

  // The ids of the page after `lastId` (0: the end item).
  std::vector<int64_t> page(int64_t lastId) {
    const Json reply = run({{"groupUid", gid}, {"lastId", lastId}, {"type", "chatSync"}}, a);
    std::vector<int64_t> ids;
    for (const Json &m : reply["lstData"]) ids.push_back(m["h_dataId"]);
    return ids;
  }
  int64_t say(size_t bytes) {
    const Json r = run({{"roomUid", gid},
                        {"pid", 0},
                        {"attr", "{}"},
                        {"data", Json{{"text", std::string(bytes, 'm')}}.dump()},
                        {"type", "actChatAd"}},
                       a);
    return r["dataId"];
  }
  void makeRoom() {
    a = signIn("a@x.org");
    gid = run({{"name", "room"}, {"type", "chatRoomMake"}}, a)["groupUid"];
  }

  std::string a;
  int64_t gid = 0;
};

// A message may be 16 MiB: 500 of them in one page would be gigabytes. A page ends at the
// message that reaches the size (one alone over it still comes), and the client asks again.
TEST_F(ChatPages, APageIsCutBySizeAndOnlyTheLastCarriesTheEndItem) {
  makeRoom();
  std::vector<int64_t> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(say(1000));
  ids.push_back(say(6000));
  ids.push_back(say(10));
  EXPECT_EQ(page(0), (std::vector<int64_t>{ids[0], ids[1]}));
  EXPECT_EQ(page(ids[1]), (std::vector<int64_t>{ids[2], ids[3]}));
  EXPECT_EQ(page(ids[3]), (std::vector<int64_t>{ids[4]}));
  EXPECT_EQ(page(ids[4]), (std::vector<int64_t>{ids[5]}));
  EXPECT_EQ(page(ids[5]), (std::vector<int64_t>{ids[6], 0}));
  EXPECT_EQ(page(ids[6]), (std::vector<int64_t>{0}));
}

// A database from before the messages' sizes were kept gets them when it is opened.
TEST_F(ChatPages, MessagesStoredBeforeTheirSizesWereKeptAreCutTheSame) {
  makeRoom();
  std::vector<int64_t> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(say(1000));
  router.reset();
  store.reset();
  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open((tmp.path() + "/server.db").toUtf8().constData(), &db), SQLITE_OK);
  // Back to version 3: what versions 4 to 6 added goes.
  for (const char *sql :
       {"ALTER TABLE chat_messages DROP COLUMN bytes", "DROP INDEX transfer_tokens_expires",
        "DROP INDEX sessions_used", "ALTER TABLE sessions DROP COLUMN used", "DROP INDEX login_cookies_used",
        "ALTER TABLE login_cookies DROP COLUMN used", "DROP INDEX files_pending", "PRAGMA user_version = 3"})
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  store = std::make_unique<SqliteStore>((tmp.path() + "/server.db").toStdString());
  router = std::make_unique<Router>(
      Services{*store,
               bus,
               *blobs,
               clock,
               {"http://127.0.0.1:1", "test-hmac-key", PwHashCost::minimum(), {.pullBytes = 2500}}});
  EXPECT_EQ(page(0), (std::vector<int64_t>{ids[0], ids[1]}));
  EXPECT_EQ(page(ids[1]), (std::vector<int64_t>{ids[2], 0}));
}

class FewRooms : public CoreFixture {
 protected:
  FewRooms() : CoreFixture(Limits{.maxRoomsPerUser = 3}) {}
  Json make(const std::string &s) { return run({{"name", "room"}, {"type", "chatRoomMake"}}, s); }
  Json invite(const std::string &s, const Json &room, const std::string &email) {
    return run({{"groupUid", room["groupUid"]}, {"userEmail", email}, {"type", "chatRoomInvite"}}, s);
  }
};

// An invitation needs no consent: without a cap anyone could put a user into rooms without end,
// each listed at every sign-in of theirs.
TEST_F(FewRooms, AUserIsInAFewRoomsAtMostMadeOrInvitedTo) {
  const std::string a = signIn("a@x.org"), b = signIn("b@x.org");
  const Json mine = make(a);
  EXPECT_EQ(errKey(invite(a, mine, "b@x.org")), "no error");
  EXPECT_EQ(errKey(make(a)), "no error");
  EXPECT_EQ(errKey(make(a)), "no error");
  EXPECT_EQ(errKey(make(a)), "tooManyRequests");
  const Json theirs = make(b);
  EXPECT_EQ(errKey(invite(b, theirs, "a@x.org")), "tooManyRequests");
  EXPECT_EQ(errKey(invite(a, mine, "b@x.org")), "no error");  // a member already takes no place
  EXPECT_EQ(run({{"ts", 0}, {"type", "chatListReq"}}, a)["lst"].size(), 3u);
}

}  // namespace
}  // namespace vxserver
