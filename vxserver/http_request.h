#pragma once
// One HTTP/1.1 request read as its bytes arrive: the request line, the header fields (a cap on
// their size, no folding) and a body delimited by Content-Length only, with a cap chosen by the
// request's target. No Qt types, so the fuzz target drives it directly.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vxserver {

struct HttpRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> fields;  // names in lower case, values trimmed
  std::string body;
  bool bodyDropped = false;  // the body was read past and not kept (see discardBody)
  /// The value of the first field named `name` (lower case), or an empty text.
  std::string field(std::string_view name) const;
};

class HttpRequestReader {
 public:
  enum class State { head, body, done, failed };
  /// `maxBodyFor` gives the largest body the request may carry, from its method and target.
  HttpRequestReader(int64_t maxHeadBytes, std::function<int64_t(const HttpRequest &)> maxBodyFor);

  /// Takes the next bytes; bytes beyond a complete request wait for the next one.
  State feed(std::string_view bytes);
  State state() const { return state_; }
  /// The status to answer a failed request with (400, 413, 431, 501).
  int failStatus() const { return failStatus_; }
  const HttpRequest &request() const { return req_; }
  /// The body length the request's head declared (0 before the head is in).
  int64_t bodyLength() const { return bodyLength_; }
  /// The rest of the current request's body is read past and not kept: the request still ends
  /// where its head said, with `bodyDropped` set, and the next one follows.
  void discardBody();
  /// Moves the complete request out and starts on the next one with the bytes left over.
  HttpRequest take();

 private:
  State fail(int status);
  State parseHead(std::string_view head);
  State advance();

  int64_t maxHeadBytes_;
  std::function<int64_t(const HttpRequest &)> maxBodyFor_;
  State state_ = State::head;
  int failStatus_ = 0;
  std::string buffer_;
  HttpRequest req_;
  int64_t bodyLength_ = 0;
  int64_t bodyRead_ = 0;
};

}  // namespace vxserver
