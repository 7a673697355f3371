#include "cobase/http_body.h"

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace {

constexpr qsizetype kOutputStep = 64 * 1024;

std::runtime_error decodeError(const std::string &why) {
  return std::runtime_error("the answer's body cannot be decoded: " + why);
}

}  // namespace

struct HttpBodyDecoder::Inflater {
  z_stream stream{};
  bool deflate = false;  // "deflate": a zlib stream, or (from some servers) raw deflate
  bool sniffed = false;  // the first bytes have told which of the two a deflate body is
  bool ended = false;

  explicit Inflater(bool isDeflate) : deflate(isDeflate) {
    // 15: a zlib stream, 15 + 16: a gzip stream; either way zlib checks the checksum (and gzip's
    // length) at the end.
    if (inflateInit2(&stream, isDeflate ? 15 : 15 + 16) != Z_OK) throw decodeError("no memory");
  }
  ~Inflater() { inflateEnd(&stream); }

  void sniff(unsigned char first) {
    sniffed = true;
    // A zlib header starts with 0x?8 (method 8); anything else is taken for raw deflate.
    if (deflate && (first & 0x0F) != 8) inflateReset2(&stream, -15);
  }
};

HttpBodyDecoder::HttpBodyDecoder(const QByteArray &contentEncoding, qint64 maxBytes) : maxBytes_(maxBytes) {
  const QByteArray encoding = contentEncoding.trimmed().toLower();
  if (encoding.isEmpty() || encoding == "identity") return;
  if (encoding == "gzip" || encoding == "x-gzip")
    inflater_ = std::make_unique<Inflater>(false);
  else if (encoding == "deflate")
    inflater_ = std::make_unique<Inflater>(true);
  else
    throw decodeError("the content encoding \"" + encoding.toStdString() + "\" is not supported");
}

HttpBodyDecoder::~HttpBodyDecoder() = default;

void HttpBodyDecoder::grow(qint64 bytes) {
  decodedBytes_ += bytes;
  if (decodedBytes_ > maxBytes_)
    throw std::runtime_error("the answer is larger than " + std::to_string(maxBytes_) + " bytes");
  if (inflater_ && decodedBytes_ > kFreeGrowth && decodedBytes_ / kMaxGrowth > wireBytes_)
    throw decodeError("it unpacks to more than " + std::to_string(kMaxGrowth) + " times its size");
}

QByteArray HttpBodyDecoder::decode(const QByteArray &wire) {
  wireBytes_ += wire.size();
  if (!inflater_) {
    grow(wire.size());
    return wire;
  }
  if (wire.isEmpty()) return {};
  Inflater &z = *inflater_;
  if (z.ended) throw decodeError("data after the end of the compressed stream");
  if (!z.sniffed) z.sniff(static_cast<unsigned char>(wire[0]));
  QByteArray out;
  z.stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(wire.constData()));
  z.stream.avail_in = uInt(wire.size());
  // Output zlib had no room for is still inside it when the input is used up.
  bool outputFull = false;
  while ((z.stream.avail_in > 0 || outputFull) && !z.ended) {
    const qsizetype start = out.size();
    out.resize(start + kOutputStep);
    z.stream.next_out = reinterpret_cast<Bytef *>(out.data() + start);
    z.stream.avail_out = uInt(kOutputStep);
    const int rc = inflate(&z.stream, Z_NO_FLUSH);
    outputFull = z.stream.avail_out == 0;
    out.resize(out.size() - qsizetype(z.stream.avail_out));
    grow(out.size() - start);  // the cap holds while a bomb unpacks, not after
    if (rc == Z_STREAM_END) {
      z.ended = true;
    } else if (rc == Z_BUF_ERROR) {
      break;  // nothing more can be made of the input yet
    } else if (rc != Z_OK) {
      throw decodeError(z.stream.msg ? z.stream.msg : "broken stream");
    }
  }
  if (z.ended && z.stream.avail_in > 0) throw decodeError("data after the end of the compressed stream");
  return out;
}

void HttpBodyDecoder::finish() const {
  // An empty body is no stream at all: some servers name an encoding for nothing.
  if (inflater_ && !inflater_->ended && wireBytes_ > 0)
    throw decodeError("the compressed stream was cut short");
}
