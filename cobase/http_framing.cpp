#include "cobase/http_framing.h"

#include <cctype>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

std::runtime_error framingError(const std::string &why) {
  return std::runtime_error("the answer is not valid HTTP: " + why);
}

bool isToken(const QByteArray &name) {
  if (name.isEmpty()) return false;
  for (char c : name)
    if (c <= ' ' || c >= 127 || QByteArrayView("\"(),/:;<=>?@[\\]{}").contains(c)) return false;
  return true;
}

// A decimal length: digits only, no sign, within qint64.
std::optional<qint64> parseLength(const QByteArray &text) {
  if (text.isEmpty() || text.size() > 18) return std::nullopt;
  qint64 v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

QByteArray HttpAnswerReader::Head::field(const QByteArray &name) const {
  for (const auto &[n, v] : fields)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

std::optional<QByteArray> HttpAnswerReader::takeLine() {
  const qsizetype lf = buffer_.indexOf('\n');
  if (lf < 0) {
    if (state_ <= State::fields && headBytes_ + buffer_.size() > kMaxHeadBytes)
      throw framingError("its header is larger than " + std::to_string(kMaxHeadBytes) + " bytes");
    if (buffer_.size() > 4096 && state_ != State::statusLine && state_ != State::fields)
      throw framingError("a line of its chunked body is too long");
    return std::nullopt;
  }
  QByteArray line = buffer_.left(lf);
  buffer_.remove(0, lf + 1);
  if (state_ <= State::fields) {
    headBytes_ += lf + 1;
    if (headBytes_ > kMaxHeadBytes)
      throw framingError("its header is larger than " + std::to_string(kMaxHeadBytes) + " bytes");
  }
  if (line.endsWith('\r')) line.chop(1);
  return line;
}

void HttpAnswerReader::readStatusLine(const QByteArray &line) {
  // "HTTP/1.1 200 OK": the version, a three-digit status and an optional reason.
  if (!line.startsWith("HTTP/1.") || line.size() < 12 || line[8] != ' ' ||
      (line.size() > 12 && line[12] != ' '))
    throw framingError("its status line \"" + line.left(80).toStdString() + "\" cannot be read");
  const QByteArray code = line.mid(9, 3);
  const std::optional<qint64> status = parseLength(code);
  if (!status || *status < 100 || *status > 599 || code[0] == '0')
    throw framingError("its status line \"" + line.left(80).toStdString() + "\" cannot be read");
  head_ = Head{int(*status), {}};
  state_ = State::fields;
}

void HttpAnswerReader::readField(const QByteArray &line) {
  if (line.isEmpty()) {
    startBody();
    return;
  }
  if (line[0] == ' ' || line[0] == '\t') throw framingError("it folds a header line");
  const qsizetype colon = line.indexOf(':');
  const QByteArray name = colon > 0 ? line.left(colon) : QByteArray();
  if (!isToken(name))
    throw framingError("its header line \"" + line.left(80).toStdString() + "\" cannot be read");
  head_.fields.append({name, line.mid(colon + 1).trimmed()});
}

void HttpAnswerReader::startBody() {
  const int status = head_.status;
  if (status >= 100 && status < 200) {
    if (status == 101) {
      if (upgrade_ == Upgrade::refused) throw framingError("it switches protocols unasked");
      state_ = State::done;
      return;
    }
    // An interim answer: the real one follows.
    state_ = State::statusLine;
    return;
  }
  if (status == 204 || status == 304) {
    state_ = State::done;
    return;
  }
  QList<QByteArray> codings;
  for (const auto &[n, v] : head_.fields)
    if (n.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
      for (const QByteArray &c : v.split(','))
        if (!c.trimmed().isEmpty()) codings.append(c.trimmed().toLower());
  if (!codings.isEmpty()) {
    // Only chunked is undone here; it must be the last coding. It overrides any length.
    if (codings.size() != 1 || codings[0] != "chunked")
      throw framingError("its transfer coding \"" + codings.join(", ").toStdString() + "\" is not supported");
    state_ = State::chunkSize;
    return;
  }
  for (const auto &[n, v] : head_.fields) {
    if (n.compare("Content-Length", Qt::CaseInsensitive) != 0) continue;
    const std::optional<qint64> l = parseLength(v);
    if (!l || (head_.length && *head_.length != *l))
      throw framingError("its Content-Length \"" + v.left(40).toStdString() + "\" cannot be read");
    head_.length = l;
  }
  if (head_.length) {
    remaining_ = *head_.length;
    state_ = remaining_ == 0 ? State::done : State::lengthBody;
    return;
  }
  state_ = State::untilEnd;
}

void HttpAnswerReader::readChunkSize(const QByteArray &line) {
  // Hexadecimal digits, then optional white space and extensions after ";".
  qsizetype i = 0;
  qint64 size = 0;
  for (; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (!std::isxdigit(c)) break;
    if (size > (std::numeric_limits<qint64>::max() >> 4)) throw framingError("a chunk size is out of range");
    size = size * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  const QByteArray rest = line.mid(i).trimmed();
  if (i == 0 || (!rest.isEmpty() && !rest.startsWith(';')))
    throw framingError("a chunk size line \"" + line.left(40).toStdString() + "\" cannot be read");
  remaining_ = size;
  state_ = size == 0 ? State::trailer : State::chunkData;
}

QByteArray HttpAnswerReader::feed(const QByteArray &bytes) {
  if (state_ == State::done) return {};
  buffer_ += bytes;
  QByteArray body;
  for (;;) {
    switch (state_) {
      case State::statusLine:
      case State::fields:
      case State::chunkSize:
      case State::trailer: {
        const std::optional<QByteArray> line = takeLine();
        if (!line) return body;
        if (state_ == State::statusLine)
          readStatusLine(*line);
        else if (state_ == State::fields)
          readField(*line);
        else if (state_ == State::chunkSize)
          readChunkSize(*line);
        else if (line->isEmpty())
          state_ = State::done;  // trailer fields are read past
        break;
      }
      case State::lengthBody:
      case State::chunkData: {
        const qsizetype n = qsizetype(std::min<qint64>(remaining_, buffer_.size()));
        body += buffer_.left(n);
        buffer_.remove(0, n);
        remaining_ -= n;
        if (state_ == State::lengthBody) received_ += n;
        if (remaining_ > 0) return body;
        state_ = state_ == State::lengthBody ? State::done : State::chunkEnd;
        break;
      }
      case State::chunkEnd: {
        // The line break that closes a chunk's data, nothing else.
        const qsizetype n = buffer_.startsWith("\r\n") ? 2 : buffer_.startsWith('\n') ? 1 : 0;
        if (n == 0) {
          if (buffer_.isEmpty() || buffer_ == "\r") return body;  // the rest is still coming
          throw framingError("a chunk is longer than its size");
        }
        buffer_.remove(0, n);
        state_ = State::chunkSize;
        break;
      }
      case State::untilEnd:
        body += buffer_;
        buffer_.clear();
        return body;
      case State::done:
        return body;  // what follows stays for takeRest
    }
  }
}

void HttpAnswerReader::end() const {
  switch (state_) {
    case State::done:
    case State::untilEnd:
      return;
    case State::statusLine:
    case State::fields:
      throw std::runtime_error("the connection closed before a whole answer");
    case State::lengthBody:
      throw std::runtime_error("the answer ended after " + std::to_string(received_) + " of " +
                               std::to_string(*head_.length) + " bytes");
    default:
      throw std::runtime_error("the answer's chunked body was cut short");
  }
}
