// libFuzzer target of an answer's way in: HTTP framing (HttpAnswerReader) and content decoding
// (HttpBodyDecoder). The first byte sets the size of the pieces the bytes arrive in (1 to 256),
// the rest is what the connection delivers. Any bytes either fail with std::runtime_error or
// give an answer whose decoded body stays within the cap.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "cobase/http_body.h"
#include "cobase/http_framing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  constexpr qint64 kCap = 1 << 20;
  const qsizetype piece = qsizetype(data[0]) + 1;
  const QByteArray wire =
      QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
  HttpAnswerReader reader;
  std::unique_ptr<HttpBodyDecoder> decoder;
  try {
    for (qsizetype at = 0; at < wire.size() && !reader.done(); at += piece) {
      const QByteArray body = reader.feed(wire.mid(at, piece));
      if (!decoder && reader.hasHead())
        decoder = std::make_unique<HttpBodyDecoder>(reader.head().field("Content-Encoding"), kCap);
      if (decoder) decoder->decode(body);
    }
    reader.end();
    if (decoder) decoder->finish();
  } catch (const std::runtime_error &) {
    return 0;
  }
  if (decoder && decoder->decodedBytes() > kCap) std::abort();
  return 0;
}
