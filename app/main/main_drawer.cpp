#include "app/main/main_drawer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/main/my_main.h"
#include "app/my_app.h"
#include "app/my_core.h"
#include "app/report.h"
#include "app/routes.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu.h"
#include "vxnet/net.h"
#include "vxproto/msg_account.h"
#include "vxstore/setting.h"

namespace {
constexpr const char *kBuildStamp = "24-01-23T13";

QString loginEmail() {
  Net *net = Net::g();
  Setting *setting = Setting::g();
  if (!net || !net->current || !setting) return {};
  return setting->cfgInit().curServer().loginEmail.value_or(QString());
}

// The dimmed layer under the drawer: a press on it is the user's "close".
class DrawerScrim : public QWidget {
 public:
  DrawerScrim(std::function<void()> onPress, QWidget *parent)
      : QWidget(parent), onPress_(std::move(onPress)) {
    setObjectName(QStringLiteral("mainDrawer/scrim"));
    hide();
  }

 protected:
  void mousePressEvent(QMouseEvent *e) override {
    e->accept();
    onPress_();
  }
  void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 80)); }

 private:
  std::function<void()> onPress_;
};

// The build stamp at the right of the header; a double click asks for the device id.
class BuildStamp : public QLabel {
 public:
  BuildStamp(std::function<void()> onDoubleClick, QWidget *parent)
      : QLabel(QLatin1String(kBuildStamp), parent), onDoubleClick_(std::move(onDoubleClick)) {
    setObjectName(QStringLiteral("drawerBuildStamp"));
  }

 protected:
  void mouseDoubleClickEvent(QMouseEvent *e) override {
    e->accept();
    appGuard(onDoubleClick_);
  }

 private:
  std::function<void()> onDoubleClick_;
};
}  // namespace

MainDrawer::MainDrawer(MyMain *main, QWidget *parent)
    : QFrame(parent),
      main_(main),
      column_(new QVBoxLayout(this)),
      scrim_(new DrawerScrim([this] { close(); }, parent)) {
  setObjectName(QStringLiteral("mainDrawer"));
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setFixedWidth(kWidth);
  auto *header = new QWidget(this);
  header->setObjectName(QStringLiteral("drawerHeader"));
  auto *headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(6, 6, 6, 6);
  auto *headerRow = new QHBoxLayout;
  headerRow->addWidget(
      new QLabel(ml("Vellumix") + QStringLiteral(" V") + QStringLiteral(VX_APP_VERSION), header));
  headerRow->addStretch(1);
  headerRow->addWidget(new BuildStamp([this] { appSpawn(showMuid()); }, header));
  headerColumn->addLayout(headerRow);
  email_ = new QLabel(header);
  email_->setObjectName(QStringLiteral("drawerEmail"));
  headerColumn->addWidget(email_);
  column_->addWidget(header);
  entry("btnHistory", ml("Version History"), {}, [this] {
    needsServer(ml("Version History"), [this] { pushRoute(QStringLiteral("note?pubKey=app.history")); });
  });
  entry("btnDemo", ml("Editor Demo Page"), {}, [this] {
    needsServer(ml("Editor Demo Page"), [this] { pushRoute(QStringLiteral("note?pubKey=app.demo.editor")); });
  });
  entry("btnHomePage", ml("Home Page"), {},
        [] { QDesktopServices::openUrl(QUrl(QStringLiteral(VX_HOME_PAGE))); });
  entry("btnPrivacy", ml("Privacy Policy"), {}, [this] {
    needsServer(ml("Privacy Policy"),
                [this] { pushRoute(QStringLiteral("note?pubKey=app.privacy_policy")); });
  });
  entry("btnReport", ml("Report"), ml("Send bug or requests."),
        [this] { needsServer(ml("Report"), [this] { appSpawn(popupReport(main_)); }); });
  entry("btnLogout", ml("Logout"), ml("Clear all data and re-login."), [this] { appSpawn(doLogout()); });
  entry("btnChangePw", ml("Change Password"), {}, [this] { appSpawn(doChangePassword()); });
  column_->addStretch();
  entry("btnAppExit", ml("Exit the app"), {}, [this] { appSpawn(main_->doExit(true)); });
  hide();
}

