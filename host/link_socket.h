#pragma once
// LinkSocket: the connection between the main host process and one note window's process.
//
// Frames are a 32-bit little-endian length and a standard-codec list:
//   ["hello", token]                     the note window's first frame: which window it is
//   ["call", id, call bytes]             a "winMngPlugin" method call in the method codec
//   ["reply", id, answered, reply bytes] the answer to a call of the other side
//   ["win", operation, arguments]        a window operation for the note window (main to note)
// Replies come back in any order; a call whose answer is not wanted has the id -1.
#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>

class LinkSocket : public QObject {
  Q_OBJECT
 public:
  using ReplyFn = std::function<void(std::optional<QByteArray>)>;

  /// Takes `socket` (connected or connecting) as its child.
  explicit LinkSocket(QLocalSocket *socket, QObject *parent = nullptr);

  void sendHello(const QString &token);
  void sendCall(const QByteArray &call, ReplyFn reply = {});
  void sendReply(int id, const std::optional<QByteArray> &reply);
  void sendWindowOp(const QString &op, const QVariantList &args = {});
  QLocalSocket *socket() const { return socket_; }

  std::function<void(const QString &token)> onHello;
  std::function<void(int id, const QByteArray &call)> onCall;
  std::function<void(const QString &op, const QVariantList &args)> onWindowOp;

 signals:
  void closed();

 private:
  void send(const QVariantList &frame);
  void readFrames();
  void handle(const QVariantList &frame);

  QLocalSocket *socket_;
  QByteArray in_;
  QByteArray out_;  // frames written before the connection stands
  int nextId_ = 0;
  std::map<int, ReplyFn> pending_;
};
