#include <gtest/gtest.h>

#include <QPoint>
#include <QVariantMap>

#include "engine/standard_codec.h"

namespace {

QByteArray hex(const char *h) {
  return QByteArray::fromHex(h);
}

QVariant roundTrip(const QVariant &v) {
  return StandardMessageCodec::decode(StandardMessageCodec::encode(v));
}

TEST(StandardMessageCodec, EveryKindRoundTrips) {
  const QVariantList values{
      QVariant(),
      true,
      false,
      int(-7),
      int(std::numeric_limits<int>::min()),
      qlonglong(1) << 40,
      qlonglong(std::numeric_limits<qint64>::min()),
      3.25,
      -0.0,
      QString(),
      QString::fromUtf8("Grüße 🙂"),
      QByteArray("\x00\x01\xff", 3),
      QVariant::fromValue(QList<qint32>{1, -2, 0x7fffffff}),
      QVariant::fromValue(QList<qint64>{qint64(1) << 50, -1}),
      QVariant::fromValue(QList<double>{0.5, -1e300}),
      QVariantList{1, "two", QVariantList{3.0}},
      QVariantMap{{"a", 1}, {"b", QVariantMap{{"c", QVariant()}}}},
  };
  for (const QVariant &v : values) {
    const QVariant back = roundTrip(v);
    EXPECT_EQ(back.metaType(), v.metaType()) << v.typeName();
    EXPECT_EQ(back, v) << v.typeName();
  }
}

TEST(StandardMessageCodec, ExactBytes) {
  struct Case {
    QVariant value;
    const char *bytes;
  };
  const std::vector<Case> cases{
      {QVariant(), "00"},
      {true, "01"},
      {false, "02"},
      {int(1), "0301000000"},
      {int(-1), "03ffffffff"},
      {qlonglong(1) << 32, "040000000001000000"},
      // A double starts on a multiple of 8: seven bytes of padding after its type byte.
      {1.0,
       "06"
       "00000000000000"
       "000000000000f03f"},
      {QString("hi"), "07026869"},
      {QString::fromUtf8("é"), "0702c3a9"},
      {QByteArray("\x01\x02", 2), "08020102"},
      // Type and size take two bytes; the 32-bit elements start at 4.
      {QVariant::fromValue(QList<qint32>{1}),
       "09010000"
       "01000000"},
      {QVariant::fromValue(QList<double>{1.0}),
       "0b01000000000000"
       "000000000000f03f"},
      {QVariantList{1, QString("a")},
       "0c02"
       "0301000000"
       "070161"},
      {QVariantMap{{"a", QVariant()}},
       "0d01"
       "070161"
       "00"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(StandardMessageCodec::encode(c.value).toHex(), QByteArray(c.bytes)) << c.value.typeName();
    EXPECT_EQ(StandardMessageCodec::decode(hex(c.bytes)), c.value) << c.bytes;
  }
}

TEST(StandardMessageCodec, LongSizesTakeThreeOrFiveBytes) {
  const QByteArray s253 = StandardMessageCodec::encode(QString(253, 'x'));
  EXPECT_EQ(s253.left(2).toHex(), "07fd");
  const QByteArray s254 = StandardMessageCodec::encode(QString(254, 'x'));
  EXPECT_EQ(s254.left(4).toHex(), "07fefe00");
  const QByteArray s65535 = StandardMessageCodec::encode(QByteArray(65535, 'x'));
  EXPECT_EQ(s65535.left(4).toHex(), "08feffff");
  const QByteArray s65536 = StandardMessageCodec::encode(QByteArray(65536, 'x'));
  EXPECT_EQ(s65536.left(6).toHex(), "08ff00000100");
  EXPECT_EQ(StandardMessageCodec::decode(s65536).toByteArray().size(), 65536);
}

TEST(StandardMessageCodec, MalformedMessagesAreRefused) {
  const std::vector<const char *> bad{
      "",            // nothing
      "03010000",    // int32 cut short
      "0705616263",  // string longer than the message
      "0c02"
      "00",    // list of two with one element
      "63",    // unknown type
      "0000",  // bytes after the value
      "08ff"
      "ffffffff",  // four-byte size far beyond the message
      "0a01"
      "000000",  // 64-bit list whose padding runs past the end
  };
  for (const char *b : bad) EXPECT_THROW(StandardMessageCodec::decode(hex(b)), CodecError) << b;
  QByteArray deep;
  for (int i = 0; i < 1000; ++i) deep += hex("0c01");
  deep += hex("00");
  EXPECT_THROW(StandardMessageCodec::decode(deep), CodecError);
}

TEST(StandardMessageCodec, MapsWithKeysOfAnyKindRoundTrip) {
  // {1: null, "a": true, [2]: "x"}: the keys keep their kinds and their order.
  const QByteArray wire =
      hex("0d03"
          "0301000000"
          "00"
          "070161"
          "01"
          "0c01"
          "0302000000"
          "070178");
  const QVariant decoded = StandardMessageCodec::decode(wire);
  ASSERT_EQ(decoded.metaType(), QMetaType::fromType<CodecMap>());
  const CodecMap m = decoded.value<CodecMap>();
  ASSERT_EQ(m.size(), 3);
  EXPECT_EQ(m[0].first, QVariant(1));
  EXPECT_FALSE(m[0].second.isValid());
  EXPECT_EQ(m[1].first, QVariant("a"));
  EXPECT_EQ(m[2].first, QVariant(QVariantList{2}));
  EXPECT_EQ(m[2].second, QVariant("x"));
  EXPECT_EQ(StandardMessageCodec::encode(decoded), wire);
  // A map of text keys only stays a QVariantMap.
  EXPECT_EQ(StandardMessageCodec::decode(hex("0d01070161"
                                             "01")),
            QVariant(QVariantMap{{"a", true}}));
}

TEST(StandardMessageCodec, UncarriableValuesAreRefused) {
  EXPECT_THROW(StandardMessageCodec::encode(QVariant::fromValue(QPoint(1, 2))), CodecError);
  EXPECT_THROW(StandardMessageCodec::encode(QVariant(std::numeric_limits<quint64>::max())), CodecError);
}

TEST(StandardMethodCodec, CallsAndEnvelopes) {
  EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"m", QVariant()}).toHex(), "07016d00");
  const MethodCall call = StandardMethodCodec::decodeMethodCall(
      StandardMethodCodec::encodeMethodCall({"winInit", QVariantList{"main"}}));
  EXPECT_EQ(call.method, "winInit");
  EXPECT_EQ(call.arguments, QVariantList{"main"});
  EXPECT_THROW(StandardMethodCodec::decodeMethodCall(hex("030100000000")), CodecError);

  EXPECT_EQ(StandardMethodCodec::encodeReply(MethodReply::success("ok")).toHex(), "0007026f6b");
  EXPECT_EQ(StandardMethodCodec::encodeReply(MethodReply::error("E", "")).toHex(),
            "01070145"
            "00"
            "00");
  EXPECT_EQ(StandardMethodCodec::encodeReply(MethodReply::notImplemented()), QByteArray());

  const MethodReply err = StandardMethodCodec::decodeReply(
      StandardMethodCodec::encodeReply(MethodReply::error("Bad arguments", "Expected 6-element list", 5)));
  EXPECT_EQ(err.kind, MethodReply::Kind::error);
  EXPECT_EQ(err.code, "Bad arguments");
  EXPECT_EQ(err.message, "Expected 6-element list");
  EXPECT_EQ(err.details, 5);
  EXPECT_EQ(StandardMethodCodec::decodeReply({}).kind, MethodReply::Kind::notImplemented);
  EXPECT_THROW(StandardMethodCodec::decodeReply(hex("02")), CodecError);
}

}  // namespace
