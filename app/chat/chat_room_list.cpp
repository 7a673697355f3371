#include "app/chat/chat_room_list.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/chat/chat.h"
#include "app/chat/chat_room_view.h"
#include "app/chat/chat_tab.h"
#include "app/guarded.h"
#include "cobase/ml.h"
#include "coui/con_utils.h"
#include "coui/cu.h"

namespace {

constexpr int kRoomRowHeight = 30;
constexpr int kUserRowHeight = 25;
const QString kGreyBand = QStringLiteral("background: #f0f0f0;");

qint64 unreadOf(const ChatRoom &room) {
  // A room never read has the read mark 0, and local ids count for nothing: only the server's
  // ids, which start at kChatFirstServerId, are messages to read.
  return std::max<qint64>(0, room.rec.lastId - std::max(room.rec.readMsgId, kChatFirstServerId - 1));
}

/// A row that reports its presses: left to `onLeft`, right (with where it went down) to `onRight`.
class PressRow : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onLeft;
  std::function<void(QPoint)> onRight;

 protected:
  void mousePressEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && onLeft) onLeft();
    if (e->button() == Qt::RightButton && onRight) onRight(e->globalPosition().toPoint());
    QLabel::mousePressEvent(e);
  }
};

PressRow *row(const QString &key, const QString &html, int height, int index) {
  auto *r = new PressRow(html);
  r->setObjectName(key);
  r->setTextFormat(Qt::RichText);
  r->setFixedHeight(height);
  if (index % 2 == 1) r->setStyleSheet(kGreyBand);
  return r;
}

}  // namespace

std::vector<ChatRoom::Ptr> chatRoomsSorted(std::vector<ChatRoom::Ptr> rooms) {
  std::stable_sort(rooms.begin(), rooms.end(), [](const ChatRoom::Ptr &a, const ChatRoom::Ptr &b) {
    const qint64 ua = unreadOf(*a), ub = unreadOf(*b);
    if (ua != ub) return ua > ub;
    return a->rec.lastMsgTs > b->rec.lastMsgTs;
  });
  return rooms;
}

QString chatRoomRowText(const ChatRoom &room, bool open) {
  const QString name = room.rec.name.toHtmlEscaped();
  QString html = open ? QStringLiteral("<span style=\"color:#1e6fd9\">%1</span>").arg(name) : name;
  if (const qint64 unread = unreadOf(room); unread > 0)
    html += QStringLiteral("<span style=\"color:#1e6fd9; font-size:14px\">(%1)</span>").arg(unread);
  html +=
      QStringLiteral("<span style=\"color:grey; font-size:12px\">&nbsp; [%1]</span>").arg(room.memberCount());
  return html;
}

