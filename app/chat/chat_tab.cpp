#include "app/chat/chat_tab.h"

#include <QFrame>
#include <QHBoxLayout>

#include "app/chat/chat_room_list.h"
#include "app/chat/chat_room_view.h"

namespace {
ChatTab *g_tab = nullptr;
constexpr int kListWidth = 300;
constexpr int kListMargin = 10;
}  // namespace

ChatTab::ChatTab(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("chatTab"));
  g_tab = this;
  list_ = new ChatRoomList(this);
  list_->setFixedWidth(kListWidth);
  view_ = new ChatRoomW(this);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *left = new QVBoxLayout;
  left->setContentsMargins(kListMargin, kListMargin, 0, 0);
  left->addWidget(list_);
  layout->addLayout(left);
  auto *divider = new QFrame(this);
  divider->setFrameShape(QFrame::VLine);
  layout->addWidget(divider);
  layout->addWidget(view_, 1);
}

ChatTab::~ChatTab() {
  if (g_tab == this) g_tab = nullptr;
}

ChatTab *ChatTab::g() {
  return g_tab;
}

void ChatTab::openRoom(ChatRoom::Ptr room) {
  room_ = std::move(room);
  view_->setRoom(room_);
  list_->uiRefresh();
}
