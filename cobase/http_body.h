#pragma once
// The body of an HTTP answer as it arrives: its content encoding undone by us (zlib), so that a
// broken or cut-short stream is an error, and its size held under a cap while it is decoded, so
// that a small compressed answer cannot grow without end in memory or on disk.
#include <QByteArray>
#include <memory>

class HttpBodyDecoder {
 public:
  /// The Accept-Encoding we send: the encodings decode() undoes.
  static constexpr const char *kAcceptEncoding = "gzip, deflate";
  /// Past kFreeGrowth decoded bytes, a compressed body may grow to at most kMaxGrowth times
  /// what has arrived of it: texts and files compress a few to some tens of times, while a
  /// body that unpacks a thousandfold is a bomb, whatever room the cap leaves.
  static constexpr qint64 kMaxGrowth = 100;
  static constexpr qint64 kFreeGrowth = qint64(16) << 20;

  /// `contentEncoding` is the answer's Content-Encoding header ("", "identity", "gzip",
  /// "x-gzip" or "deflate"; anything else throws std::runtime_error). More than `maxBytes`
  /// decoded bytes throw, as does a compressed body that grows beyond kMaxGrowth.
  HttpBodyDecoder(const QByteArray &contentEncoding, qint64 maxBytes);
  ~HttpBodyDecoder();
  HttpBodyDecoder(const HttpBodyDecoder &) = delete;
  HttpBodyDecoder &operator=(const HttpBodyDecoder &) = delete;

  /// Decodes the next bytes of the body. Throws std::runtime_error when the stream is broken,
  /// goes on after its end, or the decoded body outgrows the cap.
  QByteArray decode(const QByteArray &wire);
  /// The body has ended: throws when a compressed stream stopped before its end.
  void finish() const;

  qint64 wireBytes() const { return wireBytes_; }
  qint64 decodedBytes() const { return decodedBytes_; }

 private:
  void grow(qint64 bytes);

  struct Inflater;
  std::unique_ptr<Inflater> inflater_;  // null for an identity body
  qint64 maxBytes_;
  qint64 wireBytes_ = 0;
  qint64 decodedBytes_ = 0;
};
