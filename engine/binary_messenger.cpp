#include "engine/binary_messenger.h"

namespace {
struct PendingReply {
  BinaryMessenger::ReplyFn fn;
  BinaryMessenger::ShutDownFn shutDown;
};

void onReply(void *user, const uint8_t *data, size_t size, int hasReply) {
  std::unique_ptr<PendingReply> pending(static_cast<PendingReply *>(user));
  if (hasReply < 0) {
    if (pending->shutDown) pending->shutDown();
    return;
  }
  if (!pending->fn) return;
  if (hasReply)
    pending->fn(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  else
    pending->fn(std::nullopt);
}
}  // namespace

Responder::~Responder() {
  if (responder_) finish(nullptr);
}

void Responder::reply(const QByteArray &data) {
  Q_ASSERT(responder_);
  if (responder_) finish(&data);
}

void Responder::noReply() {
  Q_ASSERT(responder_);
  if (responder_) finish(nullptr);
}

void Responder::finish(const QByteArray *data) {
  VxResponder *r = responder_;
  responder_ = nullptr;
  if (data)
    api_->respond(r, reinterpret_cast<const uint8_t *>(data->constData()), size_t(data->size()), 1);
  else
    api_->respond(r, nullptr, 0, 0);
}

BinaryMessenger::~BinaryMessenger() {
  for (const auto &[channel, slot] : slots_)
    handle_.api->setHandler(handle_.messenger, channel.toUtf8().constData(), nullptr, nullptr);
}

void BinaryMessenger::send(const QString &channel, const QByteArray &message, ReplyFn reply,
                           ShutDownFn shutDown) const {
  auto *pending = new PendingReply{std::move(reply), std::move(shutDown)};
  handle_.api->send(handle_.messenger, channel.toUtf8().constData(),
                    reinterpret_cast<const uint8_t *>(message.constData()), size_t(message.size()), onReply,
                    pending);
}

void BinaryMessenger::setMessageHandler(const QString &channel, MessageHandler handler) {
  const QByteArray name = channel.toUtf8();
  if (!handler) {
    handle_.api->setHandler(handle_.messenger, name.constData(), nullptr, nullptr);
    slots_.erase(channel);
    return;
  }
  auto slot = std::make_unique<Slot>(Slot{handle_.api, std::move(handler)});
  handle_.api->setHandler(handle_.messenger, name.constData(), onMessage, slot.get());
  slots_[channel] = std::move(slot);
}

void BinaryMessenger::onMessage(void *user, const uint8_t *data, size_t size, VxResponder *responder) {
  auto *slot = static_cast<Slot *>(user);
  // A copy: the handler may replace itself while it runs.
  const MessageHandler handler = slot->handler;
  handler(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
          std::make_unique<Responder>(responder, slot->api));
}
