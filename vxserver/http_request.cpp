#include "vxserver/http_request.h"

#include <algorithm>
#include <cctype>

namespace vxserver {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool isRequestToken(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
  });
}

// A NUL, a bare CR or another control byte in a field would reach whatever reads the value
// (a log, a file name, a header of our own); a tab is the one allowed.
bool hasControlByte(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

}  // namespace

std::string HttpRequest::field(std::string_view name) const {
  for (const auto &[n, v] : fields)
    if (n == name) return v;
  return {};
}

HttpRequestReader::HttpRequestReader(int64_t maxHeadBytes,
                                     std::function<int64_t(const HttpRequest &)> maxBodyFor)
    : maxHeadBytes_(maxHeadBytes), maxBodyFor_(std::move(maxBodyFor)) {}

HttpRequestReader::State HttpRequestReader::fail(int status) {
  failStatus_ = status;
  buffer_.clear();
  return state_ = State::failed;
}

HttpRequestReader::State HttpRequestReader::feed(std::string_view bytes) {
  if (state_ == State::failed) return state_;
  buffer_.append(bytes);
  return advance();
}

HttpRequestReader::State HttpRequestReader::advance() {
  if (state_ == State::head) {
    const size_t end = buffer_.find("\r\n\r\n");
    if (end == std::string::npos) {
      if (int64_t(buffer_.size()) > maxHeadBytes_) return fail(431);
      return state_;
    }
    if (int64_t(end) + 4 > maxHeadBytes_) return fail(431);
    if (parseHead(std::string_view(buffer_).substr(0, end)) == State::failed) return state_;
    buffer_.erase(0, end + 4);
    state_ = State::body;
  }
  if (state_ == State::body) {
    const size_t n = std::min(size_t(bodyLength_ - bodyRead_), buffer_.size());
    if (!req_.bodyDropped) req_.body.append(buffer_, 0, n);
    buffer_.erase(0, n);
    bodyRead_ += int64_t(n);
    if (bodyRead_ == bodyLength_) state_ = State::done;
  }
  return state_;
}

HttpRequestReader::State HttpRequestReader::parseHead(std::string_view head) {
  size_t lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  const size_t sp1 = line.find(' ');
  const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return fail(400);
  const std::string_view method = line.substr(0, sp1);
  const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = line.substr(sp2 + 1);
  if (!isRequestToken(method) || target.empty() || target.front() != '/' || hasControlByte(target) ||
      (version != "HTTP/1.1" && version != "HTTP/1.0"))
    return fail(400);
  req_.method = std::string(method);
  req_.target = std::string(target);

  std::string length;
  while (lineEnd != std::string_view::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string_view f =
        head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start);
    const size_t colon = f.find(':');
    // Folded lines and names with spaces are refused, so no field can hide inside another.
    if (colon == std::string_view::npos || !isRequestToken(f.substr(0, colon))) return fail(400);
    std::string name = lower(f.substr(0, colon));
    std::string value(trim(f.substr(colon + 1)));
    if (hasControlByte(value)) return fail(400);
    if (name == "transfer-encoding") return fail(501);
    if (name == "content-length") {
      if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), ::isdigit) ||
          (!length.empty() && length != value))
        return fail(400);
      length = value;
    }
    req_.fields.emplace_back(std::move(name), std::move(value));
  }
  bodyLength_ = length.empty() ? 0 : std::stoll(length);
  if (bodyLength_ > maxBodyFor_(req_)) return fail(413);
  req_.body.reserve(size_t(std::min<int64_t>(bodyLength_, 1 << 20)));
  return state_;
}

void HttpRequestReader::discardBody() {
  req_.bodyDropped = true;
  req_.body = std::string();
}

HttpRequest HttpRequestReader::take() {
  HttpRequest out = std::move(req_);
  req_ = HttpRequest{};
  bodyLength_ = 0;
  bodyRead_ = 0;
  state_ = State::head;
  advance();
  return out;
}

}  // namespace vxserver
