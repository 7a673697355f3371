// The notice socket: its address, the dispatch, the keep-alive tick and the rebuild after the
// server lost the session.
#include "sync_fixture.h"

namespace {

using NetWsTest = SyncTest;

TEST(NetWsAddress, TheSchemeDecidesAndHostPortStay) {
  EXPECT_EQ(Net::wsAddress("https://api.example.org"), "wss://api.example.org/ws");
  EXPECT_EQ(Net::wsAddress("https://api.example.org:8443"), "wss://api.example.org:8443/ws");
  EXPECT_EQ(Net::wsAddress("http://127.0.0.1:59019"), "ws://127.0.0.1:59019/ws");
}

TEST_F(NetWsTest, NoticesGoToTheirOwnersAndTheRestIsLoggedOrRefused) {
  use("a");
  std::vector<Json> seen;
  net->notiReg("friendNoti", [&](const Json &n) -> QCoro::Task<> {
    seen.push_back(n);
    co_return;
  });
  runTask(net->wsHandleData(R"({"type":"friendNoti","email":"x@y.z","event":"add"})"));
  runTask(net->wsHandleData(R"({"type":"somethingNew","a":1})"));
  runTask(net->wsHandleData(R"({"err":"odd","errCode":"other"})"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["email"], "x@y.z");
  EXPECT_TRUE(cl.console.contains("ws noti: unknown type["));
  EXPECT_TRUE(cl.console.contains("ws noti: error - "));
  EXPECT_NE(errorOf(net->wsHandleData("not json")), "no error");
  EXPECT_NE(errorOf(net->wsHandleData("[1,2]")), "no error");
  EXPECT_TRUE(net->connected());
}

TEST_F(NetWsTest, TheKeepAliveSendsEveryFifteenMinutesFromTheConnectionsBirth) {
  CoClock::setManual(1'700'000'000'000);
  use("a");
  int keepAlives = 0;
  net->onKeepAlive = [&]() -> QCoro::Task<> {
    ++keepAlives;
    co_return;
  };
  CoClock::advance(14 * 60'000 + 59'000);
  EXPECT_EQ(keepAlives, 0);
  CoClock::advance(1'000);
  EXPECT_EQ(keepAlives, 1);
  CoClock::advance(14 * 60'000);
  EXPECT_EQ(keepAlives, 1);
  CoClock::advance(60'000);
  EXPECT_EQ(keepAlives, 2);
  EXPECT_TRUE(net->connected());
  CoClock::setReal();
}

TEST_F(NetWsTest, TheKeepAliveSynchronisesThePersonalGroup) {
  CoClock::setManual(1'700'000'000'000);
  use("a");
  addNote("n1", "x");
  CoClock::advance(15 * 60'000);
  CoClock::setReal();
  EXPECT_TRUE(waitFor([&] { return queued().isEmpty() && !data->syncing; }));
}

TEST_F(NetWsTest, ALostSessionRebuildsSessionAndSocketWithoutTheReconnect) {
  use("a");
  const QString oldSession = *net->session;
  int reinits = 0;
  net->onReinit = [&]() -> QCoro::Task<> {
    ++reinits;
    EXPECT_TRUE(net->isNetInit);  // the closed socket was not reopened by the end handler
    EXPECT_FALSE(net->connected());
    const CfgServer &login = setting->cfgInit().curServer();
    co_await data->cookieLogin(*login.loginEmail, *login.loginCookie);
    co_await net->wsInitMy();
  };
  runTask(net->wsHandleData(R"({"err":"no session","errCode":"noSession"})"));
  EXPECT_EQ(reinits, 1);
  EXPECT_NE(*net->session, oldSession);
  EXPECT_TRUE(net->connected());
  EXPECT_FALSE(net->isNetInit);
}

}  // namespace
