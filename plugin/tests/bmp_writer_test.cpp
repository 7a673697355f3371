#include <gtest/gtest.h>

#include <QtEndian>

#include "plugin/bmp_writer.h"

namespace {

quint32 u32(const QByteArray &b, int at) {
  return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray &b, int at) {
  return qFromLittleEndian<quint16>(b.constData() + at);
}

TEST(BmpWriter, ColourBits) {
  const std::vector<std::pair<int, int>> cases{{1, 1},   {2, 4},   {4, 4},   {5, 8},   {8, 8},
                                               {15, 16}, {16, 16}, {24, 24}, {25, 32}, {32, 32}};
  for (auto [in, out] : cases) EXPECT_EQ(bmpColourBits(in), out) << in;
}

TEST(BmpWriter, TwoByTwoAt32Bits) {
  QImage img(2, 2, QImage::Format_ARGB32);
  img.setPixel(0, 0, qRgba(1, 2, 3, 255));  // top left: the third of the four pixels in the file
  img.setPixel(1, 0, qRgba(4, 5, 6, 255));
  img.setPixel(0, 1, qRgba(7, 8, 9, 255));
  img.setPixel(1, 1, qRgba(10, 11, 12, 255));
  const QByteArray b = bmpFromImage(img, 32);
  ASSERT_EQ(b.size(), 70);
  EXPECT_EQ(b.left(2), "BM");
  EXPECT_EQ(u32(b, 2), 70u);
  EXPECT_EQ(u32(b, 6), 0u);
  EXPECT_EQ(u32(b, 10), 54u);
  EXPECT_EQ(u32(b, 14), 40u);
  EXPECT_EQ(u32(b, 18), 2u);
  EXPECT_EQ(u32(b, 22), 2u);
  EXPECT_EQ(u16(b, 26), 1);
  EXPECT_EQ(u16(b, 28), 32);
  EXPECT_EQ(u32(b, 30), 0u);   // BI_RGB
  EXPECT_EQ(u32(b, 34), 16u);  // image size
  EXPECT_EQ(u32(b, 46), 0u);   // no colour table
  // Rows bottom-up, blue first: the lower row (7,8,9 and 10,11,12), then the upper one.
  EXPECT_EQ(b.mid(54).toHex(), "090807ff0c0b0aff030201ff060504ff");
}

TEST(BmpWriter, ThreeByOneAt24BitsPadsTheRow) {
  QImage img(3, 1, QImage::Format_RGB32);
  img.fill(qRgb(0x11, 0x22, 0x33));
  const QByteArray b = bmpFromImage(img, 24);
  EXPECT_EQ(bmpImageSize(3, 1, 24), 12);
  ASSERT_EQ(b.size(), 54 + 12);
  EXPECT_EQ(u32(b, 2), 66u);
  EXPECT_EQ(u32(b, 10), 54u);
  EXPECT_EQ(u16(b, 28), 24);
  EXPECT_EQ(u32(b, 34), 12u);
  EXPECT_EQ(u32(b, 46), 0u);
  EXPECT_EQ(b.mid(54).toHex(), "332211332211332211000000");
}

TEST(BmpWriter, PaletteBitmapsCarryTheirColourTable) {
  // 4 colour bits: 16 table entries, each row of 3 pixels padded to 4 bytes.
  const QByteArray b = bmpFile(3, 2, 4, QByteArray(8, '\x12'), {0x00FF0000, 0x0000FF00});
  EXPECT_EQ(u32(b, 46), 16u);
  EXPECT_EQ(u32(b, 10), 54u + 64u);
  EXPECT_EQ(u32(b, 2), 54u + 64u + 8u);
  EXPECT_EQ(b.size(), 54 + 64 + 8);
  EXPECT_EQ(u32(b, 54), 0x00FF0000u);
  EXPECT_EQ(u32(b, 58), 0x0000FF00u);
  EXPECT_EQ(u32(b, 62), 0u);
}

}  // namespace
