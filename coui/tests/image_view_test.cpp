// The picture dialog: which presses on the picture close it, its buttons, and the size the
// picture asks for.
#include "coui/image_view.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QApplication>
#include <QTest>

#include "coui/cu_dialog.h"

namespace {

class ImageViewTest : public ::testing::Test {
 public:
  void SetUp() override {
    window_.resize(900, 700);
    window_.show();
  }
  void TearDown() override {
    while (CuDialog *d = cuTopDialog(&window_)) d->closeWith();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  static QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
  }
  /// Opens the dialog with a 40 by 30 picture; `downloads` counts the presses of "Download".
  QCoro::Task<> open() {
    QCoro::Task<> task =
        imageViewDialog(&window_, QStringLiteral("photo.png"), picture(40, 30), [this] { ++downloads; });
    settle();
    return task;
  }
  ImageView *view() {
    CuDialog *d = cuTopDialog(&window_);
    return d ? d->findChild<ImageView *>(QStringLiteral("imageView")) : nullptr;
  }

  QWidget window_;
  int downloads = 0;
};

// Only a left click that ends on the picture closes it; a secondary click and a press not yet
// released are taken and leave the dialog open.
TEST_F(ImageViewTest, OnlyATapOnThePictureClosesTheDialog) {
  struct Case {
    const char *name;
    std::function<void(ImageView *)> act;
    bool closes;
  };
  const Case cases[] = {
      {"right click", [](ImageView *v) { QTest::mouseClick(v, Qt::RightButton); }, false},
      {"middle click", [](ImageView *v) { QTest::mouseClick(v, Qt::MiddleButton); }, false},
      {"start of a tap", [](ImageView *v) { QTest::mousePress(v, Qt::LeftButton); }, false},
      {"left press ending off the picture",
       [](ImageView *v) {
         QTest::mousePress(v, Qt::LeftButton);
         QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(v->width() + 5, v->height() + 5));
       },
       false},
      {"left click", [](ImageView *v) { QTest::mouseClick(v, Qt::LeftButton); }, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QCoro::Task<> shown = open();
    ImageView *v = view();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->image().size(), QSize(40, 30));
    c.act(v);
    settle();
    EXPECT_EQ(shown.isReady(), c.closes);
    EXPECT_EQ(cuTopDialog(&window_) == nullptr, c.closes);
    while (CuDialog *d = cuTopDialog(&window_)) d->closeWith();
    settle();
    EXPECT_TRUE(shown.isReady());
  }
}

TEST_F(ImageViewTest, DownloadKeepsTheDialogOpenAndCloseEndsIt) {
  QCoro::Task<> shown = open();
  CuDialog *dialog = cuTopDialog(&window_);
  ASSERT_TRUE(dialog);
  QStringList keys;
  for (QWidget *a : dialog->actions()) keys << a->objectName();
  EXPECT_EQ(keys, (QStringList{"btnDownload", "btnClose"}));
  auto *download = dialog->findChild<CuTextButton *>(QStringLiteral("btnDownload"));
  auto *close = dialog->findChild<CuTextButton *>(QStringLiteral("btnClose"));
  ASSERT_TRUE(download && close);
  EXPECT_EQ(download->text(), "Download");
  EXPECT_EQ(close->text(), "Close");
  download->press();
  settle();
  EXPECT_EQ(downloads, 1);
  EXPECT_FALSE(shown.isReady());
  EXPECT_EQ(cuTopDialog(&window_), dialog);
  close->press();
  settle();
  EXPECT_TRUE(shown.isReady());
  EXPECT_EQ(cuTopDialog(&window_), nullptr);
}

// A picture asks for its own size up to 800 by 600, larger ones for less with their proportions.
TEST(ImageViewSize, APictureAsksForItsSizeWithinTheLargestArea) {
  struct Case {
    QSize picture, hint;
  };
  const Case cases[] = {
      {{3, 2}, {3, 2}}, {{800, 600}, {800, 600}}, {{1600, 600}, {800, 300}}, {{300, 1200}, {150, 600}}};
  for (const Case &c : cases) {
    QImage image(c.picture, QImage::Format_RGB32);
    EXPECT_EQ(ImageView(image).sizeHint(), c.hint) << c.picture.width() << "x" << c.picture.height();
  }
  QImage sharp(600, 400, QImage::Format_RGB32);
  sharp.setDevicePixelRatio(2);
  EXPECT_EQ(ImageView(sharp).sizeHint(), QSize(300, 200));  // logical pixels
}

}  // namespace
