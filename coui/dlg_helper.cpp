#include "coui/dlg_helper.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

QWidget *scaffoldWrap(QWidget *body, const QString &title) {
  auto *frame = new QWidget;
  frame->setObjectName(QStringLiteral("scaffoldWrap"));
  auto *column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *bar = new QLabel(title);
  bar->setObjectName(QStringLiteral("scaffoldTitle"));
  bar->setFixedHeight(56);
  bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  bar->setStyleSheet(
      QStringLiteral("QLabel { background: #3C3C3C; color: white; font-size: 20px; font-weight: 500;"
                     " padding: 0 16px; }"));
  column->addWidget(bar);
  column->addWidget(body, 1);
  return frame;
}
