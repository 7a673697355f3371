// Pushes with every reply code, pulls in pages, tombstones.
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

Json note(const std::string &name, const std::string &text) {
  return Json{{"type", "kn"}, {"name", name}, {"text", text}};
}

class SyncTest : public CoreFixture {
 protected:
  explicit SyncTest(Limits limits = {}) : CoreFixture(limits) {}

  Json add(const std::string &s, int64_t last, const Json &attr,
           std::optional<std::string> key = std::nullopt, const std::string &type = "ki", int64_t group = 0) {
    return run({{"lastSyncId", last},
                {"d_groupUid", group},
                {"d_pid", 0},
                {"d_uid", "uid" + std::to_string(++uids)},
                {"d_puid", ""},
                {"d_type", type},
                {"d_cts", 100},
                {"d_mts", 100},
                {"d_key", key ? Json(*key) : Json(nullptr)},
                {"d_attr", attr.dump()},
                {"d_data", "{}"},
                {"type", "actAd"}},
               s);
  }
  Json modify(const std::string &s, int64_t last, int64_t id, const Json &attr,
              const std::string &type = "ki") {
    return run({{"lastSyncId", last},
                {"d_groupUid", 0},
                {"d_type", type},
                {"d_dataId", id},
                {"d_pid", 0},
                {"d_uid", ""},
                {"d_puid", ""},
                {"d_mts", 200},
                {"d_attr", attr.dump()},
                {"d_data", "{}"},
                {"type", "actMd"}},
               s);
  }
  Json remove(const std::string &s, int64_t last, int64_t id, const std::string &type = "ki") {
    return run({{"lastSyncId", last},
                {"d_groupUid", 0},
                {"d_type", type},
                {"d_dataId", id},
                {"d_uid", ""},
                {"type", "actDt"}},
               s);
  }
  Json pull(const std::string &s, int64_t from, int64_t group = 0) {
    return run({{"groupUid", group}, {"syncId", from}, {"firstSyncId", from}, {"type", "dataSync"}}, s);
  }
  int uids = 0;
};

TEST_F(SyncTest, AnUnchangedItemTakesTheModifyAndGetsTheOthersChangesAlong) {
  const std::string a = signIn("a@x.org"), b = newSession();
  run({{"email", "a@x.org"}, {"authen", "password1"}, {"type", "login"}}, b);
  const Json added = add(a, 0, note("n", "1"));
  ASSERT_EQ(added["syncId"], 1);
  EXPECT_EQ(added["dataId"], kFirstItemId);
  EXPECT_EQ(added["rev"], 1);
  ASSERT_EQ(add(b, 1, note("other", "x"))["syncId"], 2);
  // A still knows sync id 1: its item did not change since, so the modify goes in, and B's add
  // comes along.
  const Json md = modify(a, 1, kFirstItemId, note("n", "2"));
  EXPECT_EQ(md["syncId"], 3);
  EXPECT_EQ(md["rev"], 2);
  ASSERT_EQ(md["lstData"].size(), 1u);
  EXPECT_EQ(md["lstData"][0]["h_syncId"], 2);
  EXPECT_EQ(md["lstData"][0]["h_act"], "ad");
}

TEST_F(SyncTest, AConcurrentModifyPullsFirstThenSucceeds) {
  const std::string a = signIn("a@x.org"), b = newSession();
  run({{"email", "a@x.org"}, {"authen", "password1"}, {"type", "login"}}, b);
  add(a, 0, note("n", "1"));
  ASSERT_EQ(modify(b, 1, kFirstItemId, note("n", "from b"))["syncId"], 2);
  EXPECT_EQ(modify(a, 1, kFirstItemId, note("n", "from a"))["syncId"], -1);
  const Json pulled = pull(a, 1);
  ASSERT_EQ(pulled["lstData"].size(), 2u);
  EXPECT_EQ(pulled["lstData"][0]["h_syncId"], 2);
  EXPECT_EQ(pulled["lstData"][1], Json({{"h_syncId", 0}}));
  const Json again = modify(a, 2, kFirstItemId, note("n", "from a"));
  EXPECT_EQ(again["syncId"], 3);
  EXPECT_EQ(again["rev"], 3);
}

