#pragma once
// The framing of one HTTP/1.1 answer, read as its bytes arrive: the status line, the header
// fields, and the body delimited by Content-Length, by the chunked transfer coding or by the end
// of the connection. Every way a framed body can stop short is an error here, so a body cut
// short never passes for a whole one. The content encoding is not undone (HttpBodyDecoder does).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <optional>
#include <utility>

class HttpAnswerReader {
 public:
  /// The header section of an answer is refused beyond this size.
  static constexpr qsizetype kMaxHeadBytes = 64 * 1024;

  /// Whether the request asked to switch protocols (a WebSocket's opening handshake): then a 101
  /// answer ends at its head and the bytes after it belong to the new protocol (`takeRest`);
  /// otherwise a 101 breaks the framing.
  enum class Upgrade { refused, asked };
  explicit HttpAnswerReader(Upgrade upgrade = Upgrade::refused) : upgrade_(upgrade) {}

  struct Head {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> fields;  // names as sent, values trimmed
    std::optional<qint64> length;  // the announced body length, when a length delimits the body
    /// The value of the first field named `name` (any case), or an empty text.
    QByteArray field(const QByteArray &name) const;
  };

  /// Takes the next bytes from the connection and returns the body bytes among them. Interim
  /// answers (1xx) are passed over. Throws std::runtime_error when the bytes break the framing.
  QByteArray feed(const QByteArray &bytes);
  /// The connection has ended: throws unless the answer is complete (a body delimited by the
  /// end of the connection is complete whenever it ends).
  void end() const;

  bool hasHead() const { return state_ > State::fields; }
  const Head &head() const { return head_; }
  /// The whole answer has arrived; later bytes are ignored.
  bool done() const { return state_ == State::done; }
  /// The bytes that arrived after a whole answer (those of the switched protocol after a 101),
  /// taken from the reader.
  QByteArray takeRest() { return std::exchange(buffer_, {}); }

 private:
  enum class State {
    statusLine,
    fields,
    lengthBody,
    chunkSize,
    chunkData,
    chunkEnd,
    trailer,
    untilEnd,
    done
  };

  // Takes one line ending in LF from the buffer (without CR LF), or none while it is incomplete.
  std::optional<QByteArray> takeLine();
  void readStatusLine(const QByteArray &line);
  void readField(const QByteArray &line);
  void startBody();
  void readChunkSize(const QByteArray &line);

  Upgrade upgrade_;
  State state_ = State::statusLine;
  QByteArray buffer_;
  qsizetype headBytes_ = 0;
  Head head_;
  qint64 remaining_ = 0;  // of the length body or of the current chunk
  qint64 received_ = 0;   // body bytes of a length body
};
