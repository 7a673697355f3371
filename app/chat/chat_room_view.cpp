#include "app/chat/chat_room_view.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/chat/chat.h"
#include "app/chat/chat_members.h"
#include "app/guarded.h"
#include "cobase/coHttp.h"
#include "cobase/file_view.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu.h"
#include "coui/image_view.h"
#include "vxedit/items/icon_font.h"
#include "vxnet/user.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

constexpr int kPictureHeight = 100;
const QString kBlue = QStringLiteral("#1e6fd9");

/// A picture that opens its larger view on a double click.
class PictureLabel : public QLabel {
 public:
  std::function<void()> onDouble;

 protected:
  void mouseDoubleClickEvent(QMouseEvent *e) override {
    if (onDouble) onDouble();
    QLabel::mouseDoubleClickEvent(e);
  }
};

QString userLine(const QString &id) {
  try {
    const std::optional<RecordUser> u = User::g() ? User::g()->userGet(id) : std::nullopt;
    if (!u) return QStringLiteral("InvalidUser[%1][]").arg(id);
    return u->nick + u'[' + u->email + u']';
  } catch (const std::exception &e) {
    return errorText(e);
  }
}

}  // namespace

QList<ChatListEntry> chatListEntries(const QList<ChatMsg::Ptr> &newestFirst) {
  QList<ChatListEntry> out;
  std::optional<QDate> day;
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
    const QDate date = (*it)->rec.cts.toLocalTime().date();
    if (!day || *day != date) out.append({date, nullptr});
    day = date;
    out.append({std::nullopt, *it});
  }
  return out;
}

ChatFileKey chatFileKeyOf(const ChatMsg &msg) {
  const Json text = msg.attr.value("key", Json(nullptr));
  if (!text.is_string()) throw std::runtime_error("the file message has no key text");
  Json key = Json::parse(text.get<std::string>(), nullptr, false);
  if (!key.is_object()) throw std::runtime_error("the file key is not a map");
  if (!key.value("name", Json()).is_string()) throw std::runtime_error("the file key has no name");
  if (!key.value("size", Json()).is_number_integer()) throw std::runtime_error("the file key has no size");
  if (key.contains("preview") && !key["preview"].is_string())
    throw std::runtime_error("the file key's preview is not a text");
  if (msg.extra && msg.extra->contains("img")) {
    const Json &img = (*msg.extra)["img"];
    bool number = img.is_number_integer();
    if (img.is_string()) QString::fromStdString(img.get<std::string>()).toLongLong(&number);
    if (!number) throw std::runtime_error("the file's \"img\" is not a number");
  }
  const QString name = QString::fromStdString(key["name"].get<std::string>());
  return ChatFileKey{std::move(key), name};
}

QString chatMemberNicks(const ChatRoom &room) {
  QStringList nicks;
  for (const QString &id : room.memberIds()) {
    try {
      const std::optional<RecordUser> u = User::g() ? User::g()->userGet(id) : std::nullopt;
      nicks << (u ? u->nick : QStringLiteral("InvalidUser[%1]").arg(id));
    } catch (const std::exception &e) {
      nicks << errorText(e);
    }
  }
  return nicks.join(QStringLiteral(", "));
}

QString chatSenderText(const QString &owner) {
  return userLine(owner);
}

namespace {

QString glyphText(const char *glyph) {
  const char32_t cp = materialGlyph(QLatin1String(glyph)).value_or(IconGlyph{}).codePoint;
  return QString::fromUcs4(&cp, 1);
}

}  // namespace

void chatIconSet(QToolButton *button, const char *glyph, int size) {
  button->setFont(materialIconFont(size));
  button->setText(glyphText(glyph));
}

void chatIconSet(QLabel *label, const char *glyph, int size) {
  label->setFont(materialIconFont(size));
  label->setText(glyphText(glyph));
}

