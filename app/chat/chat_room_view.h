#pragma once
// ChatRoomW: the view of one room in the chat tab: a header with the room's name, the rename
// button and the members button; the newest stored messages with a date band over each day; and
// the row where a text message is typed and sent. Opening a room loads its stored messages,
// makes its members known and pulls what is new on the server.
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "app/chat/chat_room.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

/// One entry of the message list, top to bottom: a date band or a message.
struct ChatListEntry {
  std::optional<QDate> band;
  ChatMsg::Ptr msg;
};
/// The list of `newestFirst` as shown: oldest at the top, each day's messages under a band with
/// that day's date (local time).
QList<ChatListEntry> chatListEntries(const QList<ChatMsg::Ptr> &newestFirst);

/// A file message's key map, read from its attribute "key".
struct ChatFileKey {
  Json map;
  QString name;
};
/// Fails unless "key" is the JSON text of a map with a text "name", an integer "size" and, when
/// present, a text "preview", and the extra "img", when present, is a number.
ChatFileKey chatFileKeyOf(const ChatMsg &msg);
/// The members' nicks joined with ", ": "InvalidUser[<id>]" for a user not known here, the
/// error text for an id that is not a user's.
QString chatMemberNicks(const ChatRoom &room);
/// The line over a text message: nick "[" e-mail "]", or "InvalidUser[<id>][]" for a sender not
/// known here.
QString chatSenderText(const QString &owner);
/// Shows the Material icon `glyph` at `size` px as the widget's text in the packaged icon font, so
/// that its palette paints it in the theme's colour.
void chatIconSet(QToolButton *button, const char *glyph, int size);
void chatIconSet(QLabel *label, const char *glyph, int size);
/// A label that shows `text` as it is, never as markup: what members wrote or chose as names.
QLabel *plainLabel(const QString &text);
/// `text` as a tool tip that shows it as it is (a tool tip reads markup whenever it looks like
/// some, and has no plain mode of its own).
QString plainToolTip(const QString &text);

class ChatRoomW : public QWidget {
  Q_OBJECT
 public:
  explicit ChatRoomW(QWidget *parent = nullptr);
  ~ChatRoomW() override;

  /// Shows `room` (none: "Nothing"); a different room is opened anew.
  void setRoom(ChatRoom::Ptr room);
  ChatRoom *room() const { return room_.get(); }
  /// The shown messages, newest first; none until loaded.
  const std::optional<QList<ChatMsg::Ptr>> &shown() const { return shown_; }
  /// How many loads have finished (a test waits for the next one).
  int loads() const { return loads_; }
  QLineEdit *input() const { return input_; }

  void uiRefresh();
  /// The newest stored messages become the shown ones; the room counts as read up to them.
  QCoro::Task<> loadMsg();
  /// Pulls until the room is up to date, then loads again when anything came.
  QCoro::Task<> syncMsg();
  /// Stores the typed text as a local message, shows it, then posts it.
  QCoro::Task<> handleSend();

 private:
  QCoro::Task<> initRoom(ChatRoom::Ptr room, int generation);
  void unregRoom();
  QWidget *msgWidget(const ChatMsg::Ptr &msg);
  QWidget *fileWidget(const ChatMsg &msg);
  QCoro::Task<> prepareImage(QPointer<QLabel> target, qint64 groupUid, qint64 id, ChatFileKey key);
  QCoro::Task<> handleRename();
  QCoro::Task<> showPicture(QString path, QString name);

  ChatRoom::Ptr room_;
  std::optional<QList<ChatMsg::Ptr>> shown_;
  int generation_ = 0;
  int loads_ = 0;
  bool firstScroll_ = true;
  const ClLogger logger_{QStringLiteral("chatRoom")};
  QStackedWidget *pages_;
  QLabel *name_;
  QPushButton *members_;
  QScrollArea *msgScroll_;
  QLineEdit *input_;
};
