#pragma once
// The frames of a WebSocket (RFC 6455): the reader of what the other side sends, and the
// writers of a client's (masked) and a server's (unmasked) frames. Qt's WebSocket hides each
// frame's mask bit, so a server that masks (only clients do), or a client that does not, could
// not be refused; this reader sees it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <stdexcept>
#include <vector>

/// Close codes a side sends.
namespace WsClose {
inline constexpr quint16 kNormal = 1000;
inline constexpr quint16 kProtocolError = 1002;
inline constexpr quint16 kUnsupportedData = 1003;  // a kind of message the side never takes
inline constexpr quint16 kInvalidData = 1007;      // a text that is not UTF-8
inline constexpr quint16 kPolicyViolated = 1008;
inline constexpr quint16 kTooBig = 1009;
}  // namespace WsClose

/// The side whose frames a reader reads.
enum class WsPeer { server, client };

/// The other side broke the protocol; `closeCode` is the code to close with.
class WsProtocolError : public std::runtime_error {
 public:
  WsProtocolError(quint16 closeCode, const std::string &why, WsPeer by = WsPeer::server)
      : std::runtime_error(std::string(by == WsPeer::server ? "the server" : "the client") +
                           " broke the WebSocket protocol: " + why),
        closeCode(closeCode) {}
  const quint16 closeCode;
};

enum class WsOpcode : quint8 { continuation = 0, text = 1, binary = 2, close = 8, ping = 9, pong = 10 };

/// Reads one side of a channel as its bytes arrive and returns whole messages. Refused, each
/// with WsProtocolError: a server's frame that is masked or a client's that is not, reserved
/// bits or opcodes, a control frame that is
/// fragmented or over 125 bytes, a continuation without a message or a new message inside one, a
/// 64-bit length with its top bit set, a close frame with a code no peer may send, and a text
/// (or close reason) that is not UTF-8 (kInvalidData). A message (all its fragments together)
/// over the cap is refused (kTooBig) as soon as a frame's header announces it, before its bytes
/// are kept, so the reader holds at most about the cap.
class WsFrameReader {
 public:
  struct Message {
    WsOpcode kind;    // text, binary, close, ping or pong
    QByteArray data;  // the payload (binary, ping, pong, close: code and reason)
    QString text;     // a text message, decoded
  };

  /// Reads the frames of `from` (the server's, for a client).
  explicit WsFrameReader(qint64 maxMessageBytes, WsPeer from = WsPeer::server)
      : maxMessageBytes_(maxMessageBytes), from_(from) {}
  void setMaxMessageBytes(qint64 bytes) { maxMessageBytes_ = bytes; }

  /// Takes the next bytes of the connection and returns the messages they complete, in order.
  /// After a close message the reader is done and ignores all later bytes. Throws
  /// WsProtocolError when the bytes break the protocol, and is done then too.
  std::vector<Message> feed(QByteArrayView bytes);
  /// A close message was read, or the protocol broken.
  bool closed() const { return closed_; }

 private:
  // Reads one frame from buffer_ at pos_ when it is whole; false while it is not.
  bool readFrame(std::vector<Message> &out);
  void finishMessage(WsOpcode kind, QByteArray data, std::vector<Message> &out);

  WsProtocolError fault(quint16 closeCode, const std::string &why) const {
    return WsProtocolError(closeCode, why, from_);
  }

  qint64 maxMessageBytes_;
  WsPeer from_;
  QByteArray buffer_;
  qsizetype pos_ = 0;                                 // where the next frame starts in buffer_
  QByteArray fragments_;                              // the data of a fragmented message so far
  WsOpcode fragmentedKind_ = WsOpcode::continuation;  // continuation: no message is open
  bool closed_ = false;
};

/// One whole frame from the client: FIN set, `payload` masked with `maskKey` (which must come
/// from a strong random source; servers rely on it being unpredictable).
QByteArray wsClientFrame(WsOpcode opcode, QByteArrayView payload, quint32 maskKey);
/// One whole frame from the server: FIN set, unmasked.
QByteArray wsServerFrame(WsOpcode opcode, QByteArrayView payload);
