#pragma once
// ChatRoomList: the left column of the chat tab: the rooms (unread ones first), the friends and
// contacts, the buttons that make a room and add a friend, and a friend's menu to remove them.
// It rebuilds on every notice of the chat store's rooms and of the user data.
#include <QPoint>
#include <QWidget>
#include <vector>

#include "app/chat/chat_room.h"
#include "vxnet/user.h"

class QScrollArea;
class QVBoxLayout;

/// The rooms in list order: the unread count (`lastId` minus `lastMsgId`) descending, then the
/// time of the newest message descending.
std::vector<ChatRoom::Ptr> chatRoomsSorted(std::vector<ChatRoom::Ptr> rooms);
/// A room row's rich text: the name (blue when `open`), "(n)" in blue when n are unread, then in
/// grey " [" the member count "]".
QString chatRoomRowText(const ChatRoom &room, bool open);

class ChatRoomList : public QWidget {
  Q_OBJECT
 public:
  explicit ChatRoomList(QWidget *parent = nullptr);
  ~ChatRoomList() override;

  void uiRefresh();
  /// Sends "friendAdd" for `email`; the server's friend notice then re-reads the friend list.
  static QCoro::Task<> addFriend(QString email);
  /// Sends "friendRemove" for `email`.
  static QCoro::Task<> removeFriend(QString email);

 private:
  QCoro::Task<> handleChatMake();
  QCoro::Task<> handleAddFriend();
  /// The friend's menu where the right button went down on its row, 30 pixels lower.
  QCoro::Task<> handleFriendMenu(RecordUser user, QPoint pos);

  User *user_;  // the user data this list listens to
  QScrollArea *scroll_;
};