QLabel *plainLabel(const QString &text) {
  auto *label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QString plainToolTip(const QString &text) {
  return QStringLiteral("<qt>%1</qt>").arg(text.toHtmlEscaped());
}

ChatRoomW::ChatRoomW(QWidget *parent)
    : QWidget(parent),
      pages_(new QStackedWidget(this)),
      name_(plainLabel(QString())),
      members_(new QPushButton),
      msgScroll_(new QScrollArea),
      input_(new QLineEdit) {
  setObjectName(QStringLiteral("chatRoomView"));
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(pages_);
  auto *nothing = new QLabel(QStringLiteral("Nothing"));
  nothing->setObjectName(QStringLiteral("chatNothing"));
  nothing->setAlignment(Qt::AlignCenter);
  pages_->addWidget(nothing);

  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  auto *header = new QHBoxLayout;
  name_->setObjectName(QStringLiteral("chatRoomName"));
  header->addWidget(name_);
  auto *rename = new QToolButton;
  rename->setObjectName(QStringLiteral("btnChatRename"));
  chatIconSet(rename, "edit", 14);
  rename->setStyleSheet(QStringLiteral("color: grey;"));
  rename->setAutoRaise(true);
  rename->setToolTip(ml("Change the chat room name"));
  connect(rename, &QToolButton::clicked, this, [this] { appSpawn(handleRename()); });
  header->addWidget(rename);
  header->addStretch(1);
  members_->setObjectName(QStringLiteral("btnChatMembers"));
  connect(members_, &QPushButton::clicked, this, [this] {
    if (!room_) return;
    const qint64 gid = room_->rec.groupUid;
    appSpawn([](QPointer<ChatRoomW> self, qint64 gid) -> QCoro::Task<> {
      if (!self) co_return;
      const bool done = co_await popupChatMembers(self, gid);
      (void)done;
    }(this, gid));
  });
  header->addWidget(members_);
  column->addLayout(header);
  msgScroll_->setObjectName(QStringLiteral("msgScroll"));
  msgScroll_->setWidgetResizable(true);
  msgScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  column->addWidget(msgScroll_, 1);
  auto *inputRow = new QHBoxLayout;
  inputRow->addWidget(new QLabel(QStringLiteral("Msg: ")));
  input_->setObjectName(QStringLiteral("chatInput"));
  connect(input_, &QLineEdit::returnPressed, this, [this] { appSpawn(handleSend()); });
  inputRow->addWidget(input_, 1);
  auto *send = new QPushButton(QStringLiteral("Send"));
  send->setObjectName(QStringLiteral("btnSend"));
  connect(send, &QPushButton::clicked, this, [this] { appSpawn(handleSend()); });
  inputRow->addWidget(send);
  column->addLayout(inputRow);
  pages_->addWidget(page);
  uiRefresh();
}

ChatRoomW::~ChatRoomW() {
  unregRoom();
}

void ChatRoomW::unregRoom() {
  if (!room_) return;
  room_->msgNoti.unreg(this);
  room_->noti.unreg(this);
}

void ChatRoomW::setRoom(ChatRoom::Ptr room) {
  if (room == room_ && generation_ > 0) return;
  unregRoom();
  room_ = std::move(room);
  appSpawn(initRoom(room_, ++generation_));
}

QCoro::Task<> ChatRoomW::initRoom(ChatRoom::Ptr room, int generation) {
  shown_.reset();
  firstScroll_ = true;
  input_->clear();
  uiRefresh();
  if (!room) co_return;
  room->msgNoti.reg(this, [this](const ChatMsg &) { appSpawn(loadMsg()); });
  room->noti.regUi(this);
  const qint64 gid = room->rec.groupUid;
  for (const QString &id : room->memberIds()) {
    User *user = User::g();
    if (!user) break;
    const QString member = id;
    QCoro::Task<QString> asked = user->userGetRemote(member, gid);
    const QString nick = co_await whileAlive(this, std::move(asked));
    (void)nick;
    if (generation != generation_) co_return;
  }
  QCoro::Task<> loading = loadMsg();
  co_await whileAlive(this, std::move(loading));
  if (generation != generation_) co_return;
  co_await syncMsg();
}

QCoro::Task<> ChatRoomW::loadMsg() {
  ChatRoom::Ptr room = room_;
  if (!room) co_return;
  QPointer<ChatRoomW> self(this);
  QCoro::Task<QList<ChatMsg::Ptr>> loading = room->chatLoadMsg();
  const QList<ChatMsg::Ptr> msgs = co_await whileAlive(this, std::move(loading));
  if (room_ != room) co_return;
  shown_ = msgs;
  uiRefresh();
  if (!msgs.isEmpty()) {
    const qint64 newest = msgs.first()->rec.id;
    if (room->rec.readMsgId < newest) {
      auto work = [&](Txn txn) -> QCoro::Task<> {
        room->chatUpdateReadMsgId(txn, newest);
        co_return;
      };
      co_await Db::g()->trans(work);
    }
    room->noti.noti(*room);
  }
  if (self) ++loads_;
}

QCoro::Task<> ChatRoomW::syncMsg() {
  ChatRoom::Ptr room = room_;
  if (!room) co_return;
  QPointer<ChatRoomW> self(this);
  const ClLogger logger = logger_;  // the pull goes on when the view goes meanwhile
  int total = 0;
  for (;;) {
    const qint64 before = room->rec.lastId;
    ChatSyncResult result;
    auto work = [&](Txn txn) -> QCoro::Task<> { result = co_await room->chatSync(txn); };
    co_await Db::g()->trans(work);
    total += result.count;
    logger.w(QStringLiteral("sync %1 ea...").arg(result.count));
    // A page that raised nothing would come back the same when asked again.
    if (result.done || room->rec.lastId == before) break;
  }
  if (total > 0 && self && room_ == room) co_await loadMsg();
}

QCoro::Task<> ChatRoomW::handleSend() {
  ChatRoom::Ptr room = room_;
  if (!room) co_return;
  QPointer<ChatRoomW> self(this);
  QString text = input_->text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const qint64 gid = room->rec.groupUid;
  const Json data{{"t", text.toStdString()}};
  ChatMsg::Ptr msg;
  auto add = [&](Txn txn) -> QCoro::Task<> { msg = co_await Chat::g().doMsgAdd(txn, gid, data); };
  co_await Db::g()->trans(add);
  if (self && room_ == room) {
    if (shown_) shown_->prepend(msg);
    input_->clear();
    uiRefresh();
  }
  const qint64 localId = msg->rec.id;
  auto send = [&](Txn txn) -> QCoro::Task<> {
    ChatMsg::Ptr sent = co_await Chat::g()._doMsgSend(txn, *room, msg);
    (void)sent;
  };
  co_await Db::g()->trans(send);
  if (!self) co_return;
  // A load that the new message's notice started may have put a copy with the local id here, and
  // in the place of a local id, below every server id; sent, it is the room's newest message.
  if (shown_ && room_ == room) {
    const qint64 serverId = msg->rec.id;
    shown_->removeIf([&](const ChatMsg::Ptr &shown) {
      return shown == msg || shown->rec.id == localId || shown->rec.id == serverId;
    });
    shown_->prepend(msg);
  }
  uiRefresh();
  input_->setFocus();
}

QCoro::Task<> ChatRoomW::handleRename() {
  ChatRoom::Ptr room = room_;
  if (!room) co_return;
  CuInputOptions options;
  options.firstVal = room->rec.name;
  options.firstSelected = true;
  const CuView title = ml("Change the chat room name");
  const CuView header = ml("Enter the new name of the chat room.");
  const std::optional<QString> name = co_await cuInput(this, title, header, options);
  if (!name) co_return;
  const qint64 gid = room->rec.groupUid;
  const QString chosen = *name;
  co_await Chat::g().doChatRename(gid, chosen);
}

void ChatRoomW::uiRefresh() {
  if (!room_ || !shown_) {
    pages_->setCurrentIndex(0);
    return;
  }
  if (pages_->currentIndex() != 1) {
    pages_->setCurrentIndex(1);
    input_->setFocus();
  }
  name_->setText(room_->rec.name);
  members_->setText(QString::number(room_->memberCount()));
  members_->setToolTip(plainToolTip(chatMemberNicks(*room_)));

  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->addStretch(1);  // few messages stand at the bottom, over the input
  for (const ChatListEntry &e : chatListEntries(*shown_)) {
    if (e.band) {
      auto *band = new QLabel(e.band->toString(QStringLiteral("yyyy-MM-dd")));
      band->setObjectName(QStringLiteral("chatDateBand"));
      band->setAlignment(Qt::AlignCenter);
      band->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(kBlue));
      column->addWidget(band);
    } else {
      column->addWidget(msgWidget(e.msg));
    }
  }
  QScrollBar *bar = msgScroll_->verticalScrollBar();
  const int fromBottom = bar->maximum() - bar->value();
  if (QWidget *old = msgScroll_->takeWidget()) old->deleteLater();  // a row's own event may have led here
  msgScroll_->setWidget(content);
  const bool first = firstScroll_;
  firstScroll_ = false;
  QPointer<QScrollArea> scroll(msgScroll_);
  QTimer::singleShot(0, this, [scroll, first, fromBottom] {
    if (!scroll) return;
    QScrollBar *b = scroll->verticalScrollBar();
    b->setValue(first ? b->minimum() : b->maximum() - fromBottom);
  });
}

