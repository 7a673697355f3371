#include "app/chat/chat_members.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/chat/chat.h"
#include "app/chat/chat_room_view.h"
#include "app/guarded.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu.h"
#include "vxnet/user.h"

namespace {
constexpr int kRowHeight = 25;
const QSize kArea(800, 1000);
}  // namespace

QCoro::Task<bool> popupChatMembers(QWidget *context, qint64 groupUid) {
  auto *members = new ChatMembers(groupUid);
  const CuView title = ml("Members");
  const CuView content = members;
  const QList<QWidget *> noActions;
  const QVariant closed = co_await cuDialog(context, title, content, noActions);
  (void)closed;
  co_return true;
}

ChatMembers::ChatMembers(qint64 groupUid, QWidget *parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("chatMembers"));
  auto *waiting = new QProgressBar;
  waiting->setRange(0, 0);
  column_->addWidget(waiting);
  rows_ = waiting;
  // The room is looked up once the dialog holds this content, so a refusal can close it.
  QTimer::singleShot(0, this, [this, groupUid] { appSpawn(findRoom(groupUid)); });
}

ChatMembers::~ChatMembers() {
  if (room_) room_->noti.unreg(this);
}

QCoro::Task<> ChatMembers::findRoom(qint64 groupUid) {
  room_ = Chat::g().roomPtr(groupUid);
  if (!room_) {
    const CuView title = ml("Invalid chat room");
    const CuView text = ml("Invalid chat room");
    QCoro::Task<> told = cuError(this, title, text);
    co_await whileAlive(this, std::move(told));
    close();
    co_return;
  }
  room_->noti.regUi(this);
  uiRefresh();
}

void ChatMembers::close() {
  if (CuDialog *d = CuDialog::of(this)) d->closeWith();
}

void ChatMembers::uiRefresh() {
  if (!room_) return;
  auto *area = new QWidget;
  area->setMaximumSize(kArea);  // the dialog keeps it inside the window
  auto *column = new QVBoxLayout(area);
  auto *scroll = new QScrollArea;
  auto *list = new QWidget;
  auto *rows = new QVBoxLayout(list);
  rows->setSpacing(0);
  int index = 0;
  for (const QString &id : room_->memberIds()) {
    QString line;
    try {
      const std::optional<RecordUser> u = User::g() ? User::g()->userGet(id) : std::nullopt;
      line = u ? u->nick + u'[' + u->email + u']' : QStringLiteral("InvalidUser[%1][]").arg(id);
    } catch (const std::exception &e) {
      line = errorText(e);
    }
    QLabel *row = plainLabel(line);
    row->setObjectName(QStringLiteral("chatMember"));
    row->setFixedHeight(kRowHeight);
    if (index++ % 2 == 1) row->setStyleSheet(QStringLiteral("background: #f0f0f0;"));
    rows->addWidget(row);
  }
  rows->addStretch(1);
  scroll->setWidget(list);
  scroll->setWidgetResizable(true);
  column->addWidget(scroll, 1);
  auto *buttons = new QHBoxLayout;
  auto *inviteBtn = new CuTextButton(QStringLiteral("btnInvite"), QStringLiteral("Invite"),
                                     [this] { appSpawn(handleInvite()); });
  auto *closeBtn = new CuTextButton(QStringLiteral("btnClose"), ml("Close"), [this] { close(); });
  buttons->addWidget(inviteBtn);
  buttons->addStretch(1);
  buttons->addWidget(closeBtn);
  column->addLayout(buttons);
  column_->addWidget(area);
  if (rows_) rows_->deleteLater();
  rows_ = area;
}

QCoro::Task<> ChatMembers::invite(QString email) {
  if (!room_) throw std::runtime_error("Invalid chat room");
  QPointer<ChatMembers> self(this);  // the dialog may close while the server answers
  CmdChatInvite cmd;
  cmd.groupUid = room_->rec.groupUid;
  cmd.userType = QStringLiteral("u");
  cmd.userEmail = email;
  const ResChatInvite reply = co_await Chat::g().exNetSendCmd(cmd);
  if (User *user = User::g()) {
    const QString id = reply.userId;
    const qint64 gid = cmd.groupUid;
    const QString nick = co_await user->userGetRemote(id, gid);
    (void)nick;
    if (self) uiRefresh();
  }
}

QCoro::Task<> ChatMembers::handleInvite() {
  QPointer<ChatMembers> self(this);
  const CuView title = QStringLiteral("Invite");
  const CuView header = QStringLiteral("Enter a email address to invite");
  const std::optional<QString> email = co_await cuInput(this, title, header);
  if (!email || !self) co_return;
  std::optional<std::runtime_error> failure;
  try {
    const QString address = *email;
    co_await invite(address);
  } catch (const std::exception &e) {
    failure.emplace(errorText(e).toStdString());
  }
  QWidget *ctx = self ? static_cast<QWidget *>(self) : nullptr;
  if (failure) {
    const CuView none;
    co_await cuException(ctx, title, none, *failure);
    co_return;
  }
  const CuView done = ml("Success");
  co_await cuInformation(ctx, title, done);
}
