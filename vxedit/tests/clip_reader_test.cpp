// The clipboard reader of a paste, over the offscreen platform's clipboard: what it answers for
// what the clipboard offers, one read per value while the clipboard stays, the current content
// after the clipboard changed, and the controller holding one reader until it drops it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "vxedit/controller/controller.h"
#include "vxedit/input/clip_reader.h"
#include "vxedit/tests/view_fixture.h"

namespace {

/// Puts `formats` on the clipboard, each format's value being its own name.
void offer(const QStringList &formats) {
  auto *data = new QMimeData;
  for (const QString &f : formats) data->setData(f, f.toUtf8());
  QGuiApplication::clipboard()->setMimeData(data);
}

TEST(ClipReader, AnswersWhatTheClipboardOffers) {
  struct Case {
    QStringList offered;
    std::optional<QString> html;
    std::optional<QString> image;
  };
  const Case cases[] = {
      {{"text/plain", "text/html"}, "text/html", {}},
      {{"text/plain"}, {}, {}},
      {{}, {}, {}},
      {{"image/bmp", "image/png"}, {}, "image/png"},  // the preferred format, not the first offered
      {{"image/webp", "image/jpeg"}, {}, "image/jpeg"},
      {{"image/webp"}, {}, "image/webp"},
      {{"image/gif", "image/tiff"}, {}, {}},  // images of other formats are not pasted
      {{"text/html", "image/bmp"}, "text/html", "image/bmp"},
  };
  for (const Case &c : cases) {
    offer(c.offered);
    VxeClipReader reader;
    EXPECT_EQ(reader.html(), c.html) << c.offered.join(",").toStdString();
    EXPECT_EQ(reader.imageFormat(), c.image) << c.offered.join(",").toStdString();
    if (c.image) {
      EXPECT_EQ(reader.read(*c.image), c.image->toUtf8());
    }
    EXPECT_EQ(reader.read("image/gif"),
              c.offered.contains("image/gif") ? QByteArray("image/gif") : QByteArray());
  }
}

TEST(ClipReader, ReadsEachValueOnceUntilTheClipboardChanges) {
  QClipboard *clipboard = QGuiApplication::clipboard();
  auto *data = new QMimeData;
  data->setHtml("<b>first</b>");
  data->setData("image/png", "png1");
  clipboard->setMimeData(data);
  VxeClipReader reader;
  ASSERT_EQ(reader.html(), "<b>first</b>");
  ASSERT_EQ(reader.read("image/png"), "png1");

  // The HTML check and the image check of one paste see one content, even when the clipboard's
  // owner rewrites its data under them without announcing a change.
  const_cast<QMimeData *>(clipboard->mimeData())->setHtml("<b>rewritten</b>");
  const_cast<QMimeData *>(clipboard->mimeData())->setData("image/png", "png2");
  EXPECT_EQ(reader.html(), "<b>first</b>");
  EXPECT_EQ(reader.read("image/png"), "png1");

  // A new clipboard content is read afresh by the same reader: nothing of the old one is kept.
  clipboard->setText("plain");
  EXPECT_EQ(reader.html(), std::nullopt);
  EXPECT_FALSE(reader.canProvide("image/png"));
  EXPECT_EQ(reader.read("image/png"), QByteArray());
  EXPECT_EQ(reader.read("text/plain"), "plain");
  offer({"text/html", "image/png"});
  EXPECT_EQ(reader.html(), "text/html");
  EXPECT_EQ(reader.imageFormat(), "image/png");
}

TEST(ClipReader, TheControllerHoldsOneReaderUntilItDropsIt) {
  VxeDocUi doc;
  doc.initRoot(viewLinesRoot(2), false);
  VxeController controller(&doc, InterfaceMode::mouse);
  EXPECT_EQ(controller.clipReader, nullptr);
  offer({"text/html"});
  VxeClipReader &first = controller.clipReaderGet();
  EXPECT_EQ(controller.clipReader.get(), &first);
  EXPECT_EQ(&controller.clipReaderGet(), &first);  // the paste's second check reuses it
  EXPECT_EQ(first.html(), "text/html");
  controller.clipReaderDrop();
  EXPECT_EQ(controller.clipReader, nullptr);
  offer({"image/png"});
  VxeClipReader &next = controller.clipReaderGet();
  EXPECT_EQ(next.html(), std::nullopt);
  EXPECT_EQ(next.imageFormat(), "image/png");
}

}  // namespace
