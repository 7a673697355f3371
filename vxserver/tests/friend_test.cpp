// Friends through the wire: adding and removing are symmetric and both users hear of them.
#include "vxproto/msg_chat.h"
#include "vxserver/tests/proto_client.h"
#include "vxserver/ws_hub.h"

namespace vxserver {
namespace {

using Friends = ServerFixture;

QStringList friendEmails(ProtoClient &c) {
  QStringList out;
  for (const ResUserQuery &u : c.send(CmdFriendReqAll{}).d_lst) out << u.email;
  return out;
}

TEST_F(Friends, AddAndRemoveChangeBothListsAndNotifyBothUsers) {
  ProtoClient a(base), b(base);
  a.signIn("a@example.org");
  b.signIn("b@example.org");
  NoticeSocket wsA(base, a.session), wsB(base, b.session);
  ASSERT_TRUE(wsA.waitOpen() && wsB.waitOpen());

  CmdFriendAdd add;
  add.email = " B@Example.org ";
  a.send(add);
  EXPECT_EQ(friendEmails(a), QStringList{"b@example.org"});
  EXPECT_EQ(friendEmails(b), QStringList{"a@example.org"});
  // Each hears of the other, the sender's own session too.
  for (auto [ws, other] : {std::pair{&wsA, "b@example.org"}, std::pair{&wsB, "a@example.org"}}) {
    const std::optional<Json> n = ws->nextOf("friendNoti");
    ASSERT_TRUE(n);
    const NotiFriend noti = NotiFriend::fromJson(*n);
    EXPECT_EQ(noti.email, other);
    EXPECT_EQ(noti.event, "add");
  }
  // Adding again changes nothing and tells nobody.
  a.send(add);
  EXPECT_FALSE(wsB.nextOf("friendNoti", 200));
  // An unknown address and oneself are refused.
  EXPECT_EQ(b.errorOf(CmdFriendAdd{.email = "nobody@example.org"}), "noUser");
  EXPECT_EQ(b.errorOf(CmdFriendAdd{.email = "b@example.org"}), "badCmd");

  CmdFriendRemove remove;
  remove.email = "a@example.org";
  b.send(remove);
  EXPECT_TRUE(friendEmails(a).isEmpty());
  EXPECT_TRUE(friendEmails(b).isEmpty());
  for (NoticeSocket *ws : {&wsA, &wsB}) {
    const std::optional<Json> n = ws->nextOf("friendNoti");
    ASSERT_TRUE(n);
    EXPECT_EQ(NotiFriend::fromJson(*n).event, "remove");
  }
  // Removing someone who is no friend is no change.
  b.send(remove);
  EXPECT_FALSE(wsA.nextOf("friendNoti", 200));
  EXPECT_EQ(a.errorOf(remove), "badCmd");  // oneself
}

}  // namespace
}  // namespace vxserver
