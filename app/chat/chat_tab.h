#pragma once
// ChatTab: the main screen's chat tab: the room list in a column 300 wide on the left, a
// divider, and the view of the open room filling the rest. While it exists it is the current
// chat tab (`g`), through which the room list and the main screen open a room in it.
#include <QWidget>

#include "app/chat/chat_room.h"

class ChatRoomList;
class ChatRoomW;

class ChatTab : public QWidget {
  Q_OBJECT
 public:
  explicit ChatTab(QWidget *parent = nullptr);
  ~ChatTab() override;
  /// The chat tab on screen, or null.
  static ChatTab *g();

  /// Makes `room` the open room and rebuilds the tab.
  void openRoom(ChatRoom::Ptr room);
  ChatRoom *openedRoom() const { return room_.get(); }
  ChatRoomList *roomList() const { return list_; }
  ChatRoomW *roomView() const { return view_; }

 private:
  ChatRoom::Ptr room_;
  ChatRoomList *list_;
  ChatRoomW *view_;
};
