#include "app/notescreen/page_cutter.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QPainter>
#include <QRandomGenerator>

#include "app/notescreen/pdf_capture.h"
#include "testing/run_task.h"

namespace {

// A white strip `rows` tall and `width` wide.
QImage white(int width, int rows) {
  QImage img(width, rows, QImage::Format_RGBA8888);
  img.fill(Qt::white);
  return img;
}

// A line of "text": rows [top, top + height) with alternating dark pixels (no vertical runs).
void textLine(QImage &img, int top, int height) {
  for (int y = top; y < top + height && y < img.height(); ++y)
    for (int x = (y % 2); x < img.width(); x += 2) img.setPixelColor(x, y, Qt::black);
}

struct Cut {
  std::vector<QImage> pages;
  PageCutter cutter;
  Cut(int width, int pageRows) : cutter(width, pageRows, [this](const QImage &p) { pages.push_back(p); }) {}
};

// The first row of `page` that is not white, from `from` on; -1 when none.
int firstInk(const QImage &page, int from = 0) {
  for (int y = from; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixelColor(x, y) != QColor(Qt::white)) return y;
  return -1;
}

TEST(CheckWhiteLine, WhiteRowsQualifyRunsOfTwentyQualifyTextAndHighRowsDoNot) {
  QImage img = white(8, 60);
  EXPECT_TRUE(checkWhiteLine(img, 5));
  // A coloured block over rows 10..49: rows 29.. have 19 equal rows above.
  for (int y = 10; y < 50; ++y)
    for (int x = 0; x < 4; ++x) img.setPixelColor(x, y, QColor(200, 30, 30));
  EXPECT_FALSE(checkWhiteLine(img, 20));
  EXPECT_FALSE(checkWhiteLine(img, 28));
  EXPECT_TRUE(checkWhiteLine(img, 29));
  textLine(img, 40, 3);
  EXPECT_FALSE(checkWhiteLine(img, 41));
  // A row below 20 with any ink never qualifies: row 0 would be among the compared rows.
  QImage top = white(4, 30);
  for (int y = 0; y < 30; ++y) top.setPixelColor(0, y, Qt::blue);
  EXPECT_FALSE(checkWhiteLine(top, 19));
  EXPECT_TRUE(checkWhiteLine(top, 20));
}

TEST(PageCutter, ALineCrossingThePageEndMovesWholeToTheNextPage) {
  Cut c(10, 100);
  QImage img = white(10, 250);
  textLine(img, 95, 10);  // crosses the tentative end at 100
  c.cutter.add(img);
  c.cutter.finish(250);
  ASSERT_EQ(c.pages.size(), 3u);
  EXPECT_EQ(firstInk(c.pages[0]), -1);  // cut at the blank row 94: the rest of page 1 is white
  EXPECT_EQ(firstInk(c.pages[1]), 1);   // the whole line opens page 2, under that blank row
  EXPECT_EQ(firstInk(c.pages[1], 11), -1);
}

TEST(PageCutter, AColouredBlockAcrossTheCutDoesNotPreventIt) {
  Cut c(10, 100);
  QImage img = white(10, 150);
  for (int y = 50; y < 140; ++y)
    for (int x = 0; x < 10; ++x) img.setPixelColor(x, y, QColor(10, 120, 10));
  c.cutter.add(img);
  c.cutter.finish(150);
  ASSERT_EQ(c.pages.size(), 2u);
  EXPECT_EQ(c.pages[0].pixelColor(0, 99), QColor(10, 120, 10));  // cut right at the page end
}

TEST(PageCutter, AFullPagePictureStillAdvances) {
  // Noise everywhere: no row qualifies, so each page is cut at its end (the cut used to fall
  // back to the page's first row and loop for ever).
  Cut c(16, 100);
  QImage img(16, 300, QImage::Format_RGBA8888);
  QRandomGenerator rng(7);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 16; ++x) img.setPixel(x, y, 0xff000000u | rng.generate());
  c.cutter.add(img);
  c.cutter.finish(300);
  ASSERT_EQ(c.pages.size(), 3u);
  EXPECT_EQ(c.pages[1].pixel(3, 0), img.pixel(3, 100));
  EXPECT_EQ(c.pages[2].pixel(3, 99), img.pixel(3, 299));
}

