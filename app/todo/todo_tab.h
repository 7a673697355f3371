#pragma once
// TodoTab: the body of the main screen's to-do tab: the pomodoro column, 200 wide, a divider and
// the list of stored alarms.
#include <QWidget>

class AlarmList;
class PomodoroWidget;

class TodoTab : public QWidget {
  Q_OBJECT
 public:
  explicit TodoTab(QWidget *parent = nullptr);

  PomodoroWidget *pomodoro() const { return pomodoro_; }
  AlarmList *alarms() const { return alarms_; }

 private:
  PomodoroWidget *pomodoro_;
  AlarmList *alarms_;
};
