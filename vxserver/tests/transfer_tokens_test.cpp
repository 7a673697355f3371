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
    const Json r = run({{"groupUid", 0},
                        {"referId", 0},
                        {"name", "f.txt"},
                        {"size", 3},
                        {"attr", "{}"},
                        {"grpT", "u"},
                        {"w", 0},
                        {"h", 0},
                        {"type", "fileUpload2"}},
                       s);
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

}  // namespace
}  // namespace vxserver
