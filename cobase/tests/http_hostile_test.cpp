// Hostile server answers and WebSocket frames: each must end in a clear error (or a channel
// closed and reopened), the earlier file kept, no crash and no hang.
#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <zlib.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "cobase/clock.h"
#include "cobase/coHttp.h"
#include "cobase/http_body.h"
#include "cobase/tests/http_test_server.h"
#include "testing/run_task.h"
#include "testing/wait_for.h"

namespace {

// `data` compressed: windowBits 31 makes gzip, 15 zlib ("deflate"), -15 raw deflate.
QByteArray compress(const QByteArray &data, int windowBits) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
  QByteArray out;
  QByteArray buffer(256 * 1024, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
  z.avail_in = uInt(data.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef *>(buffer.data());
    z.avail_out = uInt(buffer.size());
    rc = deflate(&z, Z_FINISH);
    out.append(buffer.constData(), buffer.size() - z.avail_out);
  }
  deflateEnd(&z);
  return out;
}

QByteArray gzip(const QByteArray &data) {
  return compress(data, 31);
}

// A 200 answer with these header lines and body; a Content-Length matching the body unless
// the headers name a length or a transfer encoding of their own.
QByteArray ok(const QByteArray &headers, const QByteArray &body) {
  QByteArray head =
      "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n" + headers;
  if (!headers.contains("Content-Length") && !headers.contains("Transfer-Encoding"))
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  return head + "\r\n" + body;
}

QByteArray chunked(const QList<QByteArray> &chunks) {
  QByteArray out;
  for (const QByteArray &c : chunks) out += QByteArray::number(c.size(), 16) + "\r\n" + c + "\r\n";
  return out + "0\r\n\r\n";
}

const QByteArray kText = QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(40);

QByteArray withByte(QByteArray bytes, qsizetype index, char value) {
  bytes[index < 0 ? bytes.size() + index : index] = value;
  return bytes;
}

struct HostileAnswer {
  const char *what;
  QByteArray answer;
  std::string error;  // a part of the error's text; empty: the download succeeds with kText
  qint64 maxBytes = 1 << 20;
};

struct HostileAnswers : ::testing::Test {
  QTemporaryDir dir;
  QString path(const QString &name) const { return dir.filePath(name); }
  QByteArray read(const QString &name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
  void writeOld() {
    QFile f(path("old"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kept");
  }
};

TEST_F(HostileAnswers, BrokenFramingEncodingOrSizeFailsAndKeepsTheEarlierFile) {
  const QByteArray gz = gzip(kText);
  const std::vector<HostileAnswer> cases = {
      {"chunked, closed before the last chunk",
       ok("Transfer-Encoding: chunked\r\n", chunked({kText}).chopped(5)), "cut short"},
      {"chunked, closed inside a chunk", ok("Transfer-Encoding: chunked\r\n", chunked({kText}).left(100)),
       "cut short"},
      {"chunked, unreadable chunk size",
       ok("Transfer-Encoding: chunked\r\n",
          chunked({kText.left(10)}).chopped(5) + "zz\r\n" + kText + "\r\n0\r\n\r\n"),
       "chunk size line"},
      {"length longer than the body", ok("Content-Length: 5000\r\n", kText.left(100)), ""},
      {"gzip that is not gzip", ok("Content-Encoding: gzip\r\n", "plain text, not gzip"),
       "cannot be decoded"},
      {"gzip cut short", ok("Content-Encoding: gzip\r\n", gz.left(gz.size() / 2)), "cut short"},
      {"gzip without its trailer", ok("Content-Encoding: gzip\r\n", gz.left(gz.size() - 8)), "cut short"},
      {"gzip with a wrong checksum",
       ok("Content-Encoding: gzip\r\n", withByte(gz, -8, gz[gz.size() - 8] ^ 1)), "cannot be decoded"},
      {"gzip with a wrong length", ok("Content-Encoding: gzip\r\n", withByte(gz, -4, gz[gz.size() - 4] ^ 1)),
       "cannot be decoded"},
      {"gzip followed by more data", ok("Content-Encoding: gzip\r\n", gz + "trailing"), "after the end"},
      {"gzip, chunked, cut short",
       ok("Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunked({gz.left(40)})), "cut short"},
      {"an encoding we did not ask for", ok("Content-Encoding: br\r\n", "xyz"), "not supported"},
      {"gzip bomb", ok("Content-Encoding: gzip\r\n", gzip(QByteArray(16 << 20, '\0'))),
       "larger than 1048576 bytes"},
      {"deflate bomb", ok("Content-Encoding: deflate\r\n", compress(QByteArray(16 << 20, 'a'), 15)),
       "larger than 1048576 bytes"},
      {"body over the cap", ok("", QByteArray((1 << 20) + 1, 'x')), "larger than 1048576 bytes"},
      {"chunked body over the cap",
       ok("Transfer-Encoding: chunked\r\n", chunked({QByteArray(700'000, 'x'), QByteArray(700'000, 'y')})),
       "larger than 1048576 bytes"},
      {"length over the cap", ok("Content-Length: 1099511627776\r\n", "abc"), "larger than 1048576 bytes"},
      {"a thousandfold gzip within the cap",
       ok("Content-Encoding: gzip\r\n", gzip(QByteArray(32 << 20, '\0'))),
       "unpacks to more than 100 times its size", qint64(1) << 30},
      {"chunked, an empty chunk-size line", ok("Transfer-Encoding: chunked\r\n", "\r\n" + chunked({kText})),
       "chunk size line"},
  };
  const std::vector<HostileAnswer> sound = {
      {"plain", ok("", kText), ""},
      {"chunked", ok("Transfer-Encoding: chunked\r\n", chunked({kText.left(7), kText.mid(7)})), ""},
      {"gzip", ok("Content-Encoding: gzip\r\n", gz), ""},
      {"gzip, chunked",
       ok("Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
          chunked({gz.left(10), gz.mid(10, 1), gz.mid(11)})),
       ""},
      {"deflate as zlib", ok("Content-Encoding: deflate\r\n", compress(kText, 15)), ""},
      {"deflate as raw deflate", ok("Content-Encoding: deflate\r\n", compress(kText, -15)), ""},
      {"exactly at the cap", ok("", kText), "", kText.size()},
  };
  for (const auto *table : {&cases, &sound}) {
    for (const HostileAnswer &c : *table) {
      const bool fails = table == &cases;
      TestHttpServer server([&](const TestHttpRequest &) { return c.answer; });
      writeOld();
      const HttpLimits limits{c.maxBytes};
      const std::string fileError = errorOf(httpDownload(server.url("/f"), path("old"), limits));
      const std::string bufError = errorOf(httpDownloadBuf(server.url("/f"), limits));
      HttpConn conn;
      const std::string postError = errorOf(conn.httpPost(QUrl(server.url("/cmd")), "{}", c.maxBytes));
      for (const std::string &error : {fileError, bufError, postError}) {
        if (!fails)
          EXPECT_EQ(error, "no error") << c.what;
        else if (c.error.empty())
          EXPECT_NE(error, "no error") << c.what;
        else
          EXPECT_NE(error.find(c.error), std::string::npos)
              << c.what << ": " << fileError << " | " << bufError << " | " << postError;
      }
      EXPECT_EQ(read("old"), fails ? QByteArray("kept") : kText) << c.what;
      EXPECT_EQ(entries(), QStringList{"old"}) << c.what;
      if (!fails) {
        EXPECT_EQ(runTask(httpDownloadBuf(server.url("/f"), limits)), kText) << c.what;
      }
    }
  }
}

// A body that unpacks to much more than the decoder's step leaves output inside zlib when its
// input is used up: zlib has read the stream's last bits while the step was full. A raw
// deflate stream has no trailer after them, so the end of the body must still bring that
// output out. Where the step's edge falls decides it: lengths just past a multiple of it.
TEST(HttpBodyDecoder, ACompressedBodyInPiecesDecodesWhole) {
  int failed = 0;
  for (int windowBits : {-15, 15, 31}) {
    const char *encoding = windowBits == 31 ? "gzip" : "deflate";
    for (int steps = 1; steps <= 8; ++steps)
      for (int past : {1, 40, 100, 200, 257, 258, 259, 300, 516, 700}) {
        const QByteArray text(steps * 64 * 1024 + past, 'a');
        const QByteArray wire = compress(text, windowBits);
        for (qsizetype piece : {qsizetype(1), qsizetype(3), wire.size() / 2, wire.size()}) {
          HttpBodyDecoder d(encoding, qint64(1) << 30);
          QByteArray got;
          try {
            for (qsizetype at = 0; at < wire.size(); at += piece) got += d.decode(wire.mid(at, piece));
            d.finish();
          } catch (const std::exception &e) {
            got = e.what();
          }
          if (got != text && ++failed <= 3)
            ADD_FAILURE() << encoding << " " << windowBits << ", " << text.size() << " bytes in pieces of "
                          << piece << ": " << got.left(100).toStdString();
        }
      }
  }
  EXPECT_EQ(failed, 0);
}

TEST_F(HostileAnswers, TheRequestAsksOnlyForEncodingsThatAreCheckedHere) {
  TestHttpServer server([&](const TestHttpRequest &) { return ok("", "x"); });
  runTask(httpDownloadBuf(server.url("/f")));
  ASSERT_EQ(server.requests.size(), 1);
  EXPECT_EQ(server.requests[0].headers.value("accept-encoding"), "gzip, deflate");
}

TEST_F(HostileAnswers, ARedirectedDownloadIsDecodedByTheHeadersOfItsTarget) {
  TestHttpServer server([&](const TestHttpRequest &r) {
    if (r.path == "/f") return ok("Content-Encoding: gzip\r\n", gzip(kText));
    return QByteArray(
        "HTTP/1.1 302 Found\r\nLocation: /f\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved");
  });
  EXPECT_EQ(runTask(httpDownloadBuf(server.url("/r"))), kText);
  EXPECT_EQ(server.requests.size(), 2);
}

struct SlowAnswers : HostileAnswers {
  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override { CoClock::setReal(); }
  // Sends `bytes` on the held connection, waits until the client's end has them all (none left
  // unacknowledged in this end's queue) and lets the client read them.
  static void send(QTcpSocket *s, const QByteArray &bytes) {
    s->write(bytes);
    s->flush();
    ASSERT_TRUE(waitFor([s] {
      int unacknowledged = -1;
      return s->bytesToWrite() == 0 && ::ioctl(int(s->socketDescriptor()), SIOCOUTQ, &unacknowledged) == 0 &&
             unacknowledged == 0;
    }));
    QCoreApplication::processEvents();
  }
};

TEST_F(SlowAnswers, APauseLongerThanTheIdleLimitFails) {
  TestHttpServer server([](const TestHttpRequest &) { return QByteArray(); });
  writeOld();
  auto download = httpDownload(server.url("/f"), path("old"), {1 << 20, 10'000, 60'000});
  ASSERT_TRUE(waitFor([&] { return server.held.size() == 1; }));
  send(server.held[0], TestHttpServer::head(200, "text/plain", 100) + "0123456789");
  CoClock::advance(9'999);
  QCoreApplication::processEvents();
  EXPECT_FALSE(download.isReady());
  CoClock::advance(1);
  EXPECT_NE(errorOf(std::move(download)).find("had no data for 10 seconds"), std::string::npos);
  EXPECT_EQ(read("old"), "kept");
  EXPECT_EQ(entries(), QStringList{"old"});
}

TEST_F(SlowAnswers, ADripFedBodyEndsAtTheOverallLimit) {
  TestHttpServer server([](const TestHttpRequest &) { return QByteArray(); });
  writeOld();
  auto download = httpDownload(server.url("/f"), path("old"), {1 << 20, 10'000, 60'000});
  ASSERT_TRUE(waitFor([&] { return server.held.size() == 1; }));
  send(server.held[0], TestHttpServer::head(200, "text/plain", 100));
  for (int second = 9; second < 60; second += 9) {  // a byte every 9 seconds: never idle
    send(server.held[0], "x");
    CoClock::advance(9'000);
    QCoreApplication::processEvents();
    ASSERT_FALSE(download.isReady()) << second;
  }
  send(server.held[0], "x");
  CoClock::advance(6'000);
  const std::string error = errorOf(std::move(download));
  EXPECT_NE(error.find("did not complete within 60 seconds"), std::string::npos) << error;
  EXPECT_EQ(read("old"), "kept");
  EXPECT_EQ(entries(), QStringList{"old"});
}

}  // namespace
