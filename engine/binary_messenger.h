#pragma once
// BinaryMessenger: one side of an engine's messenger, over the engine's C handle.
//
// Each deliverable builds its own copy of this class; only the handle and byte buffers cross.
// A message handler gets its own copy of the bytes and a Responder that answers it once.
#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "engine/vx_engine.h"

/// The answer to one received message. Answering twice is a programming error (the second answer
/// is dropped); a Responder destroyed unanswered answers "nobody answered".
class Responder {
 public:
  Responder(VxResponder *responder, const VxMessengerApi *api) : responder_(responder), api_(api) {}
  ~Responder();
  Responder(const Responder &) = delete;
  Responder &operator=(const Responder &) = delete;

  void reply(const QByteArray &data);
  void noReply();
  bool answered() const { return !responder_; }

 private:
  void finish(const QByteArray *data);

  VxResponder *responder_;
  const VxMessengerApi *api_;
};

class BinaryMessenger {
 public:
  /// Called once, from the event loop; no value when nobody answered.
  using ReplyFn = std::function<void(std::optional<QByteArray>)>;
  /// Called instead of the reply when the engine shut down before an answer came.
  using ShutDownFn = std::function<void()>;
  using MessageHandler = std::function<void(const QByteArray &message, std::unique_ptr<Responder> responder)>;

  explicit BinaryMessenger(VxMessengerHandle handle) : handle_(handle) {}
  ~BinaryMessenger();
  BinaryMessenger(const BinaryMessenger &) = delete;
  BinaryMessenger &operator=(const BinaryMessenger &) = delete;

  void send(const QString &channel, const QByteArray &message, ReplyFn reply = {},
            ShutDownFn shutDown = {}) const;
  /// A null handler removes the channel's handler.
  void setMessageHandler(const QString &channel, MessageHandler handler);
  VxMessengerHandle handle() const { return handle_; }

 private:
  static void onMessage(void *user, const uint8_t *data, size_t size, VxResponder *responder);

  VxMessengerHandle handle_;
  struct Slot {
    const VxMessengerApi *api;
    MessageHandler handler;
  };
  // Node-stable storage: the C side keeps a pointer to each slot.
  std::map<QString, std::unique_ptr<Slot>> slots_;
};
