#include "app/todo/pomodoro_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "vxstore/setting_theme.h"

namespace {

QHBoxLayout *row(QWidget *parent, const QString &text, const QString &blue = {}) {
  auto *layout = new QHBoxLayout;
  layout->addWidget(new QLabel(text, parent));
  if (!blue.isEmpty()) {
    auto *value = new QLabel(blue, parent);
    // The theme's blue: a pure blue was all but lost on the dark theme.
    QPalette palette = value->palette();
    palette.setColor(QPalette::WindowText, AppTheme::g().markColor());
    value->setPalette(palette);
    layout->addWidget(value);
  }
  layout->addStretch(1);
  return layout;
}

QPushButton *outlined(QWidget *parent, const QString &text) {
  auto *button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setStyleSheet(QStringLiteral("border: 1px solid gray; padding: 2px 8px"));
  return button;
}

}  // namespace

PomodoroWidget::PomodoroWidget(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pomodoro"));
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(row(this, QStringLiteral("Current: "), QStringLiteral("Work")));
  QHBoxLayout *remain = row(this, QStringLiteral("Remain: "), QStringLiteral("45m"));
  remain->addWidget(outlined(this, QStringLiteral("Stop")));
  layout->addLayout(remain);
  auto *divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  layout->addWidget(divider);
  for (const char *text : {"Work 40m", "Rest 10m"}) {
    QHBoxLayout *entry = row(this, QLatin1String(text));
    entry->addWidget(outlined(this, QStringLiteral("Del")));
    layout->addLayout(entry);
  }
  layout->addStretch(1);
}