ChatRoomList::ChatRoomList(QWidget *parent)
    : QWidget(parent), user_(User::g()), scroll_(new QScrollArea(this)) {
  setObjectName(QStringLiteral("chatRoomList"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *make = new QToolButton(this);
  make->setObjectName(QStringLiteral("btnChatMake"));
  chatIconSet(make, "edit", 20);
  make->setToolTip(ml("Create a chat room"));
  make->setAutoRaise(true);
  connect(make, &QToolButton::clicked, this, [this] { appSpawn(handleChatMake()); });
  layout->addWidget(make, 0, Qt::AlignLeft);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  layout->addWidget(scroll_, 1);
  Chat::g().roomNoti.regUi(this);
  if (user_) user_->notifier.regUi(this);
  uiRefresh();
}

ChatRoomList::~ChatRoomList() {
  Chat::g().roomNoti.unreg(this);
  if (user_ && User::g() == user_) user_->notifier.unreg(this);
}

void ChatRoomList::uiRefresh() {
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const ChatTab *tab = ChatTab::g();
  const ChatRoom *open = tab ? tab->openedRoom() : nullptr;
  int index = 0;
  for (const ChatRoom::Ptr &room : chatRoomsSorted(Chat::g().rooms)) {
    PressRow *r = row(QStringLiteral("chatRoom/%1").arg(room->rec.groupUid),
                      chatRoomRowText(*room, room.get() == open), kRoomRowHeight, index++);
    std::weak_ptr<ChatRoom> weak = room;
    r->onLeft = [weak] {
      if (ChatRoom::Ptr chosen = weak.lock(); chosen && ChatTab::g()) ChatTab::g()->openRoom(chosen);
    };
    column->addWidget(r);
  }
  auto *divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  index = 0;
  if (User *user = User::g())
    for (const RecordUser &u : user->users) {
      const QString html =
          QStringLiteral("%1<span style=\"color:grey; font-size:12px\">&nbsp;&nbsp;%2</span>")
              .arg(u.nick.toHtmlEscaped(), u.email.toHtmlEscaped());
      PressRow *r = row(QStringLiteral("chatFriend/%1").arg(u.uid), html, kUserRowHeight, index++);
      r->onRight = [this, u](QPoint pos) { appSpawn(handleFriendMenu(u, pos)); };
      column->addWidget(r);
    }
  column->addSpacing(5);
  auto *add = new QPushButton(ml("Add friend"));
  add->setObjectName(QStringLiteral("btnFriendAdd"));
  add->setStyleSheet(QStringLiteral("color: grey; font-size: 12px;"));
  connect(add, &QPushButton::clicked, this, [this] { appSpawn(handleAddFriend()); });
  column->addWidget(add, 0, Qt::AlignLeft);
  column->addStretch(1);
  const int at = scroll_->verticalScrollBar()->value();
  // The old rows go later: a row's own press may have led here.
  if (QWidget *old = scroll_->takeWidget()) old->deleteLater();
  scroll_->setWidget(content);
  scroll_->verticalScrollBar()->setValue(at);
}

QCoro::Task<> ChatRoomList::handleChatMake() {
  const CuView title = ml("Create a chat room");
  const CuView header = ml("Enter the name of the chat room.");
  const std::optional<QString> name = co_await cuInput(this, title, header);
  if (!name) co_return;
  const QString chosen = *name;
  ChatRoom::Ptr room = co_await Chat::g().doChatMake(chosen);
  (void)room;
}

QCoro::Task<> ChatRoomList::addFriend(QString email) {
  CmdFriendAdd cmd;
  cmd.email = email;
  Net *net = Net::g();
  if (!net) throw std::runtime_error("no connection");
  const Json reply = co_await net->sendCmd(cmd);
  (void)reply;  // nothing to read: the friend arrives with the server's notice
}

QCoro::Task<> ChatRoomList::removeFriend(QString email) {
  CmdFriendRemove cmd;
  cmd.email = email;
  const ResFriendRemove reply = co_await Chat::g().exNetSendCmd(cmd);
  (void)reply;
}

QCoro::Task<> ChatRoomList::handleAddFriend() {
  QPointer<ChatRoomList> self(this);
  CuInputOptions options;
  options.cbFinish = [self](std::optional<QString> text) -> QCoro::Task<bool> {
    if (!text) co_return true;
    std::optional<std::runtime_error> failure;
    try {
      const QString email = *text;
      co_await addFriend(email);
    } catch (const std::exception &e) {
      failure.emplace(errorText(e).toStdString());
    }
    QWidget *ctx = self ? static_cast<QWidget *>(self) : nullptr;
    const CuView title = ml("Add friend");
    if (failure) {
      const CuView none;
      co_await cuException(ctx, title, none, *failure);
      co_return false;  // the input stays open for another try
    }
    const CuView done = ml("Success to add new friend");
    co_await cuInformation(ctx, title, done);
    co_return true;
  };
  const CuView title = ml("Add friend");
  const CuView header = ml("Enter the email address of the friend to add");
  const std::optional<QString> email = co_await cuInput(this, title, header, options);
  (void)email;
}

QCoro::Task<> ChatRoomList::handleFriendMenu(RecordUser user, QPoint pos) {
  QPointer<ChatRoomList> self(this);
  auto *menu = new QMenu(this);
  QAction *remove =
      menu->addAction(QIcon::fromTheme(QStringLiteral("list-remove")), ml("Remove this friend"));
  remove->setData(QStringLiteral("remove"));
  const std::optional<QVariant> chosen = popupMenuRun(menu, pos + QPoint(0, 30));
  if (!chosen || chosen->toString() != u"remove" || !self) co_return;
  const CuView title = ml("Remove friend");
  std::optional<std::runtime_error> failure;
  try {
    const CuView question = ml("Are you sure you want to remove this friend?");
    const bool yes = co_await cuQuestion(this, title, question);
    if (!yes) co_return;
    const QString email = user.email;
    co_await removeFriend(email);
    const CuView done = ml("Successfully removed the friend");
    co_await cuInformation(self, title, done);
  } catch (const std::exception &e) {
    failure.emplace(errorText(e).toStdString());
  }
  if (failure) {
    const CuView none;
    co_await cuException(self, title, none, *failure);
  }
}
