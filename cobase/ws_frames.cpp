#include "cobase/ws_frames.h"

#include <QStringDecoder>
#include <optional>
#include <string>
#include <utility>

namespace {

bool isControl(quint8 opcode) {
  return opcode >= 8;
}

bool isKnown(quint8 opcode) {
  return opcode <= 2 || (opcode >= 8 && opcode <= 10);
}

// Codes a peer may put in a close frame: the registered ones and the ranges for libraries and
// applications; 1004-1006 and 1015 are reserved for reports that never travel.
bool isSendableCloseCode(quint16 code) {
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

// The text of `bytes`, or none when they are not UTF-8.
std::optional<QString> utf8(QByteArrayView bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

quint64 bigEndian(const char *at, int bytes) {
  quint64 v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | quint8(at[i]);
  return v;
}

}  // namespace

std::vector<WsFrameReader::Message> WsFrameReader::feed(QByteArrayView bytes) {
  std::vector<Message> out;
  if (closed_) return out;
  buffer_.append(bytes);
  try {
    while (!closed_ && readFrame(out)) {
    }
  } catch (const WsProtocolError &) {
    closed_ = true;  // nothing after a fault is read
    buffer_.clear();
    throw;
  }
  // Dropping what was read once per call, not once per frame, keeps many small frames linear.
  buffer_.remove(0, pos_);
  pos_ = 0;
  if (closed_) buffer_.clear();
  return out;
}

bool WsFrameReader::readFrame(std::vector<Message> &out) {
  const qsizetype avail = buffer_.size() - pos_;
  if (avail < 2) return false;
  const char *head = buffer_.constData() + pos_;
  const quint8 b0 = quint8(head[0]);
  const quint8 b1 = quint8(head[1]);
  const bool fin = b0 & 0x80;
  const quint8 opcode = b0 & 0x0F;
  // Everything the first two bytes tell is checked before any more of the frame is waited for.
  if (b0 & 0x70) throw fault(WsClose::kProtocolError, "a frame sets reserved bits");
  if (!isKnown(opcode))
    throw fault(WsClose::kProtocolError, "a frame has the reserved opcode " + std::to_string(opcode));
  const bool masked = b1 & 0x80;
  if (masked != (from_ == WsPeer::client))
    throw fault(WsClose::kProtocolError, from_ == WsPeer::client ? "a frame from the client is not masked"
                                                                 : "a frame from the server is masked");
  const quint8 len7 = b1 & 0x7F;
  if (isControl(opcode) && (!fin || len7 > 125))
    throw fault(WsClose::kProtocolError, "a control frame is fragmented or longer than 125 bytes");
  if (opcode == quint8(WsOpcode::continuation) && fragmentedKind_ == WsOpcode::continuation)
    throw fault(WsClose::kProtocolError, "a continuation frame belongs to no message");
  if ((opcode == quint8(WsOpcode::text) || opcode == quint8(WsOpcode::binary)) &&
      fragmentedKind_ != WsOpcode::continuation)
    throw fault(WsClose::kProtocolError, "a new message starts inside a fragmented one");

  const int lengthBytes = len7 == 126 ? 2 : len7 == 127 ? 8 : 0;
  const int maskBytes = masked ? 4 : 0;
  if (avail < 2 + lengthBytes + maskBytes) return false;
  const quint64 length = lengthBytes ? bigEndian(head + 2, lengthBytes) : len7;
  if (length >> 63) throw fault(WsClose::kProtocolError, "a frame's length has its top bit set");
  if (!isControl(opcode) && length > quint64(maxMessageBytes_ - fragments_.size()))
    throw fault(WsClose::kTooBig, "a message is larger than " + std::to_string(maxMessageBytes_) + " bytes");
  const qsizetype headBytes = 2 + lengthBytes + maskBytes;
  if (quint64(avail - headBytes) < length) return false;

  if (masked) {
    // Unmasked where it lies: the bytes are read only once.
    const char mask[4] = {head[2 + lengthBytes], head[3 + lengthBytes], head[4 + lengthBytes],
                          head[5 + lengthBytes]};
    char *data = buffer_.data() + pos_ + headBytes;
    for (quint64 i = 0; i < length; ++i) data[i] ^= mask[i & 3];
    head = buffer_.constData() + pos_;
  }
  const QByteArrayView payload(head + headBytes, qsizetype(length));
  pos_ += headBytes + qsizetype(length);
  if (isControl(opcode)) {
    finishMessage(WsOpcode(opcode), payload.toByteArray(), out);
    return true;
  }
  if (opcode != quint8(WsOpcode::continuation)) fragmentedKind_ = WsOpcode(opcode);
  if (fin && fragments_.isEmpty()) {
    // The usual case, a message in one frame, is not copied twice.
    const WsOpcode kind = fragmentedKind_;
    fragmentedKind_ = WsOpcode::continuation;
    finishMessage(kind, payload.toByteArray(), out);
    return true;
  }
  fragments_.append(payload);
  if (fin) {
    const WsOpcode kind = fragmentedKind_;
    fragmentedKind_ = WsOpcode::continuation;
    finishMessage(kind, std::exchange(fragments_, {}), out);
  }
  return true;
}

void WsFrameReader::finishMessage(WsOpcode kind, QByteArray data, std::vector<Message> &out) {
  Message m{kind, {}, {}};
  switch (kind) {
    case WsOpcode::text: {
      std::optional<QString> text = utf8(data);
      if (!text) throw fault(WsClose::kInvalidData, "a text message is not UTF-8");
      m.text = std::move(*text);
      break;
    }
    case WsOpcode::close:
      if (data.size() == 1) throw fault(WsClose::kProtocolError, "a close frame holds one byte");
      if (data.size() >= 2) {
        const quint16 code = quint16(bigEndian(data.constData(), 2));
        if (!isSendableCloseCode(code))
          throw fault(WsClose::kProtocolError, "a close frame has the code " + std::to_string(code));
        if (!utf8(QByteArrayView(data).sliced(2)))
          throw fault(WsClose::kInvalidData, "a close frame's reason is not UTF-8");
      }
      closed_ = true;
      m.data = std::move(data);
      break;
    default:
      m.data = std::move(data);
  }
  out.push_back(std::move(m));
}

QByteArray wsClientFrame(WsOpcode opcode, QByteArrayView payload, quint32 maskKey) {
  const qsizetype n = payload.size();
  QByteArray frame;
  frame.reserve(14 + n);
  frame.append(char(0x80 | quint8(opcode)));
  if (n < 126) {
    frame.append(char(0x80 | n));
  } else if (n < 65536) {
    frame.append(char(0x80 | 126));
    frame.append(char(n >> 8));
    frame.append(char(n & 0xFF));
  } else {
    frame.append(char(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.append(char((quint64(n) >> shift) & 0xFF));
  }
  const char mask[4] = {char(maskKey >> 24), char(maskKey >> 16), char(maskKey >> 8), char(maskKey)};
  frame.append(mask, 4);
  const qsizetype start = frame.size();
  frame.append(payload);
  char *data = frame.data() + start;
  for (qsizetype i = 0; i < n; ++i) data[i] ^= mask[i & 3];
  return frame;
}

QByteArray wsServerFrame(WsOpcode opcode, QByteArrayView payload) {
  const qsizetype n = payload.size();
  QByteArray frame;
  frame.reserve(10 + n);
  frame.append(char(0x80 | quint8(opcode)));
  if (n < 126) {
    frame.append(char(n));
  } else if (n < 65536) {
    frame.append(char(126));
    frame.append(char(n >> 8));
    frame.append(char(n & 0xFF));
  } else {
    frame.append(char(127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.append(char((quint64(n) >> shift) & 0xFF));
  }
  frame.append(payload);
  return frame;
}
