// The client's reader of server frames, fed whole and byte by byte: sound frames give their
// messages (fragments joined, control frames between fragments), and every frame a server must
// not send is refused with the close code the client answers it with.
#include <gtest/gtest.h>

#include <QStringList>

#include "cobase/tests/ws_test_peer.h"
#include "cobase/ws_frames.h"

namespace {

constexpr qint64 kCap = 1000;

struct FramesRead {
  QStringList messages;  // "text:..", "binary:..", "ping:..", "pong:..", "close:<size>"
  int closeCode = 0;     // the code the reader refused with, 0 when it did not
};

FramesRead readFrames(const QByteArray &wire, qsizetype step) {
  WsFrameReader reader(kCap);
  FramesRead r;
  try {
    for (qsizetype i = 0; i < wire.size(); i += step)
      for (const WsFrameReader::Message &m :
           reader.feed(QByteArrayView(wire).sliced(i, std::min(step, wire.size() - i))))
        switch (m.kind) {
          case WsOpcode::text:
            r.messages << "text:" + m.text;
            break;
          case WsOpcode::binary:
            r.messages << "binary:" + QString::fromLatin1(m.data);
            break;
          case WsOpcode::ping:
            r.messages << "ping:" + QString::fromLatin1(m.data);
            break;
          case WsOpcode::pong:
            r.messages << "pong:" + QString::fromLatin1(m.data);
            break;
          default:
            r.messages << QStringLiteral("close:%1").arg(m.data.size());
        }
  } catch (const WsProtocolError &e) {
    r.closeCode = e.closeCode;
  }
  return r;
}

TEST(WsFrames, SoundFramesGiveTheirMessages) {
  const struct {
    const char *what;
    QByteArray wire;
    QStringList messages;
  } cases[] = {
      {"one text frame", serverFrame(0x81, "hello"), {"text:hello"}},
      {"binary", serverFrame(0x82, "\x01\x02"), {"binary:\x01\x02"}},
      {"an empty text", serverFrame(0x81, ""), {"text:"}},
      {"text in three fragments",
       serverFrame(0x01, "he") + serverFrame(0x00, "ll") + serverFrame(0x80, "o"),
       {"text:hello"}},
      {"a ping between fragments",
       serverFrame(0x01, "a") + serverFrame(0x89, "p") + serverFrame(0x80, "b"),
       {"ping:p", "text:ab"}},
      {"a multi-byte character split by fragments",
       serverFrame(0x01, "\xC3") + serverFrame(0x80, "\xA9"),
       {"text:\u00e9"}},
      {"16-bit length", serverFrame(0x81, QByteArray(300, 'x')), {"text:" + QString(300, 'x')}},
      {"exactly the cap", serverFrame(0x82, QByteArray(kCap, 'y')), {"binary:" + QString(kCap, 'y')}},
      {"pong", serverFrame(0x8A, "q"), {"pong:q"}},
      {"close with a code and reason, then bytes ignored",
       serverFrame(0x88, "\x03\xe8ok") + "\xff\xff",
       {"close:4"}},
      {"close without a code", serverFrame(0x88, ""), {"close:0"}},
      {"an application's close code", serverFrame(0x88, "\x0f\xa0"), {"close:2"}},
  };
  for (const auto &c : cases)
    for (qsizetype step : {qsizetype(1), qsizetype(3), c.wire.size()}) {
      const FramesRead r = readFrames(c.wire, step);
      EXPECT_EQ(r.closeCode, 0) << c.what << " step " << step;
      EXPECT_EQ(r.messages, c.messages) << c.what << " step " << step;
    }
}

TEST(WsFrames, FramesNoServerMaySendAreRefused) {
  const struct {
    const char *what;
    QByteArray wire;
    int closeCode;
  } cases[] = {
      {"masked text", serverFrame(0x81, "hi", 0x12345678), WsClose::kProtocolError},
      {"masked with a zero key", serverFrame(0x81, "hi", 0), WsClose::kProtocolError},
      {"masked ping", serverFrame(0x89, "", 0xA1B2C3D4), WsClose::kProtocolError},
      {"reserved bit", serverFrame(0xC1, "hi"), WsClose::kProtocolError},
      {"reserved data opcode", serverFrame(0x83, "x"), WsClose::kProtocolError},
      {"reserved control opcode", serverFrame(0x8B, "x"), WsClose::kProtocolError},
      {"continuation without a message", serverFrame(0x80, "x"), WsClose::kProtocolError},
      {"a new message inside a fragmented one", serverFrame(0x01, "a") + serverFrame(0x81, "b"),
       WsClose::kProtocolError},
      {"fragmented ping", serverFrame(0x09, ""), WsClose::kProtocolError},
      {"ping over 125 bytes", serverFrame(0x89, QByteArray(126, 'p')), WsClose::kProtocolError},
      {"length with its top bit set", QByteArray("\x82\x7f\x80\x00\x00\x00\x00\x00\x00\x01", 10),
       WsClose::kProtocolError},
      {"close with one byte", serverFrame(0x88, "\x03"), WsClose::kProtocolError},
      {"close with a reserved code", serverFrame(0x88, "\x03\xee"), WsClose::kProtocolError},
      {"close with code 999", serverFrame(0x88, "\x03\xe7"), WsClose::kProtocolError},
      {"text that is not UTF-8", serverFrame(0x81, "\xC3\x28"), WsClose::kInvalidData},
      {"an encoded surrogate", serverFrame(0x81, "\xED\xA0\x80"), WsClose::kInvalidData},
      {"close reason that is not UTF-8", serverFrame(0x88, "\x03\xe8\xff"), WsClose::kInvalidData},
      {"one byte over the cap", serverFrame(0x82, QByteArray(kCap + 1, 'x')), WsClose::kTooBig},
      {"fragments over the cap",
       serverFrame(0x02, QByteArray(600, 'x')) + serverFrame(0x80, QByteArray(401, 'x')), WsClose::kTooBig},
  };
  for (const auto &c : cases)
    for (qsizetype step : {qsizetype(1), c.wire.size()}) {
      const FramesRead r = readFrames(c.wire, step);
      EXPECT_EQ(r.closeCode, c.closeCode) << c.what << " step " << step;
    }
}

TEST(WsFrames, AnOversizedFrameIsRefusedFromItsHeader) {
  // Refused before the payload arrives: nothing waits for, or keeps, the announced bytes.
  WsFrameReader reader(kCap);
  EXPECT_THROW(reader.feed(QByteArray("\x81\x7f\x00\x00\x00\x01\x00\x00\x00\x00", 10)), WsProtocolError);
  // A masked frame likewise, from its second byte.
  WsFrameReader masked(kCap);
  EXPECT_THROW(masked.feed(QByteArray("\x81\x85", 2)), WsProtocolError);
  EXPECT_TRUE(masked.closed());
}

TEST(WsFrames, ClientFramesAreMaskedAndReadBack) {
  const QByteArray payload(70'000, 'z');
  const QByteArray frame = wsClientFrame(WsOpcode::text, payload, 0x01020304);
  ASSERT_EQ(frame.size(), 2 + 8 + 4 + payload.size());
  EXPECT_EQ(quint8(frame[0]), 0x81);
  EXPECT_EQ(quint8(frame[1]), 0x80 | 127);
  EXPECT_EQ(frame.mid(10, 4), QByteArray("\x01\x02\x03\x04", 4));
  for (qsizetype i = 0; i < payload.size(); i += 997)
    EXPECT_EQ(char(frame[14 + i] ^ "\x01\x02\x03\x04"[i & 3]), 'z');
}

// A server reads its clients' frames: masked ones, unmasked where they lie (whatever the
// pieces they come in), and refuses one that is not masked.
TEST(WsFrames, AServerReadsMaskedClientFramesAndRefusesUnmaskedOnes) {
  const QByteArray wire = wsClientFrame(WsOpcode::text, "alive", 0xA1B2C3D4) +
                          wsClientFrame(WsOpcode::ping, "p", 7) +
                          wsClientFrame(WsOpcode::binary, QByteArray(300, 'b'), 0xFFFFFFFF);
  for (qsizetype step : {qsizetype(1), qsizetype(7), wire.size()}) {
    WsFrameReader reader(kCap, WsPeer::client);
    QStringList got;
    for (qsizetype i = 0; i < wire.size(); i += step)
      for (const WsFrameReader::Message &m :
           reader.feed(QByteArrayView(wire).sliced(i, std::min(step, wire.size() - i))))
        got << (m.kind == WsOpcode::text ? "text:" + m.text
                                         : QString::number(int(m.kind)) + ":" + QString::fromLatin1(m.data));
    EXPECT_EQ(got, QStringList({"text:alive", "9:p", "2:" + QString(300, 'b')})) << "step " << step;
  }
  for (const QByteArray &unmasked :
       {serverFrame(0x81, "alive"), serverFrame(0x89, ""), serverFrame(0x88, "\x03\xe8")}) {
    WsFrameReader reader(kCap, WsPeer::client);
    try {
      reader.feed(unmasked);
      ADD_FAILURE() << "an unmasked frame was read";
    } catch (const WsProtocolError &e) {
      EXPECT_EQ(e.closeCode, WsClose::kProtocolError);
      EXPECT_NE(std::string(e.what()).find("not masked"), std::string::npos) << e.what();
    }
  }
  // A server's own frames are unmasked, and a client reads them.
  WsFrameReader client(kCap);
  const std::vector<WsFrameReader::Message> read =
      client.feed(wsServerFrame(WsOpcode::text, QByteArray(200, 't')));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].text, QString(200, 't'));
}

}  // namespace
