#pragma once
// The PDF export of an open note: photographs an off-screen copy of the note page by page,
// cuts the photographs into pages (PageCutter) and writes them as an A4 PDF with 8 mm margins.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

/// The off-screen copy of a note that the capture photographs.
class CaptureSource {
 public:
  virtual ~CaptureSource() = default;
  /// The copy's content height in logical pixels (read once, after the first frame).
  virtual double contentHeight() = 0;
  /// One photograph of the page-sized window at `offset` logical pixels from the top, at the
  /// capture pixel ratio over opaque white.
  virtual QCoro::Task<QImage> photograph(double offset) = 0;
};

struct CaptureGeometry {
  static constexpr int kPageWidth = 700;    // logical pixels
  static constexpr int kPageHeight = 1000;  // logical pixels, also the scroll step
  static constexpr int kRatio = 3;
  static constexpr int kPixelWidth = kPageWidth * kRatio;
  static constexpr int kPixelHeight = kPageHeight * kRatio;
};

/// Writes page images as a PDF: A4 (595.2756 by 841.8898 points), 22.6772 points (8 mm) of
/// margin on every side, each image centred and scaled to fit inside the margins.
class PdfPages {
 public:
  PdfPages();
  ~PdfPages();
  void add(const QImage &page);
  /// Where an image of `size` lands on the page, in points from the page's top left corner.
  static QRectF imageRect(QSizeF size);
  static constexpr double kWidth = 595.2756, kHeight = 841.8898, kMargin = 22.6772;
  /// The document's bytes; no page may be added afterwards.
  QByteArray finish();
  int count() const { return count_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int count_ = 0;
};

/// `size` scaled to fit inside `area`, keeping its aspect ratio, and centred there.
QRectF fitCentred(QSizeF size, const QRectF &area);

/// Photographs `source` (one photograph per 1000 logical pixels of content), hands each cut page
/// to `page` as soon as it is cut, and calls `restore` once the photographs are taken or when
/// taking them fails (the error is then passed on).
QCoro::Task<> capturePages(CaptureSource &source, std::function<void()> restore,
                           std::function<void(const QImage &)> page);
/// The cut pages of `source` as a PDF document, written page by page.
QCoro::Task<QByteArray> captureToPdf(CaptureSource &source, std::function<void()> restore);
