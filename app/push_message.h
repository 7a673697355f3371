#pragma once
// The push message that opened the application. This platform has no push-message service, so
// the layer holds what the host hands over (`setOpening`); the main screen reads it once at the
// end of its start and opens the chat room it names.
#include <QVariantMap>
#include <optional>
#include <utility>

class PushMessages {
 public:
  static PushMessages &g();
  /// The data map of the message that opened the application.
  void setOpening(QVariantMap data) { opening_ = std::move(data); }
  /// The opening message, once; none afterwards or when there was none.
  std::optional<QVariantMap> takeOpening() { return std::exchange(opening_, std::nullopt); }

 private:
  std::optional<QVariantMap> opening_;
};

/// The chat room a message's data names: under "rec" the JSON text of a chat message record
/// (its "groupUid"; a null "rec" names none), else "groupUid" as decimal text. Throws
/// std::runtime_error when the room's uid is missing or not a number.
std::optional<qint64> pushMessageRoom(const QVariantMap &data);
