#include "app/popup/popup_color_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include "app/guarded.h"
#include "cobase/ml.h"
#include "coui/con_list_tile.h"
#include "coui/cu_dialog.h"
#include "vxedit/editor/color_picker.h"

PopupColorDlg::PopupColorDlg(PopupColorCfg &cfg, QWidget *parent)
    : QWidget(parent), cfg_(cfg), swatch_(new QToolButton(this)) {
  setObjectName(QStringLiteral("popupColorDlg"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(ml("Color: "), this));
  swatch_->setObjectName(QStringLiteral("popupColorSwatch"));
  swatch_->setFixedSize(22, 22);
  connect(swatch_, &QToolButton::clicked, this, [this] { appSpawn(pickColor()); });
  row->addWidget(swatch_);
  noColor_ = new ConCheckTile(ConCheckTile::Props{.children = {new QLabel(ml("No set color"))},
                                                  .value = cfg_.noColor,
                                                  .onChanged = [this](bool) { toggleNoColor(); },
                                                  .fullWidth = false},
                              this);
  noColor_->setObjectName(QStringLiteral("popupNoColor"));
  row->addWidget(noColor_);
  row->addStretch(1);
  refresh();
}

void PopupColorDlg::refresh() {
  swatch_->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:4px;background:%1;}")
                             .arg(cfg_.color.name(QColor::HexArgb)));
  noColor_->setValue(cfg_.noColor);
}

QCoro::Task<> PopupColorDlg::pickColor() {
  QPointer<PopupColorDlg> self(this);
  const QColor start = cfg_.color;
  const std::optional<QColor> chosen = co_await colorPickerDialog(this, start);
  // The dialog, and the record it edits, may have gone while the picker was open.
  if (!self || !chosen) co_return;
  cfg_.color = *chosen;
  cfg_.noColor = false;
  refresh();
  changed();
}

void PopupColorDlg::toggleNoColor() {
  cfg_.noColor = !cfg_.noColor;
  refresh();
  changed();
}

QCoro::Task<> doPopupColor(QWidget *context, PopupColorCfg &cfg) {
  auto *body = new PopupColorDlg(cfg);
  auto *close = new CuTextButton(QStringLiteral("btnClose"), ml("Close"), [body] {
    if (CuDialog *d = CuDialog::of(body)) d->closeWith(true);
  });
  const QString title = QStringLiteral("Popup color setting");
  const QList<QWidget *> actions{close};
  const QVariant closedBy = co_await cuDialog(context, title, body, actions);
  Q_UNUSED(closedBy);
}