TEST(PageCutter, PhotographsArrivingInPiecesCutLikeOneImage) {
  QImage img = white(10, 500);
  for (int top : {30, 95, 180, 260, 330, 399, 470}) textLine(img, top, 8);
  Cut whole(10, 100), pieces(10, 100);
  whole.cutter.add(img);
  whole.cutter.finish(480);
  for (int y = 0; y < 500; y += 37) pieces.cutter.add(img.copy(0, y, 10, std::min(37, 500 - y)));
  pieces.cutter.finish(480);
  ASSERT_EQ(whole.pages.size(), pieces.pages.size());
  for (size_t i = 0; i < whole.pages.size(); ++i) EXPECT_EQ(whole.pages[i], pieces.pages[i]) << i;
}

// A note copy of a given height whose photographs are white with a mark; counts photographs.
class FakeSource : public CaptureSource {
 public:
  explicit FakeSource(double h) : height(h) {}
  double height;
  std::vector<double> offsets;
  bool fail = false;
  double contentHeight() override { return height; }
  QCoro::Task<QImage> photograph(double offset) override {
    offsets.push_back(offset);
    if (fail) throw std::runtime_error("render failed");
    QImage img(CaptureGeometry::kPixelWidth, CaptureGeometry::kPixelHeight, QImage::Format_RGBA8888);
    img.fill(Qt::white);
    co_return img;
  }
};

int pdfPageCount(const QByteArray &pdf) {
  return pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/") +
         pdf.count("/Type /Page>");
}

TEST(PdfCapture, OnePhotographPerThousandPixelsAndOnePagePerCut) {
  struct Case {
    double height;
    size_t photos;
    int pages;
  };
  const Case cases[] = {{999, 1, 1}, {1000, 1, 1}, {2000, 2, 2}, {2001, 3, 3}};
  for (const Case &k : cases) {
    FakeSource source(k.height);
    int restores = 0;
    const QByteArray pdf = runTask(captureToPdf(source, [&] { ++restores; }));
    EXPECT_EQ(source.offsets.size(), k.photos) << k.height;
    EXPECT_EQ(source.offsets.back(), double(k.photos - 1) * 1000) << k.height;
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdfPageCount(pdf), k.pages) << k.height;
  }
}

TEST(PdfCapture, AFailedPhotographRestoresAndPassesTheErrorOn) {
  FakeSource source(1500);
  source.fail = true;
  int restores = 0;
  EXPECT_EQ(errorOf(captureToPdf(source, [&] { ++restores; })), "render failed");
  EXPECT_EQ(restores, 1);
}

TEST(PdfPages, A4WithEightMillimetreMarginsAndTheImageCentred) {
  PdfPages pdf;
  QImage page(2100, 3000, QImage::Format_RGBA8888);
  page.fill(Qt::red);
  pdf.add(page);
  pdf.add(page);
  const QByteArray bytes = pdf.finish();
  EXPECT_EQ(pdfPageCount(bytes), 2);
  EXPECT_TRUE(bytes.contains("/MediaBox [0 0 595") || bytes.contains("/MediaBox [0 0 596"))
      << bytes.left(2000).constData();
  EXPECT_EQ(pdf.count(), 2);
  // A page image (7:10) fills the printable width and is centred in the height.
  const QRectF r = PdfPages::imageRect(QSizeF(2100, 3000));
  EXPECT_NEAR(r.left(), 22.6772, 1e-3);
  EXPECT_NEAR(r.width(), 595.2756 - 2 * 22.6772, 1e-3);
  EXPECT_NEAR(r.top() + r.height() / 2, 841.8898 / 2, 1e-3);
  EXPECT_GE(r.top(), 22.6772 - 1e-3);
}

}  // namespace
