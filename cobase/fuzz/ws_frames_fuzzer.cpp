// libFuzzer target of the frames a WebSocket server sends (WsFrameReader). The first byte sets
// the size of the pieces the bytes arrive in (1 to 256), the rest is what the connection
// delivers. Any bytes either fail with WsProtocolError or give messages within the cap, texts
// among them valid UTF-8; nothing is given after a close.
#include <cstdint>
#include <cstdlib>

#include "cobase/ws_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  constexpr qint64 kCap = 1 << 16;
  const qsizetype piece = qsizetype(data[0]) + 1;
  const QByteArrayView wire(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
  WsFrameReader reader(kCap);
  bool closed = false;
  try {
    for (qsizetype at = 0; at < wire.size(); at += piece) {
      for (const WsFrameReader::Message &m :
           reader.feed(wire.sliced(at, std::min(piece, wire.size() - at)))) {
        if (closed || m.data.size() > kCap || m.text.size() > kCap) std::abort();
        if (m.kind == WsOpcode::close) closed = true;
        if (m.kind == WsOpcode::text && m.text.toUtf8().size() > kCap) std::abort();
      }
    }
  } catch (const WsProtocolError &) {
    return 0;
  }
  return 0;
}
