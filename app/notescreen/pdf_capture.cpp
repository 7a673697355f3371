#include "app/notescreen/pdf_capture.h"

#include <qcoro/qcorotimer.h>
#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "app/notescreen/page_cutter.h"

struct PdfPages::Impl {
  QByteArray bytes;
  QBuffer buffer{&bytes};
  std::unique_ptr<QPdfWriter> writer;
  std::unique_ptr<QPainter> painter;
};

PdfPages::PdfPages() : impl_(std::make_unique<Impl>()) {
  impl_->buffer.open(QIODevice::WriteOnly);
  impl_->writer = std::make_unique<QPdfWriter>(&impl_->buffer);
  const QPageSize a4(QSizeF(kWidth, kHeight), QPageSize::Point, QStringLiteral("A4"), QPageSize::ExactMatch);
  const QMarginsF margins(kMargin, kMargin, kMargin, kMargin);
  impl_->writer->setPageLayout(QPageLayout(a4, QPageLayout::Portrait, margins, QPageLayout::Point));
  impl_->writer->setResolution(300);
}

PdfPages::~PdfPages() = default;

void PdfPages::add(const QImage &page) {
  Q_ASSERT(impl_->writer);
  if (!impl_->painter) {
    impl_->painter = std::make_unique<QPainter>(impl_->writer.get());
  } else {
    impl_->writer->newPage();
  }
  // The painter's origin is the top left corner inside the margins, in device units.
  const QRectF points = imageRect(page.size()).translated(-kMargin, -kMargin);
  const double unit = impl_->writer->resolution() / 72.0;
  const QRectF target(points.topLeft() * unit, points.size() * unit);
  impl_->painter->drawImage(target, page);
  ++count_;
}

QRectF PdfPages::imageRect(QSizeF size) {
  return fitCentred(size, QRectF(kMargin, kMargin, kWidth - 2 * kMargin, kHeight - 2 * kMargin));
}

QRectF fitCentred(QSizeF size, const QRectF &area) {
  size.scale(area.size(), Qt::KeepAspectRatio);
  return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

QByteArray PdfPages::finish() {
  if (!impl_->painter) impl_->painter = std::make_unique<QPainter>(impl_->writer.get());
  impl_->painter->end();
  impl_->painter.reset();
  impl_->writer.reset();
  impl_->buffer.close();
  return impl_->bytes;
}

QCoro::Task<> capturePages(CaptureSource &source, std::function<void()> restore,
                           std::function<void(const QImage &)> page) {
  PageCutter cutter(CaptureGeometry::kPixelWidth, CaptureGeometry::kPixelHeight, std::move(page));
  double height = -1;
  try {
    for (int k = 0;; ++k) {
      // Each photograph is taken after the frame that laid out the scrolled copy.
      const std::chrono::milliseconds frame(0);
      co_await QCoro::sleepFor(frame);
      if (height < 0) height = source.contentHeight();
      const double offset = double(k) * CaptureGeometry::kPageHeight;
      QImage photo = co_await source.photograph(offset);
      cutter.add(photo);
      if (double(k + 1) * CaptureGeometry::kPageHeight >= height) break;
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  cutter.finish(int(height * CaptureGeometry::kRatio));
}

QCoro::Task<QByteArray> captureToPdf(CaptureSource &source, std::function<void()> restore) {
  PdfPages pdf;
  co_await capturePages(source, std::move(restore), [&pdf](const QImage &page) { pdf.add(page); });
  co_return pdf.finish();
}