TEST_F(SyncTest, ReplyCodesOfThePushes) {
  const std::string a = signIn("a@x.org");
  const Json first = add(a, 0, note("keyed", ""), "the-key");
  ASSERT_EQ(first["syncId"], 1);
  const int64_t keyed = first["dataId"];
  const int64_t globalGid = *store->globalGroup();
  struct Case {
    const char *what;
    std::function<Json()> push;
    int64_t code;
  } cases[] = {
      {"an add of a live item's key", [&] { return add(a, 1, note("again", ""), "the-key"); }, -2},
      {"an add into the read-only global group",
       [&] { return add(a, 1, note("g", ""), {}, "ki", globalGid); }, -3},
      {"an add of an unknown kind", [&] { return add(a, 1, note("t", ""), {}, "zz"); }, -3},
      {"a modify of an unknown item", [&] { return modify(a, 1, 99999, note("x", "")); }, -3},
      {"a modify of the wrong kind", [&] { return modify(a, 1, keyed, note("x", ""), "cfg"); }, -3},
      {"a modify without a change", [&] { return modify(a, 1, keyed, note("keyed", "")); }, 0},
      {"a delete of an unknown item", [&] { return remove(a, 1, 99999); }, 0},
  };
  for (const Case &c : cases) {
    const Json r = c.push();
    EXPECT_EQ(r["syncId"], c.code) << c.what << ": " << r.dump();
    EXPECT_TRUE(r.contains("rev")) << c.what;
  }
  // Nothing above was stored: the group's sync id is still 1.
  EXPECT_EQ(pull(a, 0)["lstData"].size(), 2u);
  // A duplicate names the live item; a dropped add still gets a real id.
  EXPECT_EQ(add(a, 1, note("again", ""), "the-key")["dataId"], keyed);
  EXPECT_GE(add(a, 1, note("g", ""), {}, "ki", globalGid)["dataId"], kFirstItemId);
}

TEST_F(SyncTest, BadCommandsAreRefusedWithBadCmd) {
  const std::string a = signIn("a@x.org");
  Json missing{{"lastSyncId", 0}, {"d_groupUid", 0}, {"type", "actAd"}};
  EXPECT_EQ(errKey(run(missing, a)), "badCmd");
  Json wrongType{{"lastSyncId", "0"}, {"d_groupUid", 0}, {"d_type", "ki"},
                 {"d_dataId", 1},     {"d_uid", ""},     {"type", "actDt"}};
  EXPECT_EQ(errKey(run(wrongType, a)), "badCmd");
  Json notJson{{"lastSyncId", 0},  {"d_groupUid", 0},       {"d_pid", 0},     {"d_uid", ""},
               {"d_puid", ""},     {"d_type", "ki"},        {"d_cts", 1},     {"d_mts", 1},
               {"d_key", nullptr}, {"d_attr", "{not json"}, {"d_data", "{}"}, {"type", "actAd"}};
  EXPECT_EQ(errKey(run(notJson, a)), "badCmd");
  notJson["d_attr"] = "{\"big\":\"" + std::string(1024 * 1024, 'x') + "\"}";
  EXPECT_EQ(errKey(run(notJson, a)), "badCmd");
  EXPECT_EQ(errKey(pull(a, 0, 424242)), "noRight");
}

class SmallGapSyncTest : public SyncTest {
 protected:
  SmallGapSyncTest() : SyncTest(Limits{.pullRows = 3, .gapRows = 4}) {}
};

TEST_F(SmallGapSyncTest, AGapOverTheCapAsksForAPullFirst) {
  const std::string a = signIn("a@x.org");
  add(a, 0, note("first", ""));
  for (int i = 1; i <= 4; ++i) add(a, i, note("n" + std::to_string(i), ""));
  // Five changes after sync id 0: over the cap of four.
  EXPECT_EQ(errKey(add(a, 0, note("late", ""))), "syncGapTooLarge");
  EXPECT_EQ(modify(a, 0, kFirstItemId, note("first", "changed"))["syncId"], -1);
  EXPECT_EQ(modify(a, 5, kFirstItemId, note("first", "changed"))["syncId"], 6);
}

