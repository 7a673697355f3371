#include "app/settings/setting_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

#include "cobase/ml.h"
#include "coui/con_list_tile.h"
#include "coui/cu.h"
#include "coui/cu_dialog.h"

QCoro::Task<QVariant> settingDialog(QWidget *context, QString title,
                                    std::function<QWidget *(QList<QWidget *> &buttons)> build,
                                    Qt::Alignment buttonsAlign) {
  QList<QWidget *> buttons;
  QWidget *body = nullptr;
  std::optional<std::runtime_error> failed;
  try {
    body = build(buttons);
  } catch (const std::exception &e) {
    failed.emplace(e.what());
  }
  if (failed) {
    const QString message = QStringLiteral("Exception");
    co_await cuException(context, title, message, *failed);
    co_return QVariant();
  }
  auto *frame = new QWidget;
  auto *column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body);
  auto *divider = new QFrame(frame);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto *row = new QHBoxLayout;
  if (buttonsAlign & (Qt::AlignHCenter | Qt::AlignRight)) row->addStretch(1);
  for (QWidget *b : buttons) row->addWidget(b);
  if (buttonsAlign & Qt::AlignHCenter) row->addStretch(1);
  column->addLayout(row);
  CuDialogOptions options;
  options.insetPadding = QMargins(40, 24, 40, 12);
  const QList<QWidget *> none;
  const QVariant closed = co_await cuDialog(context, title, frame, none, options);
  co_return closed;
}

ConCheckTile *settingCheckTile(const QString &name, const QString &text, std::function<void(bool)> onChanged,
                               bool fullWidth, QWidget *parent) {
  auto *tile = new ConCheckTile(
      ConCheckTile::Props{
          .children = {new QLabel(text)}, .onChanged = std::move(onChanged), .fullWidth = fullWidth},
      parent);
  tile->setObjectName(name);
  return tile;
}

CuTextButton *settingCloseButton(QWidget *inside) {
  return new CuTextButton(QStringLiteral("btnClose"), ml("Close"), [inside] {
    if (CuDialog *d = CuDialog::of(inside)) d->closeWith(true);
  });
}
