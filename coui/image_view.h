#pragma once
// ImageView: one picture shown inside a dialog, which a left click (a tap) on the picture
// closes; and the one dialog that shows a picture with its "Download" and "Close" buttons.
#include <qcoro/qcorotask.h>
#include <QImage>
#include <QWidget>
#include <functional>

class ImageView : public QWidget {
  Q_OBJECT
 public:
  /// The largest area the picture asks for, in logical pixels; a larger picture is shown smaller.
  static constexpr int kMaxWidth = 800, kMaxHeight = 600;

  explicit ImageView(QImage image, QWidget *parent = nullptr);
  const QImage &image() const { return image_; }
  /// The picture's logical size, shrunk to fit kMaxWidth by kMaxHeight with its proportions kept.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {1, 1}; }

 protected:
  void paintEvent(QPaintEvent *e) override;
  // The view takes every press, secondary clicks included; only a left click that ends on the
  // picture closes the dialog.
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;

 private:
  QImage image_;
  bool tapStarted_ = false;
};

/// Shows the dialog titled `title` with `image` in an ImageView (object name "imageView") and
/// the buttons "Download" ("btnDownload": runs `download`, the dialog stays open) and "Close"
/// ("btnClose"). Completes when the dialog is closed, by a button, a tap on the picture, Escape
/// or a press outside it.
QCoro::Task<> imageViewDialog(QWidget *context, QString title, QImage image, std::function<void()> download);