QWidget *ChatRoomW::msgWidget(const ChatMsg::Ptr &msg) {
  const QString kind = msg->rec.msgT;
  if (kind == u"f") return fileWidget(*msg);
  if (kind != u"c") {
    QLabel *other = plainLabel(QStringLiteral("other type ") + kind);
    other->setObjectName(QStringLiteral("chatMsgOther"));
    return other;
  }
  auto *box = new QWidget;
  box->setObjectName(QStringLiteral("chatMsg/%1").arg(msg->rec.id));
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(0, 2, 0, 2);
  auto *top = new QHBoxLayout;
  QLabel *sender = plainLabel(chatSenderText(msg->rec.owner));
  sender->setObjectName(QStringLiteral("chatMsgSender"));
  sender->setStyleSheet(QStringLiteral("color: %1;").arg(kBlue));
  top->addWidget(sender);
  top->addSpacing(10);
  top->addWidget(new QLabel(msg->rec.cts.toLocalTime().toString(QStringLiteral("HH:mm:ss"))));
  top->addStretch(1);
  column->addLayout(top);
  const Json t = msg->data.value("t", Json(""));
  QLabel *text = plainLabel(t.is_string() ? QString::fromStdString(t.get<std::string>()) : QString());
  text->setObjectName(QStringLiteral("chatMsgText"));
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(text);
  return box;
}

