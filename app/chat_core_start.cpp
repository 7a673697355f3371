#include "app/chat_core_start.h"

#include "app/chat/chat.h"
#include "app/chat/chat_tab.h"
#include "app/main/my_main.h"
#include "app/my_core.h"
#include "vxstore/db.h"

void chatCoreInstall() {
  MyCore::chatInit = []() -> QCoro::Task<> {
    auto work = [](Txn txn) { return Chat::g().chatInit(txn); };
    co_await Db::g()->trans(work);
  };
  MyCore::chatListSync = [] { return Chat::g().roomsListSyncTxn(); };
  MyMain::setTabFactory(MyMain::chat, [](MyMain &) -> QWidget * { return new ChatTab; });
  MyMain::openChatRoom = [](qint64 groupUid) -> QCoro::Task<> {
    ChatRoom::Ptr room = Chat::g().roomPtr(groupUid);
    if (room && ChatTab::g()) ChatTab::g()->openRoom(room);
    co_return;
  };
}