TEST_F(SmallGapSyncTest, PullsComeInPagesAndTheLastCarriesTheEndItem) {
  const std::string a = signIn("a@x.org");
  EXPECT_EQ(pull(a, 0)["lstData"], Json::parse(R"([{"h_syncId":0}])"));
  for (int i = 0; i < 7; ++i) add(a, i, note("n" + std::to_string(i), ""));
  struct Page {
    int64_t from;
    std::vector<int64_t> ids;  // 0: the end item
  } pages[] = {{0, {1, 2, 3}}, {3, {4, 5, 6}}, {6, {7, 0}}, {7, {0}}, {4, {5, 6, 7, 0}}};
  for (const Page &p : pages) {
    const Json lst = pull(a, p.from)["lstData"];
    std::vector<int64_t> got;
    for (const Json &it : lst) got.push_back(it["h_syncId"]);
    EXPECT_EQ(got, p.ids) << "from " << p.from;
  }
}

TEST_F(SyncTest, ADeletionStaysAsATombstone) {
  const std::string a = signIn("a@x.org");
  add(a, 0, note("gone", "x"), "key-1");
  EXPECT_EQ(remove(a, 1, kFirstItemId)["syncId"], 2);
  EXPECT_EQ(remove(a, 2, kFirstItemId)["syncId"], 0);  // already deleted
  const Json dt = pull(a, 1)["lstData"][0];
  EXPECT_EQ(dt, Json({{"h_syncId", 2},
                      {"h_dataId", kFirstItemId},
                      {"h_uid", "uid1"},
                      {"h_act", "dt"},
                      {"d_type", "ki"}}));
  const std::optional<ItemRow> row = store->item(*store->personalGroup(1000), kFirstItemId);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->deleted);
  // The tombstone frees its key for a new item.
  const Json again = add(a, 2, note("new", ""), "key-1");
  EXPECT_EQ(again["syncId"], 3);
  EXPECT_NE(again["dataId"], kFirstItemId);
}

TEST_F(SyncTest, AModifyAfterItsPullBringsADeletedItemBack) {
  const std::string a = signIn("a@x.org"), b = newSession();
  run({{"email", "a@x.org"}, {"authen", "password1"}, {"type", "login"}}, b);
  add(a, 0, note("n", ""));
  remove(b, 1, kFirstItemId);
  EXPECT_EQ(modify(a, 1, kFirstItemId, note("n", "kept"))["syncId"], -1);
  const Json back = modify(a, 2, kFirstItemId, note("n", "kept"));
  EXPECT_EQ(back["syncId"], 3);
  EXPECT_FALSE(store->item(*store->personalGroup(1000), kFirstItemId)->deleted);
}

TEST_F(SyncTest, EveryChangeNotifiesTheOwnersOtherSessionsAfterCommit) {
  const std::string a = signIn("a@x.org");
  bus.notices.clear();
  add(a, 0, note("n", ""));
  ASSERT_EQ(bus.notices.size(), 1u);
  const Json n = Json::parse(bus.notices[0].text);
  EXPECT_EQ(n, Json({{"gid", 0},
                     {"syncId", 1},
                     {"dataId", kFirstItemId},
                     {"uid", "uid1"},
                     {"groupUid", 0},
                     {"type", "roomDataNoti"}}));
  EXPECT_EQ(bus.notices[0].uids, std::vector<int64_t>{1000});
  EXPECT_EQ(bus.notices[0].exceptSessionHash, sha256Hex(a));
  // A refused push stores nothing and tells nobody.
  bus.notices.clear();
  modify(a, 0, 99999, note("x", ""));
  EXPECT_TRUE(bus.notices.empty());
}

