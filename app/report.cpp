#include "app/report.h"

#include <QFile>
#include <QPointer>

#include "cobase/ml.h"
#include "coui/cu.h"
#include "coui/cu_dialog.h"
#include "vxnet/net.h"
#include "vxproto/msg_account.h"
#include "vxstore/setting.h"

namespace {
/// The current log file, empty when there is none.
QString logText() {
  Setting *setting = Setting::g();
  if (!setting || setting->logPath().isEmpty()) return {};
  QFile file(setting->logPath());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QString envName(const Setting &setting) {
  if (setting.isDev()) return QStringLiteral("dev");
  if (setting.isDevOrPreview()) return QStringLiteral("preview");
  return QStringLiteral("prod");
}
}  // namespace

QCoro::Task<> popupReport(QWidget *context) {
  QPointer<QWidget> ctx(context);
  const CuView title = ml("Report");
  const CuView header = ml("Send bug or requests.");
  const CuInputOptions options{.firstDesc = ml("Description")};
  const std::optional<QString> text = co_await cuInput(context, title, header, options);
  if (!text || !ctx || !Net::g() || !Setting::g()) co_return;
  CmdReport cmd;
  cmd.email = Setting::g()->cfgInit().curServer().loginEmail.value_or(QString());
  cmd.env = envName(*Setting::g());
  cmd.msg = *text;
  cmd.log = logText();
  std::optional<std::runtime_error> failure;
  try {
    const ResReport reply = co_await Net::g()->sendCmdR(std::move(cmd));
    Q_UNUSED(reply);
  } catch (const std::exception &e) {
    failure.emplace(e.what());
  }
  if (!ctx) co_return;
  if (failure) {
    const CuView failTitle = ml("Report");
    const CuView failMessage = ml("Failed to send the report");
    co_await cuException(ctx, failTitle, failMessage, *failure);
    co_return;
  }
  cuToast(ml("The report was sent."));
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
