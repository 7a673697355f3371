#pragma once
// MethodChannel: named method calls in the standard method codec over a BinaryMessenger.
//
// Every call gets exactly one reply: a success with a value, an error (code, message, details)
// or not-implemented; a call still waiting when the engine shuts down gets the error
// "Shut down" then, so that whoever waits for it is let go. Calls and replies always arrive later, from the
// event loop, never inside the sender's call; each side decodes its own copy of the bytes.
#include <functional>
#include <memory>

#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"

/// The pending reply to one received call. The first answer counts; later ones are dropped.
/// Destroyed unanswered it answers not-implemented, so the caller never waits for nothing.
class MethodResult {
 public:
  explicit MethodResult(std::unique_ptr<Responder> responder) : responder_(std::move(responder)) {}
  /// A result that hands its answer to a function instead of a messenger (for handlers that run
  /// without an engine, and for relays that pass an answer on).
  explicit MethodResult(std::function<void(const MethodReply &)> sink) : sink_(std::move(sink)) {}
  ~MethodResult();
  MethodResult(const MethodResult &) = delete;
  MethodResult &operator=(const MethodResult &) = delete;

  void success(const QVariant &value = {}) { reply(MethodReply::success(value)); }
  void error(const QString &code, const QString &message = {}, const QVariant &details = {}) {
    reply(MethodReply::error(code, message, details));
  }
  void notImplemented() { reply(MethodReply::notImplemented()); }
  void reply(const MethodReply &reply);
  bool answered() const { return answered_; }

 private:
  std::unique_ptr<Responder> responder_;
  std::function<void(const MethodReply &)> sink_;
  bool answered_ = false;
};

class MethodChannel {
 public:
  using CallHandler = std::function<void(const MethodCall &call, std::unique_ptr<MethodResult> result)>;
  using ReplyHandler = std::function<void(const MethodReply &reply)>;

  /// `messenger` must outlive the channel.
  MethodChannel(BinaryMessenger *messenger, QString name) : messenger_(messenger), name_(std::move(name)) {}
  ~MethodChannel();
  MethodChannel(const MethodChannel &) = delete;
  MethodChannel &operator=(const MethodChannel &) = delete;

  const QString &name() const { return name_; }
  /// `onReply` may be empty when the answer does not matter. Throws CodecError for arguments the
  /// codec cannot carry.
  void invokeMethod(const QString &method, const QVariant &arguments = {}, ReplyHandler onReply = {}) const;
  /// A null handler stops taking calls. A call that does not decode is answered with the error
  /// "Bad message".
  void setMethodCallHandler(CallHandler handler);

 private:
  BinaryMessenger *messenger_;
  QString name_;
  bool handling_ = false;
};
