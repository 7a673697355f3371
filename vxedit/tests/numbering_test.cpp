#include <gtest/gtest.h>

#include <QImage>

#include "cobase/clock.h"
#include "vxedit/views/numbering.h"

TEST(Numbering, FormTakesTurnsByDepth) {
  struct Row {
    int depth, index;
    const char *text;
  };
  const Row rows[] = {
      {1, 0, "1. "},  {2, 0, "(1) "},  {3, 0, "i. "},   {4, 0, "a. "},    {5, 0, "1. "},
      {2, 2, "(3) "}, {3, 2, "iii. "}, {4, 2, "c. "},   {5, 2, "3. "},    {6, 2, "(3) "},
      {8, 2, "c. "},  {9, 2, "3. "},   {1, 11, "12. "}, {3, 11, "xii. "}, {4, 26, "aa. "},
  };
  for (const Row &r : rows) EXPECT_EQ(numberingText(r.depth, r.index), r.text) << r.depth << "/" << r.index;
}

TEST(Numbering, LettersAndRomanNumerals) {
  const std::pair<int, const char *> letters[] = {{1, "a"},   {3, "c"},   {26, "z"},
                                                  {27, "aa"}, {52, "zz"}, {53, "aaa"}};
  for (auto [n, t] : letters) EXPECT_EQ(depthCharAGet(n), t) << n;
  const std::pair<int, const char *> roman[] = {{1, "i"},      {4, "iv"},   {9, "ix"},  {10, "x"},
                                                {12, "xii"},   {19, "xix"}, {20, "xx"}, {40, "xxxx"},
                                                {45, "xxxxv"}, {0, ""}};
  for (auto [n, t] : roman) EXPECT_EQ(depthCharIGet(n), t) << n;
}

TEST(Numbering, BulletShapesTakeTurnsAndDraw) {
  const BulletShape expected[] = {BulletShape::filledCircle, BulletShape::outlinedCircle,
                                  BulletShape::filledSquare, BulletShape::outlinedSquare,
                                  BulletShape::filledCircle};
  for (int depth = 1; depth <= 5; ++depth) EXPECT_EQ(bulletShape(depth), expected[depth - 1]) << depth;
  EXPECT_EQ(bulletShape(0), BulletShape::outlinedSquare);

  // A filled shape inks its centre; an outlined one leaves it empty; squares ink their corners.
  auto draw = [](BulletShape s) {
    BulletBox b(s, Qt::black);
    b.layout(BoxConstraints::loose({20, 20}));
    QImage img(7, 7, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    b.paint(p, {0, 0});
    p.end();
    return img;
  };
  for (BulletShape s : expected) {
    const QImage img = draw(s);
    const bool filled = s == BulletShape::filledCircle || s == BulletShape::filledSquare;
    const bool square = s == BulletShape::filledSquare || s == BulletShape::outlinedSquare;
    EXPECT_EQ(qAlpha(img.pixel(3, 3)) > 128, filled) << int(s);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)) > 128, square) << int(s);
  }
}

TEST(Numbering, CheckTimeTextAgainstToday) {
  qputenv("TZ", "UTC");
  tzset();
  const QDateTime now(QDate(2026, 6, 15), QTime(14, 0), Qt::UTC);
  CoClock::setManual(now.toMSecsSinceEpoch());
  struct Row {
    QDateTime at;
    const char *text;
  };
  const Row rows[] = {
      {QDateTime(QDate(2026, 6, 15), QTime(9, 5), Qt::UTC), "Today 09:05"},
      {QDateTime(QDate(2026, 6, 15), QTime(23, 59), Qt::UTC), "Today 23:59"},
      {QDateTime(QDate(2026, 6, 14), QTime(23, 59), Qt::UTC), "06-14 23:59"},
      {QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC), "01-01 00:00"},
      {QDateTime(QDate(2025, 12, 31), QTime(23, 59), Qt::UTC), "2025-12-31"},
      {QDateTime(QDate(2027, 6, 15), QTime(9, 0), Qt::UTC), "2027-06-15"},
  };
  for (const Row &r : rows) EXPECT_EQ(ts2str(r.at), r.text) << r.text;
  CoClock::setReal();
}
