#pragma once
// PopupWindow: a small top-level window that shows one picture (the "winNew" and cover pop-ups).
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

class PopupWindow : public QWidget {
  Q_OBJECT
 public:
  PopupWindow(QString name, QImage picture);
  ~PopupWindow() override;
  const QString &name() const { return name_; }
  void setPicture(QImage picture);
  const QImage &picture() const { return picture_; }

  /// A left-button press inside; the end of moving or sizing it.
  std::function<void()> onMouse;
  std::function<void()> onSizeMove;

 protected:
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void moveEvent(QMoveEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  void sizeMoved();

  QString name_;
  QImage picture_;
  int settle_ = 0;  // timer of the end of a move or a resize
  void timerEvent(QTimerEvent *e) override;
};
