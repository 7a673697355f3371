#pragma once
// The members dialog of a room: one row per member and the invitation of a user by e-mail.
#include <QPointer>
#include <QWidget>

#include "app/chat/chat_room.h"

class QVBoxLayout;

/// The dialog "Members" over `context` with the members of room `groupUid`; true once closed.
QCoro::Task<bool> popupChatMembers(QWidget *context, qint64 groupUid);

class ChatMembers : public QWidget {
  Q_OBJECT
 public:
  explicit ChatMembers(qint64 groupUid, QWidget *parent = nullptr);
  ~ChatMembers() override;

  ChatRoom *room() const { return room_.get(); }
  void uiRefresh();
  /// Invites the user of `email` into the room ("chatRoomInvite"), makes them known here and
  /// rebuilds; the server's refusal ("noUser" for an unknown address) is raised.
  QCoro::Task<> invite(QString email);

 private:
  QCoro::Task<> findRoom(qint64 groupUid);
  QCoro::Task<> handleInvite();
  void close();

  ChatRoom::Ptr room_;
  QVBoxLayout *column_;
  QWidget *rows_ = nullptr;
};
