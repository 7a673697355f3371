#include "app/report.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/routes.h"
#include "cobase/cl.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "coui/cu_dialog.h"
#include "vxnet/net.h"
#include "vxnet/user.h"
#include "vxproto/msg_account.h"
#include "vxstore/setting.h"

namespace {

/// The whole current log file; a missing or unreadable one fails the report.
QString logText() {
  const QString path = Cl::g().logPath(0);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(("cannot read the log file " + path).toStdString());
  return QString::fromUtf8(file.readAll());
}

/// Puts the connection's server back however the sending ended.
class ServerRestore {
 public:
  explicit ServerRestore(Net &net) : net_(net), kept_(net.current) {}
  ~ServerRestore() { net_.current = kept_; }
  ServerRestore(const ServerRestore &) = delete;
  ServerRestore &operator=(const ServerRestore &) = delete;

 private:
  Net &net_;
  std::optional<Server> kept_;
};

}  // namespace

QString reportEnv(const Setting &setting) {
  if (setting.isDev()) return QStringLiteral("dev");
  const std::optional<QString> &channel = setting.channel();
  return channel && !channel->isEmpty() ? QStringLiteral("preview") : QStringLiteral("prod");
}

ReportCtrl::ReportCtrl(QWidget *parent) : QWidget(parent), field_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("reportCtrl"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  field_->setObjectName(QStringLiteral("reportInput"));
  field_->setPlaceholderText(ml("Please write down the problem in detail."));
  column->addWidget(field_, 1);
  column->addSpacing(10);
  auto *note = new QLabel(ml("If you use another email, please write down the email for a reply.\n") +
                              ml("Your program log is added to the report when you send a report."),
                          this);
  note->setObjectName(QStringLiteral("reportNote"));
  note->setWordWrap(true);
  column->addWidget(note);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(
      new CuTextButton(QStringLiteral("btnSend"), ml("Send"), [this] { appSpawn(handleSend()); }));
  buttons->addWidget(new CuTextButton(QStringLiteral("btnCancel"), ml("Cancel"), [this] { closeHolder(); }));
  column->addLayout(buttons);
}

void ReportCtrl::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  field_->setFocus();
}

QString ReportCtrl::inputText() const {
  return field_->toPlainText();
}

void ReportCtrl::closeHolder() {
  if (CuDialog *dialog = CuDialog::of(this)) return dialog->closeWith(true);
  for (QWidget *w = this; w; w = w->parentWidget())
    if (qobject_cast<ReportDlg *>(w))
      if (AppNavigator *nav = AppNavigator::of(w)) return nav->closeScreen(w);
}

QCoro::Task<> ReportCtrl::handleSend() {
  QPointer<ReportCtrl> self(this);
  const QString text = inputText();
  Net *net = Net::g();
  if (!net) throw std::runtime_error("no server connection");
  std::optional<std::runtime_error> failure;
  {
    const ServerRestore restore(*net);
    const QString sending = ml("Sending... please wait a moment...");
    QPointer<CuDialog> waiting = waitingDialog(this, sending);
    try {
      CmdReport cmd;
      const User *user = User::g();
      cmd.email = user ? user->me.email : QString();
      cmd.env = Setting::g() ? reportEnv(*Setting::g()) : QStringLiteral("prod");
      cmd.msg = text;
      cmd.log = logText();
      if (!net->current) net->current = Server{QStringLiteral("prod"), Net::bases().prod};
      const ResReport reply = co_await net->sendCmdR(std::move(cmd));
      Q_UNUSED(reply);
    } catch (const std::exception &e) {
      failure.emplace(e.what());
    }
    if (waiting) waiting->closeWith();
  }
  if (!failure && self) {
    const QString title = ml("Report");
    const QString done = ml("Report sent successfully.");
    co_await cuInformation(self, title, done);
  }
  if (self) self->closeHolder();
  if (failure) throw *failure;
}

ReportDlg::ReportDlg(QWidget *parent) : QWidget(parent), body_(new ReportCtrl) {
  setObjectName(QStringLiteral("reportDlg"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QHBoxLayout *barRow = pageBar(this, column, QStringLiteral("reportDlg/appBar"));
  auto *title = new QLabel(QStringLiteral("Report"));
  title->setObjectName(QStringLiteral("reportDlg/title"));
  barRow->addWidget(title, 1);
  auto *margin = new QVBoxLayout;
  margin->setContentsMargins(10, 10, 10, 10);
  margin->addWidget(body_);
  column->addLayout(margin, 1);
}

void ReportDlg::defineRoute(RouteTable &table) {
  table.define(QStringLiteral("support"), [](const RouteArgs &) { return new ReportDlg; });
}

QCoro::Task<> popupReport(QWidget *context) {
  auto *area = new QWidget;
  area->setFixedSize(500, 500);
  auto *column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new ReportCtrl(area));
  const QString title = ml("Send a report to support team");
  const QList<QWidget *> noActions;
  const QVariant closed = co_await cuDialog(context, title, area, noActions);
  Q_UNUSED(closed);
}

QCoro::Task<> reportErrorAction(QWidget *context) {
  QPointer<QWidget> ctx(context);
  const CuView title = ml("Report");
  const CuView question = ml("Do you want to report this error?");
  const bool yes = co_await cuQuestion(context, title, question);
  if (!ctx) co_return;
  if (CuDialog *errorDialog = cuTopDialog(ctx)) errorDialog->closeWith();
  if (yes) co_await popupReport(ctx);
}
