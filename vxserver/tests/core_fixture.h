#pragma once
// A server core on a temporary data folder, driven through the router without sockets: a
// manual clock, a bus that records notices, the cheapest password hash.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "vxserver/file_blob_store.h"
#include "vxserver/router.h"
#include "vxserver/sqlite_store.h"

namespace vxserver {

struct ManualClock : Clock {
  int64_t ms = 1'800'000'000'000;
  int64_t nowMs() override { return ms; }
};

struct RecordingBus : NoticeBus {
  std::vector<Notice> notices;
  std::vector<int64_t> revoked;
  void publish(const Notice &n) override { notices.push_back(n); }
  void sessionsChanged(int64_t uid) override { revoked.push_back(uid); }
};

class CoreFixture : public ::testing::Test {
 protected:
  explicit CoreFixture(Limits limits = {}) {
    const std::filesystem::path dir = tmp.path().toStdString();
    store = std::make_unique<SqliteStore>((dir / "server.db").string());
    blobs = std::make_unique<FileBlobStore>(dir);
    router = std::make_unique<Router>(Services{
        *store, bus, *blobs, clock, {"http://127.0.0.1:1", "test-hmac-key", PwHashCost::minimum(), limits}});
    router->seed();
  }

  /// Runs one command (with "session" when given) and returns the parsed reply.
  Json run(Json cmd, const std::string &session = {}) {
    cmd["session"] = session.empty() ? Json(nullptr) : Json(session);
    return Json::parse(router->handle(cmd.dump(), "127.0.0.1").body);
  }
  std::string newSession() { return run({{"devType", "win"}, {"type", "httpInit"}})["session"]; }
  /// A session signed in as `email` (registered on first use).
  std::string signIn(const std::string &email, const std::string &pw = "password1") {
    const std::string s = newSession();
    run({{"email", email}, {"authen", pw}, {"phone", ""}, {"name", ""}, {"type", "reg"}}, s);
    const Json r = run({{"email", email}, {"authen", pw}, {"type", "login"}}, s);
    EXPECT_TRUE(r.contains("cookie")) << r.dump();
    return s;
  }

  /// Adds a note `uid` (its name too) holding the document `root` to group `gid`, whose sync id
  /// the client last saw is `lastSyncId`.
  static Json noteAddCmd(int64_t lastSyncId, int64_t gid, const std::string &uid, const Json &root) {
    return {{"lastSyncId", lastSyncId},
            {"d_groupUid", gid},
            {"d_pid", 0},
            {"d_uid", uid},
            {"d_puid", ""},
            {"d_type", "ki"},
            {"d_cts", 1},
            {"d_mts", 1},
            {"d_key", nullptr},
            {"d_attr", Json{{"type", "kn"}, {"name", uid}}.dump()},
            {"d_data", Json{{"root", root}}.dump()},
            {"type", "actAd"}};
  }
  /// Asks for the address of an upload of `size` bytes named `name` to the user's own files.
  static Json uploadCmd(int64_t size, const std::string &name = "f.txt") {
    return {{"groupUid", 0}, {"referId", 0}, {"name", name}, {"size", size},         {"attr", "{}"},
            {"grpT", "u"},   {"w", 0},       {"h", 0},       {"type", "fileUpload2"}};
  }
  /// Puts a new post "p" on `board`.
  static Json postPutCmd(int64_t board) {
    return {{"boardUid", board},     {"nid", 0}, {"pid", 0}, {"name", "p"}, {"attr", "{}"}, {"data", "{}"},
            {"type", "boardPostPut"}};
  }

  static std::string errKey(const Json &reply) { return reply.value("key", std::string("no error")); }

  QTemporaryDir tmp;
  ManualClock clock;
  RecordingBus bus;
  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<FileBlobStore> blobs;
  std::unique_ptr<Router> router;
};

}  // namespace vxserver
