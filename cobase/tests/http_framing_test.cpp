// The framing of answers, fed whole and byte by byte: every way a framed body stops short or
// breaks its framing is an error, and sound answers give their body unchanged.
#include <gtest/gtest.h>

#include "cobase/http_framing.h"

namespace {

struct Read {
  QByteArray body;
  std::string error;  // "" when the answer read and ended well
  int status = 0;
};

// Feeds `answer` in pieces of `step` bytes, then ends the connection.
Read readAnswer(const QByteArray &answer, qsizetype step) {
  HttpAnswerReader reader;
  Read r;
  try {
    for (qsizetype i = 0; i < answer.size(); i += step) r.body += reader.feed(answer.mid(i, step));
    reader.end();
  } catch (const std::exception &e) {
    r.error = e.what();
  }
  r.status = reader.head().status;
  return r;
}

const QByteArray kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

TEST(HttpFraming, BrokenOrCutShortAnswersFail) {
  const struct {
    const char *what;
    QByteArray answer;
    const char *error;
  } cases[] = {
      {"chunked, closed before the last chunk", kChunked + "5\r\nhello\r\n", "chunked body was cut short"},
      {"chunked, closed inside a chunk", kChunked + "9\r\nhello", "chunked body was cut short"},
      {"chunked, closed after a size line", kChunked + "5\r\nhello\r\n5\r\n", "chunked body was cut short"},
      {"chunked, closed before the final line", kChunked + "5\r\nhello\r\n0\r\n",
       "chunked body was cut short"},
      {"unreadable chunk size", kChunked + "5\r\nhello\r\nzz\r\nmore\r\n0\r\n\r\n", "chunk size line \"zz\""},
      {"unreadable first chunk size", kChunked + "zz\r\nhello\r\n0\r\n\r\n", "chunk size line \"zz\""},
      {"chunk size with a sign", kChunked + "-5\r\nhello\r\n0\r\n\r\n", "chunk size line"},
      {"chunk size out of range", kChunked + "fffffffffffffffff\r\n", "out of range"},
      {"chunk longer than its size", kChunked + "3\r\nhello\r\n0\r\n\r\n", "longer than its size"},
      {"length, closed early", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello",
       "ended after 5 of 10 bytes"},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello",
       "Content-Length \"6\""},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello", "Content-Length \"5x\""},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nhello", "Content-Length \"-1\""},
      {"other transfer coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
       "transfer coding \"gzip, chunked\""},
      {"no status line", "hello world\r\n\r\n", "status line \"hello world\""},
      {"status of two digits", "HTTP/1.1 20 OK\r\n\r\n", "status line"},
      {"status out of range", "HTTP/1.1 700 X\r\n\r\n", "status line"},
      {"folded header line", "HTTP/1.1 200 OK\r\nA: b\r\n c\r\n\r\n", "folds a header line"},
      {"header line without a name", "HTTP/1.1 200 OK\r\n: b\r\n\r\n", "header line \": b\""},
      {"closed inside the header", "HTTP/1.1 200 OK\r\nContent-Len", "closed before a whole answer"},
      {"nothing at all", "", "closed before a whole answer"},
      {"header over its cap", "HTTP/1.1 200 OK\r\nA: " + QByteArray(70'000, 'a') + "\r\n\r\n",
       "larger than 65536 bytes"},
      {"switching protocols", "HTTP/1.1 101 Switching\r\n\r\n", "switches protocols"},
  };
  for (const auto &c : cases) {
    for (qsizetype step : {c.answer.size() + 1, qsizetype(1), qsizetype(7)}) {
      const Read r = readAnswer(c.answer, step);
      EXPECT_NE(r.error.find(c.error), std::string::npos)
          << c.what << " in steps of " << step << ": " << r.error;
    }
  }
}

TEST(HttpFraming, SoundAnswersGiveTheirBody) {
  const struct {
    const char *what;
    QByteArray answer;
    QByteArray body;
    int status;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello", 200},
      {"length, bytes after the answer ignored", "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello, more",
       "hello", 200},
      {"the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello",
       "hello", 200},
      {"zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "", 200},
      {"chunked", kChunked + "5\r\nhello\r\n6; ext=1\r\n world\r\n0\r\n\r\n", "hello world", 200},
      {"chunked, upper-case hex", kChunked + "B\r\nhello world\r\n0\r\n\r\n", "hello world", 200},
      {"chunked with trailer fields", kChunked + "5\r\nhello\r\n0\r\nX-Sum: 1\r\n\r\n", "hello", 200},
      {"chunked with bare line feeds", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n5\nhello\n0\n\n",
       "hello", 200},
      {"chunked overrides a length",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: Chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       "hello", 200},
      {"to the end of the connection", "HTTP/1.0 200 OK\r\n\r\nhello", "hello", 200},
      {"interim answers passed over",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok", 200},
      {"no content", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", "", 204},
      {"not modified", "HTTP/1.1 304 Not Modified\r\n\r\n", "", 304},
      {"error answer", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", "gone", 404},
      {"status without reason", "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok", "ok", 200},
  };
  for (const auto &c : cases) {
    for (qsizetype step : {c.answer.size() + 1, qsizetype(1), qsizetype(3)}) {
      const Read r = readAnswer(c.answer, step);
      EXPECT_EQ(r.error, "") << c.what << " in steps of " << step;
      EXPECT_EQ(r.body, c.body) << c.what << " in steps of " << step;
      EXPECT_EQ(r.status, c.status) << c.what;
    }
  }
}

TEST(HttpFraming, TheHeadTellsTheLengthAndTheFields) {
  HttpAnswerReader reader;
  EXPECT_EQ(reader.feed("HTTP/1.1 302 Found\r\nLOCATION: /next \r\nContent-Length: 3\r\n\r\nab"), "ab");
  ASSERT_TRUE(reader.hasHead());
  EXPECT_EQ(reader.head().field("location"), "/next");
  EXPECT_EQ(reader.head().field("Content-Type"), "");
  EXPECT_EQ(reader.head().length, 3);
  EXPECT_FALSE(reader.done());
  EXPECT_EQ(reader.feed("c"), "c");
  EXPECT_TRUE(reader.done());
}

}  // namespace
