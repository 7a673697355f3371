// The chat tab in the running application against the local server: a room made, opened from
// the room list and written in; after a restart of the core (whose automated run starts from an
// empty database) the server's room list brings the room back, a push message's room opens in
// the chat tab and the room's pull brings its message.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "app/chat/chat.h"
#include "app/chat/chat_room_view.h"
#include "app/chat/chat_tab.h"
#include "app/tests/app_core_fixture.h"
#include "vxstore/db.h"

namespace {

class ChatEndToEndTest : public AppCoreTest {
 protected:
  /// The main screen once the core (started with a stored login) is done.
  MyMain *mainAfterRestart() {
    appRestart(&view, RunType::autotest);
    MyApp *root = appRoot();
    if (!root || !waitFor([&] { return appRoot() && appRoot()->core()->initDone; })) return nullptr;
    auto *main = qobject_cast<MyMain *>(appRoot()->navigator()->currentWidget());
    return main && waitFor([&] { return main->started(); }) ? main : nullptr;
  }
};

TEST_F(ChatEndToEndTest, ARoomMadeAndWrittenInStaysOverARestartAndOpensFromAPushMessage) {
  appRestart(&view, RunType::autotest);
  QString failure;
  QPointer<MyMain> main = signInToMainScreen(
      QStringLiteral("chat%1@example.org").arg(QCoreApplication::applicationPid()), true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  runTask(main->tabChange(MyMain::chat));
  auto *tab = qobject_cast<ChatTab *>(main->tabBody());
  ASSERT_TRUE(tab);
  ASSERT_EQ(ChatTab::g(), tab);

  ChatRoom::Ptr room = runTask(Chat::g().doChatMake("e2e room"));
  const qint64 gid = room->rec.groupUid;
  QLabel *row = nullptr;
  ASSERT_TRUE(waitFor([&] {
    return (row = tab->findChild<QLabel *>(QStringLiteral("chatRoom/%1").arg(gid)));
  })) << "the new room is not in the room list";
  QTest::mouseClick(row, Qt::LeftButton);
  ChatRoomW *view = tab->roomView();
  ASSERT_TRUE(waitFor([&] { return view->room() == room.get() && view->shown().has_value(); }))
      << "the clicked room did not open";
  view->input()->setText(QStringLiteral("hello"));
  QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("btnSend")), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return room->rec.lastId >= 10'000; })) << "the message was not sent";
  EXPECT_EQ(room->rec.readMsgId, room->rec.lastId);
  // The send's transaction ends before the restart drops the core it runs in.
  ASSERT_TRUE(waitUntilIdle());

  main = mainAfterRestart();
  ASSERT_TRUE(main) << "no main screen after the restart";
  ChatRoom *again = nullptr;
  ASSERT_TRUE(waitFor([&] { return (again = Chat::g().roomGetSafe(gid)); }))
      << "the server's room list did not bring the room back";
  runTask(main->gotoChatRoom(gid));
  ASSERT_TRUE(ChatTab::g()) << "the push message's room opened no chat tab";
  EXPECT_EQ(main->selectedTab(), MyMain::chat);
  EXPECT_EQ(ChatTab::g()->openedRoom(), again);
  ChatRoomW *reopened = ChatTab::g()->roomView();
  ASSERT_TRUE(waitFor([&] { return reopened->shown() && reopened->shown()->size() == 1; }))
      << "the room's pull showed " << (reopened->shown() ? reopened->shown()->size() : -1) << " messages";
  EXPECT_EQ(again->rec.lastId, room->rec.lastId);
  EXPECT_EQ(reopened->shown()->first()->data["t"], "hello");
  // The opened room's pull from the server ends before the application does (a frame still
  // suspended at the end counts as a leak).
  EXPECT_TRUE(waitUntilIdle());
}

}  // namespace
