#pragma once
// PomodoroWidget: the to-do tab's pomodoro column, a fixed display (its buttons do nothing yet).
#include <QWidget>

class PomodoroWidget : public QWidget {
  Q_OBJECT
 public:
  explicit PomodoroWidget(QWidget *parent = nullptr);
};
