#include "app/app_key.h"

#include <QLabel>
#include <QTimer>
#include <stdexcept>

#include "app/main/my_main.h"
#include "app/my_app.h"
#include "app/pi_win_mng.h"
#include "cobase/json.h"
#include "vxstore/setting.h"

namespace {
constexpr int kSnackBarMs = 4000;
constexpr int kSnackBarMargin = 12;
}  // namespace

AppKey &AppKey::g() {
  static AppKey holder;
  return holder;
}

void AppKey::init() {
  delete snack_.data();
  app = nullptr;
  mainKey = nullptr;
  scaffoldMsgKey = nullptr;
  router = nullptr;
}

QWidget *AppKey::scaffoldMsg() const {
  if (!scaffoldMsgKey) throw std::runtime_error("no snack-bar frame is mounted");
  return scaffoldMsgKey;
}

void AppKey::showSnackBar(const QString &text) {
  QWidget *frame = scaffoldMsg();
  delete snack_.data();
  auto *bar = new QLabel(text, frame);
  bar->setObjectName(QStringLiteral("snackBar"));
  bar->setAlignment(Qt::AlignCenter);
  bar->setAutoFillBackground(true);
  bar->setStyleSheet(QStringLiteral("background:#323232;color:white;padding:10px;"));
  bar->adjustSize();
  const int width = frame->width() - 2 * kSnackBarMargin;
  bar->setGeometry(kSnackBarMargin, frame->height() - bar->height() - kSnackBarMargin, width, bar->height());
  bar->show();
  bar->raise();
  snack_ = bar;
  QTimer::singleShot(kSnackBarMs, bar, &QObject::deleteLater);
}

QCoro::Task<> AppKey::popupConfigSelf() {
  PiWinMng *winMng = PiWinMng::g();
  if (!winMng) co_return;
  Json config = Json::object();
  config["wheelAccel"] = Setting::g() ? Setting::g()->wheelAccel : 5;
  const QString text = QString::fromStdString(config.dump());
  co_await winMng->popupConfig(text);
}
