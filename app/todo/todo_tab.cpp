#include "app/todo/todo_tab.h"

#include <QFrame>
#include <QHBoxLayout>

#include "app/todo/alarm_list.h"
#include "app/todo/pomodoro_widget.h"

TodoTab::TodoTab(QWidget *parent)
    : QWidget(parent), pomodoro_(new PomodoroWidget(this)), alarms_(new AlarmList(this)) {
  setObjectName(QStringLiteral("todoTab"));
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pomodoro_->setFixedWidth(200);
  auto *divider = new QFrame(this);
  divider->setFrameShape(QFrame::VLine);
  layout->addWidget(pomodoro_);
  layout->addWidget(divider);
  layout->addWidget(alarms_, 1);
}
