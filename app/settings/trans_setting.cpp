#include "app/settings/trans_setting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/settings/setting_dialog.h"
#include "cobase/ml.h"
#include "coui/con_list_tile.h"
#include "coui/cu_dialog.h"
#include "vxstore/setting.h"

namespace {

QLineEdit *field(const QString &name, const QString &label, int width, QWidget *parent) {
  auto *f = new QLineEdit(parent);
  f->setObjectName(name);
  f->setPlaceholderText(label);
  f->setFixedWidth(width);
  return f;
}

}  // namespace

TransSetting::TransSetting(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("transSetting"));
  Setting &s = *Setting::g();
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  usePapago_ = settingCheckTile(
      QStringLiteral("usePapago"), ml("Using Papago"), [this](bool) { setEngine(QStringLiteral("papago")); },
      true, this);
  column->addWidget(usePapago_);
  auto *papago = new QHBoxLayout;
  papagoId_ = field(QStringLiteral("papagoId"), QStringLiteral("Papago ID"), 250, this);
  papagoSecret_ = field(QStringLiteral("papagoSecret"), QStringLiteral("Papago Secret"), 130, this);
  papagoSecret_->setEchoMode(QLineEdit::Password);
  papago->addWidget(papagoId_);
  papago->addWidget(papagoSecret_);
  papago->addStretch(1);
  column->addLayout(papago);
  column->addSpacing(20);
  useGoogle_ = settingCheckTile(
      QStringLiteral("useGoogle"), ml("Using Google translator"),
      [this](bool) { setEngine(QStringLiteral("google")); }, true, this);
  column->addWidget(useGoogle_);
  googleKey_ = field(QStringLiteral("googleKey"), QStringLiteral("Google Key"), 400, this);
  googleKey_->setEchoMode(QLineEdit::Password);
  column->addWidget(googleKey_);

  papagoId_->setText(s.transPapagoId);
  papagoSecret_->setText(s.transPapagoSecret.isEmpty() ? QString() : kMask);
  googleKey_->setText(s.transGoogleKey.isEmpty() ? QString() : kMask);
  setEngine(s.transEngine);
}

void TransSetting::setEngine(const QString &engine) {
  engine_ = engine == u"google" ? engine : QStringLiteral("papago");
  usePapago_->setValue(engine_ == u"papago");
  useGoogle_->setValue(engine_ == u"google");
}

QCoro::Task<> TransSetting::doUpdate() {
  Setting &s = *Setting::g();
  // The fields are read before the first write: the dialog may close while the writes wait.
  const QString engine = engine_;
  const QString id = papagoId_->text();
  const QString secret = papagoSecret_->text();
  const QString key = googleKey_->text();
  co_await s.dbUpdateTransEngine(engine);
  co_await s.dbUpdateTransPapagoId(id);
  if (secret != kMask) co_await s.dbUpdateTransPapagoSecret(secret);
  if (key != kMask) co_await s.dbUpdateTransGoogleKey(key);
}

QCoro::Task<> popupTransSetting(QWidget *context) {
  auto build = [](QList<QWidget *> &buttons) -> QWidget * {
    auto *body = new TransSetting;
    QPointer<TransSetting> alive(body);
    buttons.append(new CuTextButton(QStringLiteral("btnUpdate"), ml("Update"), [alive] {
      if (!alive) return;
      appSpawn(alive->doUpdate());
      if (CuDialog *d = CuDialog::of(alive)) d->closeWith(true);
    }));
    buttons.append(settingCloseButton(body));
    return body;
  };
  const QString title = ml("Translation Setting");
  const QVariant closed = co_await settingDialog(context, title, build, Qt::AlignRight);
  Q_UNUSED(closed);
}
