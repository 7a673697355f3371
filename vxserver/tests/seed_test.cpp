// The server's seeds: the publications every store holds, also ones seeded by an older server.
#include <gtest/gtest.h>

#include "vxserver/cmd_args.h"
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

TEST(Seed, PublicationsAddedLaterReachAStoreSeededBeforeThem) {
  QTemporaryDir tmp;
  const std::filesystem::path dir = tmp.path().toStdString();
  SqliteStore store((dir / "server.db").string());
  FileBlobStore blobs(dir);
  ManualClock clock;
  RecordingBus bus;
  // As an older server left it: seeded, without the drawer's pages, its welcome page without
  // the note format's version.
  store.transaction([&] {
    store.setMeta("seeded", "1");
    store.insertPublication({"app.welcome.en", "olderWelcomeUid", 1, 1, R"({"type":"kn","name":"Welcome"})",
                             R"({"root":{"u":1,"a":{"p":1},"c":["Welcome"],"l":[]}})", "{}", true});
  });
  Router router(
      Services{store, bus, blobs, clock, {"http://127.0.0.1:1", "test-hmac-key", PwHashCost::minimum(), {}}});
  router.seed();
  // Every page says the format its content is in, which the app reads it by.
  for (const char *key : {"app.history", "app.privacy_policy", "app.demo.editor", "app.welcome.en"}) {
    const std::optional<PublicationRow> p = store.publication(key);
    ASSERT_TRUE(p) << key;
    EXPECT_EQ(readJson(p->attr).value("ver", 0), 5) << key;
  }
  // The older page keeps its address and content.
  EXPECT_EQ(store.publication("app.welcome.en")->uid, "olderWelcomeUid");
  EXPECT_EQ(readJson(store.publication("app.welcome.en")->content)["root"]["c"][0], "Welcome");
  const std::string history = store.publication("app.history")->uid;
  // A later start finds them and adds nothing.
  router.seed();
  EXPECT_EQ(store.publication("app.history")->uid, history);
}

}  // namespace
}  // namespace vxserver
