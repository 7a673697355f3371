// A notice socket opens only with a session that is still in use: one left unused past the idle
// limit is refused with "noSession", as a command with it is answered "invalidSession".
#include <QDateTime>

#include "vxproto/msg_chat.h"
#include "vxserver/tests/proto_client.h"

namespace vxserver {
namespace {

class IdleSessions : public ServerFixture {
 protected:
  // Two seconds: time enough to sign in, short enough to wait for.
  IdleSessions() : ServerFixture(Limits{.sessionIdleSec = 2}) {}
};

TEST_F(IdleSessions, ASessionLeftUnusedOpensNoNoticeSocket) {
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  ProtoClient c(base);
  c.signIn("a@example.org");
  // Past the idle limit by the clock, whatever the load made the sign-in take.
  ASSERT_TRUE(waitFor([&] { return QDateTime::currentSecsSinceEpoch() >= before + 4; }));
  NoticeSocket ws(base, c.session);
  const std::optional<Json> first = ws.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->value("errCode", ""), "noSession");
  EXPECT_TRUE(waitFor([&] { return ws.closed; }));
  EXPECT_EQ(c.errorOf(CmdFriendReqAll{}), "invalidSession");
}

}  // namespace
}  // namespace vxserver