void MainDrawer::entry(const char *key, const QString &title, const QString &subtitle,
                       std::function<void()> action) {
  auto *b = new QPushButton(subtitle.isEmpty() ? title : title + u'\n' + subtitle, this);
  b->setObjectName(QLatin1String(key));
  b->setFlat(true);
  b->setStyleSheet(QStringLiteral("text-align:left;padding:6px;"));
  const bool closes = qstrcmp(key, "btnAppExit") != 0;
  connect(b, &QPushButton::clicked, this, [this, closes, action = std::move(action)] {
    if (closes) close();
    appGuard(action);
  });
  column_->addWidget(b);
}

void MainDrawer::open() {
  // Read at each opening: the drawer is made with the main screen, before the sign-in ends.
  email_->setText(loginEmail());
  scrim_->setGeometry(parentWidget()->rect());
  scrim_->show();
  scrim_->raise();
  setGeometry(0, 0, kWidth, parentWidget()->height());
  show();
  raise();
  focusBefore_ = QApplication::focusWidget();
  setFocus(Qt::PopupFocusReason);
}

void MainDrawer::close() {
  if (!isOpen()) return;
  hide();
  scrim_->hide();
  if (focusBefore_) focusBefore_->setFocus(Qt::PopupFocusReason);
  focusBefore_ = nullptr;
}

void MainDrawer::changeEvent(QEvent *e) {
  QFrame::changeEvent(e);
  if (e->type() != QEvent::PaletteChange) return;
  // Setting the same sheet again is no change; cleared first, the style takes the new palette.
  for (QPushButton *entry : findChildren<QPushButton *>()) {
    const QString css = entry->styleSheet();
    entry->setStyleSheet(QString());
    entry->setStyleSheet(css);
  }
}

void MainDrawer::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    e->accept();
    return;
  }
  QFrame::keyPressEvent(e);
}

void MainDrawer::needsServer(const QString &title, std::function<void()> action) {
  if (Net::g() && Net::g()->current) return action();
  appSpawn(cuDialogClose(main_, title,
                         ml("Server connection is unavailable. please try again after few moment later.")));
}

void MainDrawer::pushRoute(const QString &path) {
  AppNavigator *nav = AppNavigator::of(main_);
  if (!nav) return;
  appSpawn([](AppNavigator *nav, QString path) -> QCoro::Task<> {
    const QVariant closed = co_await nav->push(path);
    Q_UNUSED(closed);
  }(nav, path));
}

QCoro::Task<> MainDrawer::showMuid() {
  const CuView title = QStringLiteral("muid");
  const CuView muid = CmdHttpInit().muid;
  co_await cuInformation(main_, title, muid);
}

// The questions belong to the main screen: their answers count while it lives.
QCoro::Task<> MainDrawer::doLogout() {
  MyMain *main = main_;
  const CuView title = ml("Logout");
  const CuView question = ml("Do you want to log out of this account?");
  const bool yes = co_await whileAlive(main, cuQuestion(main, title, question));
  if (!yes || !MyCore::g()) co_return;
  co_await MyCore::g()->doLogout();
  appRestartLater();
}

QCoro::Task<> MainDrawer::doChangePassword() {
  MyMain *main = main_;
  const CuView title = ml("Change Password");
  const CuView currentHeader = ml("Input current password");
  const CuInputOptions currentOptions{.pw = true};
  const std::optional<QString> current =
      co_await whileAlive(main, cuInput(main, title, currentHeader, currentOptions));
  if (!current) co_return;
  const CuView newHeader = ml("Input new password");
  const CuInputOptions newOptions{
      .pw = true, .twice = true, .okText = ml("Change"), .cancelText = ml("Cancel")};
  const std::optional<QString> next = co_await whileAlive(main, cuInput(main, title, newHeader, newOptions));
  if (!next) co_return;
  std::optional<std::runtime_error> failure;
  try {
    CmdChangePw cmd;
    cmd.email = Setting::g()->cfgInit().curServer().loginEmail.value_or(QString());
    cmd.oldPw = *current;
    cmd.newPw = *next;
    const ResChangePw reply = co_await whileAlive(main, Net::g()->sendCmdR(std::move(cmd)));
    Q_UNUSED(reply);
  } catch (const DisposedError &) {
    throw;
  } catch (const std::exception &e) {
    failure.emplace(errorText(e).toStdString());
  }
  if (failure) {
    const CuView failTitle = ml("Change Password");
    const CuView failMessage = ml("Failed to change password");
    co_await cuException(main, failTitle, failMessage, *failure);
    co_return;
  }
  const CuView done = ml("Password is changed.");
  co_await cuDialogClose(main, title, done);
}