QWidget *ChatRoomW::fileWidget(const ChatMsg &msg) {
  std::optional<ChatFileKey> key;
  QString failure;
  try {
    key = chatFileKeyOf(msg);
  } catch (const std::exception &e) {
    failure = errorText(e);
    ChatMsg copy = msg;
    copy.recSave();
    const QString rec = QString::fromStdString(recordChatMsgToJson(copy.rec).dump());
    cuDevE(QStringLiteral("Chatting"), QStringLiteral("failed to get file node[") + rec + u']', e);
  }
  if (!key) return new QLabel(QStringLiteral("error - ") + failure);
  auto *picture = new PictureLabel;
  picture->setObjectName(QStringLiteral("chatFile/%1").arg(msg.rec.id));
  chatIconSet(picture, "hourglass_empty", 20);  // stands for the progress while it is prepared
  appSpawn(prepareImage(QPointer<QLabel>(picture), msg.rec.groupUid, msg.rec.id, *key));
  return picture;
}

QCoro::Task<> ChatRoomW::prepareImage(QPointer<QLabel> target, qint64 groupUid, qint64 id, ChatFileKey key) {
  QPointer<ChatRoomW> self(this);
  const ClLogger logger = logger_;  // the view may go while the file comes
  QString failure;
  QPixmap pixmap;
  const QString path = Setting::g()->getPreviewPath(QStringLiteral("%1.%2").arg(groupUid).arg(id));
  try {
    if (!QFile::exists(path)) {
      CmdFileDownload cmd;
      cmd.groupUid = groupUid;
      cmd.fType = FileGroupType::chat;
      cmd.key = key.map;
      const ResFileDownload reply = co_await Chat::g().exNetSendCmd(cmd);
      if (reply.method != u"https")
        throw std::runtime_error("invalid file download method [" + reply.method.toStdString() + "]");
      const QString url = reply.url;
      const QString file = path;
      const qint64 bytes = co_await httpDownload(url, file);
      (void)bytes;
    }
    if (!pixmap.load(path)) throw std::runtime_error("the file is not a picture");
  } catch (const std::exception &e) {
    logger.ex(QStringLiteral("prepareImage"), e);
    failure = errorText(e);
  }
  if (!target) co_return;
  if (!failure.isEmpty()) {
    target->setFont(QFont());  // the text font again, in place of the icon font of the progress
    target->setText(QStringLiteral("error - ") + failure);
    co_return;
  }
  target->setPixmap(pixmap.scaledToHeight(kPictureHeight, Qt::SmoothTransformation));
  if (auto *picture = dynamic_cast<PictureLabel *>(target.data())) {
    const QString name = key.name;
    picture->onDouble = [self, path, name] {
      if (self) appSpawn(self->showPicture(path, name));
    };
  }
}

QCoro::Task<> ChatRoomW::showPicture(QString path, QString name) {
  const QImage image(path);
  std::function<void()> download = [path, name] {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    try {
      copyImageAndView(path, folder, name);
    } catch (const std::exception &e) {
      cuDevE(ml("Download"), std::nullopt, e);
    }
  };
  co_await imageViewDialog(this, name, image, download);
}
