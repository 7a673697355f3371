// The server's seeds: the publications every store holds, also one seeded by an older server.
#include <gtest/gtest.h>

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
  // As an older server left it: seeded, without the drawer's pages.
  store.transaction([&] { store.setMeta("seeded", "1"); });
  Router router(
      Services{store, bus, blobs, clock, {"http://127.0.0.1:1", "test-hmac-key", PwHashCost::minimum(), {}}});
  router.seed();
  for (const char *key : {"app.history", "app.privacy_policy", "app.demo.editor", "app.welcome.en"})
    EXPECT_TRUE(store.publication(key)) << key;
  const std::string history = store.publication("app.history")->uid;
  // A later start finds them and adds nothing.
  router.seed();
  EXPECT_EQ(store.publication("app.history")->uid, history);
}

}  // namespace
}  // namespace vxserver
