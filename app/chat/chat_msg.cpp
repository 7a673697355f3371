#include "app/chat/chat_msg.h"

#include <QDateTime>

void ChatMsg::init() {
  rec.cts = QDateTime::currentDateTime();
  rec.mts = rec.cts;
}
