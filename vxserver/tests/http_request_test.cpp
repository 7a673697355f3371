// The request reader: any split of the bytes reads the same requests; refusals by status.
#include <gtest/gtest.h>

#include "vxserver/http_request.h"

namespace vxserver {
namespace {

HttpRequestReader reader() {
  return HttpRequestReader(1024,
                           [](const HttpRequest &r) -> int64_t { return r.target == "/cmd" ? 100 : 0; });
}

TEST(HttpRequestReader, AnySplitReadsTheSamePipelinedRequests) {
  const std::string bytes =
      "POST /cmd HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\nContent-Type:  text/json \r\n\r\n{\"a\":\"b "
      "c\"}"
      "GET /cmd HTTP/1.1\r\nConnection: close\r\n\r\n";
  for (size_t chunk : {size_t(1), size_t(2), size_t(7), bytes.size()}) {
    HttpRequestReader r = reader();
    std::vector<HttpRequest> got;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
      r.feed(std::string_view(bytes).substr(at, chunk));
      while (r.state() == HttpRequestReader::State::done) got.push_back(r.take());
    }
    ASSERT_EQ(got.size(), 2u) << "chunk " << chunk;
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].body, "{\"a\":\"b c\"}");
    EXPECT_EQ(got[0].field("content-type"), "text/json");
    EXPECT_EQ(got[1].target, "/cmd");
    EXPECT_EQ(got[1].field("connection"), "close");
    EXPECT_EQ(r.state(), HttpRequestReader::State::head);
  }
}

TEST(HttpRequestReader, RefusesWhatItCannotFrameSafely) {
  struct Case {
    const char *what;
    std::string bytes;
    int status;
  } cases[] = {
      {"a body over the target's cap", "POST /cmd HTTP/1.1\r\nContent-Length: 101\r\n\r\n", 413},
      {"a body where none is taken", "POST /other HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", 413},
      {"a head over the cap", "GET /cmd HTTP/1.1\r\nX: " + std::string(1100, 'a'), 431},
      {"chunked", "POST /cmd HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"a length with a sign", "POST /cmd HTTP/1.1\r\nContent-Length: +5\r\n\r\n", 400},
      {"an absolute target", "GET http://x/cmd HTTP/1.1\r\n\r\n", 400},
      {"a space in a name", "GET /cmd HTTP/1.1\r\nBad Name: x\r\n\r\n", 400},
      {"HTTP/2", "GET /cmd HTTP/2\r\n\r\n", 400},
      {"a NUL in a value", std::string("GET /cmd HTTP/1.1\r\nauth: a\0b\r\n\r\n", 32), 400},
      {"a bare CR in a value", "GET /cmd HTTP/1.1\r\nX: a\rb\r\n\r\n", 400},
      {"an escape in a value", "GET /cmd HTTP/1.1\r\nX: a\x1b[2Jb\r\n\r\n", 400},
      {"a DEL in a value", "GET /cmd HTTP/1.1\r\nX: a\x7f\r\n\r\n", 400},
      {"a control byte in the target", "GET /cmd\x01 HTTP/1.1\r\n\r\n", 400},
  };
  for (const Case &c : cases) {
    HttpRequestReader r = reader();
    EXPECT_EQ(r.feed(c.bytes), HttpRequestReader::State::failed) << c.what;
    EXPECT_EQ(r.failStatus(), c.status) << c.what;
    EXPECT_EQ(r.feed("GET /cmd HTTP/1.1\r\n\r\n"), HttpRequestReader::State::failed)
        << "stays failed: " << c.what;
  }
}

// A body the server will not keep is still read to its declared end, so the request after it
// starts where it should.
TEST(HttpRequestReader, ADiscardedBodyEndsWhereItsHeadSaidAndKeepsNothing) {
  HttpRequestReader r = reader();
  EXPECT_EQ(r.feed("POST /cmd HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123"), HttpRequestReader::State::body);
  EXPECT_EQ(r.bodyLength(), 10);
  r.discardBody();
  EXPECT_EQ(r.feed("456789GET /cmd HTTP/1.1\r\n\r\n"), HttpRequestReader::State::done);
  const HttpRequest dropped = r.take();
  EXPECT_TRUE(dropped.bodyDropped);
  EXPECT_EQ(dropped.body, "");
  ASSERT_EQ(r.state(), HttpRequestReader::State::done);
  const HttpRequest next = r.take();
  EXPECT_EQ(next.method, "GET");
  EXPECT_FALSE(next.bodyDropped);
}

}  // namespace
}  // namespace vxserver
