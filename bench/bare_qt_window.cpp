// A bare Qt widget process: the yardstick for the host's start. Prints "first frame" when its
// window first paints, then runs until it is ended.
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {
class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(rect(), palette().window());
    if (!framed_) {
      framed_ = true;
      std::fputs("first frame\n", stdout);
      std::fflush(stdout);
    }
  }

 private:
  bool framed_ = false;
};
}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  Window w;
  w.setGeometry(300, 300, 1200, 800);
  w.show();
  return QApplication::exec();
}
