#include "app/notescreen/capture_copy.h"

#include "app/notescreen/note_screen_host.h"

#include "app/notetab/tests/notetab_fixture.h"
#include "vxedit/field/text_controller.h"

namespace {

// An open note whose document is `root`; the user's own display keys are "wide" and "normal".
class CopyHost : public NoteScreenHost {
 public:
  NoteItem::Ptr note;
  Json root = Json::object();
  int displaySets = 0;
  NoteItem::Ptr item() const override { return note; }
  QWidget *editor() override { return nullptr; }
  DocWidth docWidth() const override { return DocWidth::wide; }
  DocPadding docPadding() const override { return DocPadding::normal; }
  void docDisplaySet(const DocWidth &, const DocPadding &) override { ++displaySets; }
  bool webPage() const override { return false; }
  const VxeLine *focusLine() const override { return nullptr; }
  Json documentRoot() const override { return root; }
  QCoro::Task<> save() override { co_return; }
  QCoro::Task<> reinit() override { co_return; }
  std::unique_ptr<CaptureSource> captureCopy() override { return makeNoteCaptureCopy(*this); }
  void findBarShow() override {}
};

QString linesText(int n) {
  QString text;
  for (int i = 0; i < n; ++i) text += QStringLiteral("line number %1\n").arg(i);
  return text;
}

bool allWhite(const QImage &image) {
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3)
      if (image.pixel(x, y) != qRgba(255, 255, 255, 255)) return false;
  return true;
}

using CaptureCopyTest = NoteTabTest;

TEST_F(CaptureCopyTest, NoOpenNoteGivesNoCopy) {
  CopyHost host;
  EXPECT_EQ(host.captureCopy(), nullptr);
}

// The copy is the page width's column of title and document, as tall as its content; each
// photograph is one page window at the capture ratio, white past the content.
TEST_F(CaptureCopyTest, PhotographsPageWindowsOfTheWholeDocument) {
  CopyHost host;
  host.note = add(pkg(), "Plan");
  host.root = VxeLinesController::rootFor(linesText(5));
  std::unique_ptr<CaptureSource> shortCopy = host.captureCopy();
  ASSERT_NE(shortCopy, nullptr);
  const double shortHeight = shortCopy->contentHeight();
  EXPECT_GT(shortHeight, 50);
  EXPECT_LT(shortHeight, 1000);

  host.root = VxeLinesController::rootFor(linesText(300));
  std::unique_ptr<CaptureSource> copy = host.captureCopy();
  const double height = copy->contentHeight();
  EXPECT_GT(height, 2 * CaptureGeometry::kPageHeight);
  const QImage first = runTask(copy->photograph(0));
  EXPECT_EQ(first.size(), QSize(CaptureGeometry::kPixelWidth, CaptureGeometry::kPixelHeight));
  EXPECT_FALSE(allWhite(first));
  const QImage second = runTask(copy->photograph(CaptureGeometry::kPageHeight));
  EXPECT_FALSE(allWhite(second));
  EXPECT_NE(first, second);
  const QImage past = runTask(copy->photograph(height + 10));
  EXPECT_TRUE(allWhite(past));
  // The user's editor is not touched by the copy.
  EXPECT_EQ(host.displaySets, 0);

  // The PDF of the copy has one page per page of content, give or take the cuts at blank rows.
  const QByteArray pdf = runTask(captureToPdf(*copy, [] {}));
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  const int pages = int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "));
  EXPECT_GE(pages, int(height / CaptureGeometry::kPageHeight));
}

}  // namespace
