#include "coui/image_view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "cobase/ml.h"
#include "coui/cu_dialog.h"

ImageView::ImageView(QImage image, QWidget *parent) : QWidget(parent), image_(std::move(image)) {
  setObjectName(QStringLiteral("imageView"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ImageView::sizeHint() const {
  if (image_.isNull()) return {1, 1};
  QSizeF logical = image_.deviceIndependentSize();
  if (logical.width() > kMaxWidth || logical.height() > kMaxHeight)
    logical = logical.scaled(kMaxWidth, kMaxHeight, Qt::KeepAspectRatio);
  return logical.toSize().expandedTo({1, 1});
}

void ImageView::paintEvent(QPaintEvent *) {
  if (image_.isNull()) return;
  // Fitted into the view and centred, never drawn larger than its own size.
  QSizeF size = image_.deviceIndependentSize();
  if (size.width() > width() || size.height() > height())
    size = size.scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
  const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
}

void ImageView::mousePressEvent(QMouseEvent *e) {
  tapStarted_ = e->button() == Qt::LeftButton;
  e->accept();
}

void ImageView::mouseReleaseEvent(QMouseEvent *e) {
  e->accept();
  const bool tap = tapStarted_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  tapStarted_ = false;
  if (!tap) return;
  if (CuDialog *dialog = CuDialog::of(this)) dialog->closeWith();
}

void ImageView::mouseDoubleClickEvent(QMouseEvent *e) {
  e->accept();
}

void ImageView::contextMenuEvent(QContextMenuEvent *e) {
  e->accept();
}

QCoro::Task<> imageViewDialog(QWidget *context, QString title, QImage image, std::function<void()> download) {
  auto *view = new ImageView(std::move(image));
  auto *downloadButton = new CuTextButton(QStringLiteral("btnDownload"), ml("Download"), std::move(download));
  auto *close = new CuTextButton(QStringLiteral("btnClose"), ml("Close"));
  close->setOnPressed([close] {
    if (CuDialog *dialog = CuDialog::of(close)) dialog->closeWith();
  });
  const CuView titleView = title;
  const CuView content = view;
  const QList<QWidget *> actions{downloadButton, close};
  const QVariant closed = co_await cuDialog(context, titleView, content, actions);
  (void)closed;
}
