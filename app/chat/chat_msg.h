#pragma once
// One chat message: its stored record with the parsed maps (`ComChatMsg`) and its links.
#include <memory>

#include "vxnet/record_chat.h"
#include "vxnote/item_link.h"

/// The first id the server gives a message; ids below it are local ones, not yet sent.
inline constexpr qint64 kChatFirstServerId = 10'000;

class ChatMsg : public ComChatMsg {
 public:
  using Ptr = std::shared_ptr<ChatMsg>;
  using ComChatMsg::ComChatMsg;

  /// A new message has an empty link object (no list).
  ItemLink links;

  /// Creation and modification time both now (local time).
  void init();
  /// Chat messages are not driven by the group synchronisation: nothing to attach.
  QCoro::Task<> onUpdate(Txn, bool, HistoryAct) override { co_return; }
};
