#pragma once
// A stored chat message of no chat screen, for the tests of the chat records and notices.
#include "vxnet/record_chat.h"

class TestChatMsg : public ComChatMsg {
 public:
  using ComChatMsg::ComChatMsg;
  QCoro::Task<> onUpdate(Txn, bool, HistoryAct) override { co_return; }
};
