#pragma once
// OutsidePress: calls back when a mouse button or a pen goes down anywhere in the application
// outside one widget (a press on another window, a panel or a label that takes no focus
// included). It lives on that widget.
#include <QObject>
#include <functional>

class QWidget;

class OutsidePress : public QObject {
 public:
  OutsidePress(QWidget *inside, std::function<void()> pressed);
  ~OutsidePress() override;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QWidget *inside_;
  std::function<void()> pressed_;
};
