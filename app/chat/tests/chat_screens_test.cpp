// The chat screens: the room list's order and texts, the room view against the local server
// (date bands, read marks, sending, switching rooms, file pictures), the members dialog's
// invitation and the friend commands.
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include "app/chat/chat_members.h"
#include "app/chat/chat_room_list.h"
#include "app/chat/chat_room_view.h"
#include "app/chat/chat_tab.h"
#include "app/chat/tests/chat_fixture.h"
#include "app/guarded.h"
#include "coui/cu.h"
#include "coui/image_view.h"
#include "vxedit/items/icon_font.h"
#include "vxnet/res_error.h"
#include "vxstore/setting.h"

namespace {

ChatRoom::Ptr listRoom(qint64 gid, const QString &name, qint64 lastId, qint64 read, qint64 lastMsgSec,
                       const QString &friends = "u.1,u.2") {
  RecordChatRoom r;
  r.groupUid = gid;
  r.name = name;
  r.lastId = lastId;
  r.readMsgId = read;
  r.lastMsgTs = lastMsgSec ? timeFromEpochSec(lastMsgSec) : time0();
  r.friends = friends;
  return std::make_shared<ChatRoom>(r);
}

QStringList names(const std::vector<ChatRoom::Ptr> &rooms) {
  QStringList out;
  for (const ChatRoom::Ptr &r : rooms) out << r->rec.name;
  return out;
}

TEST(ChatRoomListOrder, UnreadRoomsComeFirstThenTheNewestMessage) {
  const std::vector<ChatRoom::Ptr> rooms{
      listRoom(1, "quiet", 0, 0, 0),
      listRoom(2, "recent", 10'005, 10'005, 1'700'000'900),
      listRoom(3, "unread", 10'012, 10'010, 1'000),
      listRoom(4, "older", 10'007, 10'007, 1'700'000'100),
      listRoom(5, "most unread", 10'030, 10'010, 1),
  };
  EXPECT_EQ(names(chatRoomsSorted(rooms)),
            (QStringList{"most unread", "unread", "recent", "older", "quiet"}));
  EXPECT_TRUE(chatRoomRowText(*rooms[2], false).contains(">(2)<"));
  // Never read: the count is of the server's ids alone (from 10000), not of every id below; a
  // local id (a message not sent) is none.
  EXPECT_TRUE(chatRoomRowText(*listRoom(8, "first", 10'000, 0, 1), false).contains(">(1)<"));
  EXPECT_TRUE(chatRoomRowText(*listRoom(9, "fresh", 10'002, 0, 1), false).contains(">(3)<"));
  EXPECT_FALSE(chatRoomRowText(*listRoom(10, "unsent", 4'321, 0, 1), false).contains("("));
  // With nothing to read, the newest message comes first, however far the room's ids go.
  EXPECT_EQ(
      names(chatRoomsSorted({listRoom(11, "none yet", 0, 0, 0), listRoom(12, "read", 10'005, 10'005, 5)})),
      (QStringList{"read", "none yet"}));
  EXPECT_EQ(
      names(chatRoomsSorted({listRoom(13, "unsent", 4'321, 0, 1), listRoom(14, "read", 10'005, 10'005, 5)})),
      (QStringList{"read", "unsent"}));
  EXPECT_FALSE(chatRoomRowText(*rooms[1], false).contains("("));
  EXPECT_TRUE(chatRoomRowText(*rooms[1], false).contains("[2]"));
  EXPECT_TRUE(chatRoomRowText(*listRoom(6, "alone", 0, 0, 0, ""), false).contains("[1]"));
  EXPECT_TRUE(chatRoomRowText(*rooms[0], true).startsWith("<span style=\"color:#1e6fd9\">quiet"));
  EXPECT_TRUE(chatRoomRowText(*listRoom(7, "<b>x</b>", 0, 0, 0), false).startsWith("&lt;b&gt;"));
}

class ChatScreensTest : public ChatTest {
 protected:
  void TearDown() override {
    tab.reset();
    ChatTest::TearDown();
  }
  ChatRoom::Ptr makeRoom(const QString &name) { return runTask(Chat::g().doChatMake(name)); }
  void storeMsg(ChatRoom &room, qint64 id, const QString &text, const QDateTime &cts) {
    ChatMsg::Ptr m = serverMsg(room.rec.groupUid, id, text);
    m->rec.cts = m->rec.mts = cts;
    inTrans([&](Txn txn) -> QCoro::Task<> {
      chatAdd(txn, *m, std::nullopt);
      co_return;
    });
  }
  ChatRoomW &view() { return *tab->roomView(); }
  /// Opens `room` in the tab and waits for its first load (and the pull that may load again).
  void open(const ChatRoom::Ptr &room) {
    if (!tab) tab = std::make_unique<ChatTab>();
    const int before = view().loads();
    tab->openRoom(room);
    ASSERT_TRUE(waitFor([&] { return view().loads() > before; }));
    waitFor([] { return false; }, 100);  // the pull after the load
  }
  /// The texts of the labels named `objectName` that the room view shows now.
  QStringList labels(const QString &objectName) {
    QStringList out;
    for (QLabel *l :
         tab->roomView()->findChild<QScrollArea *>("msgScroll")->widget()->findChildren<QLabel *>(objectName))
      out << l->text();
    return out;
  }
  std::unique_ptr<ChatTab> tab;
};

TEST_F(ChatScreensTest, ARoomShowsADateBandOverEachDayAndCountsAsReadWhenOpened) {
  ChatRoom::Ptr room = makeRoom("days");
  const QDateTime day1(QDate(2026, 3, 1), QTime(9, 0)), day2(QDate(2026, 3, 2), QTime(10, 0)),
      day3(QDate(2026, 3, 4), QTime(11, 0));
  storeMsg(*room, 10'001, "one", day1);
  storeMsg(*room, 10'002, "one more", day1.addSecs(60));
  storeMsg(*room, 10'010, "two", day2);
  storeMsg(*room, 10'020, "three", day3);
  inTrans([&](Txn txn) -> QCoro::Task<> {
    room->chatUpdateLastId(txn, 10'020, day3);
    room->chatUpdateReadMsgId(txn, 10'010);
    co_return;
  });
  EXPECT_TRUE(chatRoomRowText(*room, false).contains("(10)"));
  open(room);
  ASSERT_TRUE(view().shown());
  EXPECT_EQ(view().shown()->size(), 4);
  QStringList order;
  for (const ChatListEntry &e : chatListEntries(*view().shown()))
    order << (e.band ? e.band->toString("MM-dd") : e.msg->data["t"].get<std::string>().c_str());
  EXPECT_EQ(order, (QStringList{"03-01", "one", "one more", "03-02", "two", "03-04", "three"}));
  EXPECT_EQ(labels("chatDateBand"), (QStringList{"2026-03-01", "2026-03-02", "2026-03-04"}));
  EXPECT_EQ(room->rec.readMsgId, 10'020);
  EXPECT_EQ(storedRoom(room->rec.groupUid).readMsgId, 10'020);
  EXPECT_FALSE(chatRoomRowText(*room, false).contains("("));
  EXPECT_TRUE(chatRoomRowText(*room, true).contains("color:#1e6fd9\">days"));
  // The room list shows the open room in blue, and only it.
  const QStringList rows = [&] {
    QStringList out;
    for (QLabel *l : tab->roomList()->findChild<QScrollArea *>()->widget()->findChildren<QLabel *>())
      out << l->text();
    return out;
  }();
  EXPECT_EQ(rows.filter("color:#1e6fd9\">").size(), 1);
}

TEST_F(ChatScreensTest, SendingPostsTheTextWithLineFeedsAndDisconnectedKeepsItLocal) {
  ChatRoom::Ptr room = makeRoom("send");
  open(room);
  view().input()->setText("one\r\ntwo");
  runTask(view().handleSend());
  ASSERT_EQ(view().shown()->size(), 1);
  const ChatMsg::Ptr sent = view().shown()->first();
  EXPECT_GE(sent->rec.id, 10'000);
  EXPECT_EQ(sent->data["t"], "one\ntwo");
  EXPECT_TRUE(view().input()->text().isEmpty());
  EXPECT_EQ(room->rec.lastId, room->rec.readMsgId);
  const std::optional<RecordChatMsg> row =
      inTxn([&](Txn txn) { return chatLoadByUid(txn, room->rec.groupUid, sent->rec.id); });
  ASSERT_TRUE(row);
  EXPECT_EQ(*row->data, R"({"t":"one\ntwo"})");

  net->isNetInit = true;  // closed for good: no reconnect left waiting when the test ends
  runTask(net->wsClose());
  view().input()->setText("offline");
  EXPECT_EQ(errorOf(view().handleSend()), "not connected");
  ASSERT_TRUE(waitFor([&] { return view().shown()->size() == 2; }));
  const ChatMsg::Ptr offline = view().shown()->last();  // a local id stands below the server's
  EXPECT_LT(offline->rec.id, 10'000);
  EXPECT_EQ(offline->data["t"], "offline");
  EXPECT_TRUE(inTxn([&](Txn txn) { return chatMsgExist(txn, room->rec.groupUid, offline->rec.id); }));
}

// The message's own notice reloads the view before the post: the stored copy stands with its
// local id, below every server id. Once sent it is the newest message, shown at the bottom.
TEST_F(ChatScreensTest, ASentMessageStandsNewestInARoomWithEarlierMessages) {
  ChatRoom::Ptr room = makeRoom("history");
  storeMsg(*room, 10'001, "earlier", QDateTime::currentDateTime().addSecs(-60));
  open(room);
  ASSERT_EQ(view().shown()->size(), 1);
  view().input()->setText("mine");
  runTask(view().handleSend());
  ASSERT_EQ(view().shown()->size(), 2);
  EXPECT_EQ(view().shown()->first()->data["t"], "mine");
  EXPECT_GE(view().shown()->first()->rec.id, 10'000);
  EXPECT_EQ(labels("chatMsgText"), (QStringList{"earlier", "mine"}));
}

// Leaving the chat tab while its room is pulled, or closing the members dialog while an
// invitation is on its way: what comes back afterwards touches neither.
TEST_F(ChatScreensTest, AViewOrDialogClosedWhileTheServerAnswersIsLeftAlone) {
  ChatRoom::Ptr room = makeRoom("leave");
  tab = std::make_unique<ChatTab>();
  auto *members = new ChatMembers(room->rec.groupUid);
  ASSERT_TRUE(waitFor([&] { return members->room() != nullptr; }));
  QStringList closedAt;
  flaky->beforePost = [&](const QString &type) {
    if (type != "chatSync" && type != "chatRoomInvite") return;
    closedAt << type;
    // Once the post is on its way (a post's own call must not end its widget).
    QTimer::singleShot(0, [&, type] {
      if (type == "chatSync") tab.reset();
      if (type == "chatRoomInvite") delete members;
    });
  };
  tab->openRoom(room);
  ASSERT_TRUE(waitFor([&] { return !tab; }));
  Other b = otherUser("bee");
  runTask(members->invite(b.email));
  flaky->beforePost = nullptr;
  EXPECT_EQ(closedAt, (QStringList{"chatSync", "chatRoomInvite"}));
  EXPECT_TRUE(waitFor([] { return !Db::g()->inTransaction(); }));
  // The invited user is made known all the same.
  EXPECT_TRUE(std::ranges::any_of(user->users, [&](const RecordUser &u) { return u.email == b.email; }));
}

TEST_F(ChatScreensTest, AfterSwitchingRoomsTheFormerRoomsMessagesNoLongerReloadTheView) {
  ChatRoom::Ptr a = makeRoom("a"), b = makeRoom("b");
  open(a);
  open(b);
  const int loads = view().loads();
  ChatMsg::Ptr late = serverMsg(a->rec.groupUid, 10'050, "late");
  inTrans([&](Txn txn) { return Chat::g().msgAdd(txn, a->rec.groupUid, late); });
  waitFor([] { return false; }, 100);
  EXPECT_EQ(view().loads(), loads);
  EXPECT_EQ(view().room(), b.get());
  ChatMsg::Ptr mine = serverMsg(b->rec.groupUid, 10'051, "here");
  inTrans([&](Txn txn) { return Chat::g().msgAdd(txn, b->rec.groupUid, mine); });
  EXPECT_TRUE(waitFor([&] { return view().loads() > loads; }));
}

TEST_F(ChatScreensTest, AFileWhosePreviewIsStoredShowsWithoutAskingTheServer) {
  ChatRoom::Ptr room = makeRoom("files");
  const qint64 gid = room->rec.groupUid;
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(Setting::g()->getPreviewPath(QStringLiteral("%1.10001").arg(gid)), "PNG"));
  for (const auto &[id, key] : std::vector<std::pair<qint64, const char *>>{
           {10'001, R"({"name":"a.png","size":4})"}, {10'002, R"({"name":"b.png"})"}}) {
    ChatMsg::Ptr m = serverMsg(gid, id, "");
    m->rec.msgT = "f";
    m->attr = {{"key", key}};
    inTrans([&](Txn txn) -> QCoro::Task<> {
      chatAdd(txn, *m, std::nullopt);
      co_return;
    });
  }
  flaky->posted.clear();
  open(room);
  QLabel *picture = tab->roomView()
                        ->findChild<QScrollArea *>("msgScroll")
                        ->widget()
                        ->findChild<QLabel *>(QStringLiteral("chatFile/10001"));
  ASSERT_TRUE(picture);
  ASSERT_TRUE(waitFor([&] { return !picture->pixmap().isNull(); }));
  EXPECT_EQ(picture->pixmap().height(), 100);
  EXPECT_FALSE(flaky->posted.contains("fileDownload"));
  // A key without its size is an error in its row; the rest of the room shows.
  EXPECT_TRUE(labels(QString()).contains("error - the file key has no size"));

  // A double click shows the whole picture in the picture dialog titled with the file's name;
  // a tap on the picture closes it.
  tab->show();
  QTest::mouseDClick(picture, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return cuTopDialog(tab.get()) != nullptr; }));
  CuDialog *dialog = cuTopDialog(tab.get());
  EXPECT_EQ(dialog->findChild<QLabel *>()->text(), "a.png");
  auto *shown = dialog->findChild<ImageView *>(QStringLiteral("imageView"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->image().size(), QSize(4, 4));
  EXPECT_EQ(shown->image().pixel(0, 0), QColor(Qt::red).rgb());
  QTest::mouseClick(shown, Qt::LeftButton);
  EXPECT_TRUE(waitFor([&] { return cuTopDialog(tab.get()) == nullptr; }));
}

// The room list's and the room's buttons and a picture's progress draw glyphs of the packaged
// icon font, never a text character standing in for an icon; a picture that fails shows its
// error in the text font again.
TEST_F(ChatScreensTest, TheIconsAreGlyphsOfTheIconFontAndAFailedPictureTellsInText) {
  ChatRoom::Ptr room = makeRoom("icons");
  ChatMsg::Ptr m = serverMsg(room->rec.groupUid, 10'003, "");
  m->rec.msgT = "f";
  m->attr = {{"key", R"({"name":"c.png","size":4})"}};
  inTrans([&](Txn txn) -> QCoro::Task<> {
    chatAdd(txn, *m, std::nullopt);
    co_return;
  });
  flaky->hold = QStringLiteral("fileDownload");
  open(room);
  // The room may be built again by the pull after its load: the picture shown now.
  const auto picture = [&] {
    return view().findChild<QScrollArea *>("msgScroll")->widget()->findChild<QLabel *>("chatFile/10003");
  };
  ASSERT_TRUE(waitFor([&] { return flaky->held > 0; }));
  ASSERT_TRUE(picture());
  const QString family = materialIconFont(20).family();
  const auto glyphOf = [&](const QWidget *w, const QString &text) {
    EXPECT_EQ(QFontInfo(w->font()).family(), family);
    const QList<uint> cps = text.toUcs4();
    EXPECT_EQ(cps.size(), 1);
    EXPECT_TRUE(!cps.isEmpty() && QFontMetrics(w->font()).inFontUcs4(cps[0]));
    return cps.value(0);
  };
  const char32_t edit = materialGlyph(QStringLiteral("edit"))->codePoint;
  const std::pair<QToolButton *, char32_t> buttons[] = {
      {tab->roomList()->findChild<QToolButton *>("btnChatMake"), edit},
      {view().findChild<QToolButton *>("btnChatRename"), edit}};
  for (const auto &[button, glyph] : buttons) {
    ASSERT_TRUE(button);
    SCOPED_TRACE(button->objectName().toStdString());
    EXPECT_EQ(glyphOf(button, button->text()), glyph);
  }
  {
    SCOPED_TRACE("the picture's progress");
    EXPECT_EQ(glyphOf(picture(), picture()->text()),
              materialGlyph(QStringLiteral("hourglass_empty"))->codePoint);
  }

  flaky->hold.reset();
  ASSERT_TRUE(waitFor([&] { return flaky->held == 0 && picture()->text().startsWith("error - "); }))
      << picture()->text().toStdString();
  EXPECT_NE(QFontInfo(picture()->font()).family(), family);
}

TEST_F(ChatScreensTest, InvitingAnUnknownAddressIsRefusedAndAKnownOneBecomesAMember) {
  ChatRoom::Ptr room = makeRoom("members");
  ChatMembers members(room->rec.groupUid);
  ASSERT_TRUE(waitFor([&] { return members.room() != nullptr; }));
  std::optional<QString> code;
  try {
    runTask(members.invite("nobody@example.org"));
  } catch (const ResError &e) {
    code = e.code;
  }
  EXPECT_EQ(code, "noUser");
  Other b = otherUser("bee");
  runTask(members.invite(b.email));
  // The server's room notice brings the new member list, and the invited user is known here.
  ASSERT_TRUE(waitFor([&] { return room->memberCount() == 2; }));
  EXPECT_TRUE(chatMemberNicks(*room).contains("bee"));
  auto rows = [&] {
    QStringList out;
    for (QLabel *l : members.findChildren<QLabel *>("chatMember")) out << l->text();
    return out;
  };
  EXPECT_TRUE(waitFor([&] { return rows().filter("bee[" + b.email + "]").size() == 1; }))
      << rows().join(" ").toStdString();
}

// What the members wrote or chose as names is shown as written, never read as markup: the room's
// name over the view, the sender line, a message of a kind this device does not know, the members
// button's tool tip and the rows of the members dialog.
TEST_F(ChatScreensTest, MembersNamesAndTextsShowAsTheyWereWritten) {
  ChatRoom::Ptr room = makeRoom("<i>room</i>");
  const qint64 gid = room->rec.groupUid;
  const qint64 bee = 999'999;  // a member only this device knows of
  user->users.append(RecordUser{.uid = bee, .email = "<u>b</u>@example.org", .nick = "<b>bee</b>"});
  room->rec.friends = QStringLiteral("u.%1,u.%2").arg(data->uid).arg(bee);
  ChatMsg::Ptr said = serverMsg(gid, 10'001, "hello"), odd = serverMsg(gid, 10'002, "");
  odd->rec.msgT = "<s>x</s>";
  for (const ChatMsg::Ptr &m : {said, odd}) {
    m->rec.owner = QStringLiteral("u.%1").arg(bee);
    inTrans([&](Txn txn) -> QCoro::Task<> {
      chatAdd(txn, *m, std::nullopt);
      co_return;
    });
  }
  open(room);
  // What a label shows: its text as it is, or what its markup makes of it.
  auto shown = [](const QLabel *l) {
    const bool markup = l->textFormat() == Qt::RichText ||
                        (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (!markup) return l->text();
    QTextDocument doc;
    doc.setHtml(l->text());
    return doc.toPlainText();
  };
  auto shownAll = [&](const QList<QLabel *> &labels) {
    QStringList out;
    for (const QLabel *l : labels) out << shown(l);
    return out;
  };
  QWidget *messages = view().findChild<QScrollArea *>("msgScroll")->widget();
  EXPECT_EQ(shown(view().findChild<QLabel *>("chatRoomName")), "<i>room</i>");
  EXPECT_EQ(shownAll(messages->findChildren<QLabel *>("chatMsgSender")),
            QStringList{"<b>bee</b>[<u>b</u>@example.org]"});
  EXPECT_EQ(shownAll(messages->findChildren<QLabel *>("chatMsgOther")), QStringList{"other type <s>x</s>"});
  // A tool tip has no plain mode: it reads markup, so the names reach it escaped.
  const QString tip = view().findChild<QPushButton *>("btnChatMembers")->toolTip();
  QTextDocument tipDoc;
  if (Qt::mightBeRichText(tip))
    tipDoc.setHtml(tip);
  else
    tipDoc.setPlainText(tip);
  EXPECT_TRUE(tipDoc.toPlainText().endsWith(", <b>bee</b>")) << tip.toStdString();

  ChatMembers members(gid);
  ASSERT_TRUE(waitFor([&] { return !members.findChildren<QLabel *>("chatMember").isEmpty(); }));
  EXPECT_TRUE(
      shownAll(members.findChildren<QLabel *>("chatMember")).contains("<b>bee</b>[<u>b</u>@example.org]"));
}

TEST_F(ChatScreensTest, AFriendAddedAndRemovedReachesTheFriendListByTheServersNotice) {
  user->notiInit(*net);
  Other b = otherUser("bee");
  runTask(ChatRoomList::addFriend(b.email));
  auto isFriend = [&] {
    for (const RecordUser &u : user->users)
      if (u.email == b.email && u.userT == "f") return true;
    return false;
  };
  ASSERT_TRUE(waitFor(isFriend));
  runTask(ChatRoomList::removeFriend(b.email));
  EXPECT_TRUE(waitFor([&] { return !isFriend(); }));
  EXPECT_NE(errorOf(ChatRoomList::removeFriend("nobody@example.org")), "no error");
}

// The dialogs as the user meets them: "Add friend" (cancel, a refusal that keeps the input
// open, success) and the members dialog's "Invite" of an unknown address.
TEST_F(ChatScreensTest, TheAddFriendAndInviteDialogsShowRefusalsAndSendNothingOnCancel) {
  tab = std::make_unique<ChatTab>();
  tab->resize(900, 700);
  tab->show();
  auto top = [&] { return cuTopDialog(tab.get()); };
  auto press = [&](const char *key) {
    ASSERT_TRUE(top());
    auto *b = top()->findChild<QPushButton *>(QString::fromLatin1(key));
    ASSERT_TRUE(b) << key;
    QTest::mouseClick(b, Qt::LeftButton);
  };
  auto field = [&] { return top()->findChild<QLineEdit *>(QStringLiteral("cuInput")); };
  auto topTexts = [&] {
    QStringList out;
    for (QLabel *l : top()->findChildren<QLabel *>()) out << l->text();
    return out.join("|");
  };
  auto *add = tab->findChild<QPushButton *>(QStringLiteral("btnFriendAdd"));
  ASSERT_TRUE(add);
  flaky->posted.clear();
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return top() != nullptr; }));
  CuDialog *input = top();
  EXPECT_TRUE(topTexts().contains("Enter the email address of the friend to add"));
  press("btnCancel");
  ASSERT_TRUE(waitFor([&] { return top() == nullptr; }));
  EXPECT_FALSE(flaky->posted.contains("friendAdd"));

  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return top() != nullptr; }));
  input = top();
  field()->setText("nobody@example.org");
  press("btnInput");
  ASSERT_TRUE(waitFor([&] { return top() != input && top() != nullptr; }));
  EXPECT_EQ(top()->windowTitle(), "Add friend");
  press("btnClose");
  ASSERT_TRUE(waitFor([&] { return top() == input; }));  // the input stays for another try
  Other b = otherUser("bee");
  field()->setText(b.email);
  press("btnInput");
  ASSERT_TRUE(waitFor([&] { return top() != input && top() != nullptr; }));
  EXPECT_TRUE(topTexts().contains("Success to add new friend"));
  press("btnClose");
  ASSERT_TRUE(waitFor([&] { return top() == nullptr; }));

  ChatRoom::Ptr room = makeRoom("members");
  appSpawn([](QWidget *ctx, qint64 gid) -> QCoro::Task<> {
    const bool closed = co_await popupChatMembers(ctx, gid);
    (void)closed;
  }(tab.get(), room->rec.groupUid));
  ASSERT_TRUE(waitFor([&] { return top() && top()->findChild<QPushButton *>("btnInvite"); }));
  CuDialog *members = top();
  press("btnInvite");
  ASSERT_TRUE(waitFor([&] { return top() != members; }));
  field()->setText("nobody@example.org");
  press("btnInput");
  ASSERT_TRUE(waitFor([&] { return top() != members && top() && !field(); }));
  EXPECT_EQ(top()->windowTitle(), "Invite");
  EXPECT_EQ(room->memberCount(), 1);
  press("btnClose");
  ASSERT_TRUE(waitFor([&] { return top() == members; }));
  press("btnClose");
  EXPECT_TRUE(waitFor([&] { return top() == nullptr; }));
}

}  // namespace
