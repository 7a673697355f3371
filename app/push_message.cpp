#include "app/push_message.h"

#include <stdexcept>

#include "cobase/json.h"

PushMessages &PushMessages::g() {
  static PushMessages messages;
  return messages;
}

std::optional<qint64> pushMessageRoom(const QVariantMap &data) {
  if (data.contains(QStringLiteral("rec"))) {
    const QVariant rec = data.value(QStringLiteral("rec"));
    if (rec.isNull()) return std::nullopt;
    const Json record = Json::parse(rec.toString().toStdString(), nullptr, false);
    if (!record.is_object() || !record.value("groupUid", Json()).is_number_integer())
      throw std::runtime_error("push message: the record names no chat room");
    return record["groupUid"].get<qint64>();
  }
  bool ok = false;
  const qint64 uid = data.value(QStringLiteral("groupUid")).toString().toLongLong(&ok);
  if (!ok) throw std::runtime_error("push message: \"groupUid\" is missing or not a number");
  return uid;
}