TEST_F(SyncTest, AConfigurationItemWithoutUidGetsOneFromTheServer) {
  const std::string a = signIn("a@x.org");
  run({{"lastSyncId", 0},
       {"d_groupUid", 0},
       {"d_pid", 0},
       {"d_uid", ""},
       {"d_puid", ""},
       {"d_type", "cfg"},
       {"d_cts", 1},
       {"d_mts", 1},
       {"d_key", "config.memoPinList"},
       {"d_attr", Json({{"name", "memoPinList"}, {"value", "{}"}}).dump()},
       {"d_data", "{}"},
       {"type", "actAd"}},
      a);
  const Json item = pull(a, 0)["lstData"][0];
  EXPECT_EQ(item["h_uid"].get<std::string>().size(), 21u);
  EXPECT_EQ(item["d_name"], "memoPinList");
}

TEST_F(SyncTest, APulledTextKeepsEveryCharacter) {
  const std::string a = signIn("a@x.org");
  const Json attr =
      note("quote \" back \\ slash", std::string("line\nbreak\ttab \x01 ctrl ü 한 \xF0\x9F\x98\x80"));
  add(a, 0, attr);
  const Json pulled = pull(a, 0)["lstData"][0];
  EXPECT_EQ(Json::parse(pulled["d_attr"].get<std::string>()), attr);
  EXPECT_EQ(pulled["d_name"], "quote \" back \\ slash");
}

TEST_F(SyncTest, HistoryListsEveryStoredVersion) {
  const std::string a = signIn("a@x.org");
  add(a, 0, note("n", "1"));
  modify(a, 1, kFirstItemId, note("n", "2"));
  const Json lst =
      run({{"groupUid", 0}, {"dataId", kFirstItemId}, {"rev", -1}, {"type", "historyFind"}}, a)["lst"];
  ASSERT_EQ(lst.size(), 2u);
  // Newest first, each version whole: its attributes (the kind among them) and its content.
  EXPECT_EQ(lst[0]["rev"], 2);
  EXPECT_EQ(lst[0]["sync"], 2);
  EXPECT_EQ(lst[1]["rev"], 1);
  const Json newest = Json::parse(lst[0]["data"].get<std::string>());
  EXPECT_EQ(newest["attr"]["name"], "n");
  EXPECT_EQ(newest["attr"]["type"], "kn");
  EXPECT_EQ(newest["data"], Json::object());
}

class SmallHistorySyncTest : public SyncTest {
 protected:
  SmallHistorySyncTest() : SyncTest(Limits{.historyRows = 3, .historyBytes = 4000}) {}
  std::vector<int64_t> revs(const std::string &s, int64_t rev) {
    const Json reply =
        run({{"groupUid", 0}, {"dataId", kFirstItemId}, {"rev", rev}, {"type", "historyFind"}}, s);
    std::vector<int64_t> got;
    for (const Json &v : reply["lst"]) got.push_back(v["rev"]);
    return got;
  }
};

// Every version of an item is a whole note: a long history answers with its newest versions up
// to a count and a size, never with all of them at once.
TEST_F(SmallHistorySyncTest, HistoryAnswersWithTheNewestVersionsUpToItsCaps) {
  const std::string a = signIn("a@x.org");
  add(a, 0, note("n", "1"));
  for (int i = 2; i <= 6; ++i) modify(a, i - 1, kFirstItemId, note("n", std::to_string(i)));
  EXPECT_EQ(revs(a, -1), (std::vector<int64_t>{6, 5, 4}));
  EXPECT_EQ(revs(a, 2), (std::vector<int64_t>{2}));
  // 1,500 bytes each: two fit in 4,000; one over the size alone still comes.
  modify(a, 6, kFirstItemId, note("n", std::string(1500, 'x')));
  modify(a, 7, kFirstItemId, note("n", std::string(1500, 'y')));
  modify(a, 8, kFirstItemId, note("n", std::string(1500, 'z')));
  EXPECT_EQ(revs(a, -1), (std::vector<int64_t>{9, 8}));
  modify(a, 9, kFirstItemId, note("n", std::string(5000, 'w')));
  EXPECT_EQ(revs(a, -1), (std::vector<int64_t>{10}));
  EXPECT_EQ(revs(a, 3), (std::vector<int64_t>{3}));
}

}  // namespace
}  // namespace vxserver
