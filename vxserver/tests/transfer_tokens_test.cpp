// The one-time addresses of uploads and downloads: an expired one leaves the database.
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

using TransferTokens = CoreFixture;

// Every upload and download asked for stores a token; one never used stayed for ever, and a
// client asking for addresses in a loop grew the database without a bound.
TEST_F(TransferTokens, AnExpiredTokenIsDroppedWhenTheNextIsHandedOut) {
  const std::string s = signIn("a@x.org");
  const auto upload = [&] {
    const Json r = run(uploadCmd(3), s);
    const std::string url = r["url"];
    return sha256Hex(url.substr(url.rfind('/') + 1));
  };
  const std::string first = upload();
  ASSERT_TRUE(store->transferToken(first));
  clock.ms += (Limits{}.transferTokenSec + 1) * 1000;
  const std::string second = upload();
  EXPECT_FALSE(store->transferToken(first));
  EXPECT_TRUE(store->transferToken(second));
}

class AbandonedUploads : public CoreFixture {
 protected:
  AbandonedUploads() : CoreFixture(Limits{.quotaBytes = 1000}) {}
  Json ask(const std::string &s, int64_t size) { return run(uploadCmd(size), s); }
};

// A declared size holds a place of the quota until its upload ends; an upload that never came
// held it for ever, and a few abandoned uploads used the quota up for good.
TEST_F(AbandonedUploads, AnUploadThatNeverCameGivesItsPlaceBackOnceItsAddressExpired) {
  const std::string s = signIn("a@x.org");
  const Json first = ask(s, 800);
  ASSERT_FALSE(first.contains("err")) << first.dump();
  EXPECT_EQ(errKey(ask(s, 800)), "quotaExceeded");
  clock.ms += (Limits{}.transferTokenSec + 1) * 1000;
  const Json again = ask(s, 800);
  EXPECT_FALSE(again.contains("err")) << again.dump();
  // The abandoned file is no file: its key opens nothing, and its id is not given again.
  const Json dl = run({{"groupUid", 0}, {"fType", "u"}, {"key", first["key"]}, {"type", "fileDownload"}}, s);
  EXPECT_EQ(errKey(dl), "fileNotFound");
  EXPECT_NE(Json::parse(first["key"].get<std::string>())["dataId"],
            Json::parse(again["key"].get<std::string>())["dataId"]);
}

}  // namespace
}  // namespace vxserver
