#include "app/my_app.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/login_dlg.h"
#include "app/my_core.h"
#include "cobase/ml.h"
#include "vxedit/input/vx_channel.h"
#include "vxnet/data.h"
#include "vxstore/setting.h"

namespace {
QPointer<MyApp> &rootSlot() {
  static QPointer<MyApp> root;
  return root;
}

/// Ends the application: through the native window plug-in when there is one.
void requestExit(QWidget *from) {
  if (Vx *vx = Vx::g()) return appSpawn(vx->appExit());
  if (QWidget *w = from ? from->window() : nullptr) w->close();
}
}  // namespace

MyApp::MyApp(QWidget *parent) : QWidget(parent) {
  QPointer<QWidget> view(parent);
  core_ = std::make_unique<MyCore>([view] {
    if (view) appRestart(view);
  });
  connect(core_.get(), &MyCore::exitRequested, this, [this] { requestExit(this); });
  configureRoutes();
  navigator_ = new AppNavigator(&routes_, this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);
  navigator_->setRoot(QStringLiteral("main"));
}

MyApp::~MyApp() {
  // The screens go before the core whose singletons they use.
  delete navigator_;
}

void MyApp::configureRoutes() {
  routes_.define(QStringLiteral("main"), [](const RouteArgs &) { return new MyMain; });
  routes_.define(QStringLiteral("login"), [this](const RouteArgs &) {
    auto *page = new LoginDlg;
    connect(page, &LoginDlg::exitRequested, this, [this] { requestExit(this); });
    return page;
  });
}

MyMain::MyMain(QWidget *parent) : QWidget(parent), status_(new QLabel(this)) {
  auto *layout = new QVBoxLayout(this);
  status_->setAlignment(Qt::AlignCenter);
  layout->addWidget(status_);
  MyCore *core = MyCore::g();
  connect(core, &MyCore::changed, this, &MyMain::refresh);
  refresh();
  // The start runs once the screen is on the navigator, so that the login page can go above it.
  QTimer::singleShot(0, this, [this] {
    if (MyCore *c = MyCore::g())
      appSpawn([](MyCore *c, QPointer<MyMain> self) -> QCoro::Task<> {
        if (!self) co_return;
        const bool restarting = co_await c->initCore(self);
        Q_UNUSED(restarting);
      }(c, QPointer<MyMain>(this)));
  });
}

void MyMain::refresh() {
  MyCore *core = MyCore::g();
  Setting *setting = Setting::g();
  const bool signedIn = Data::g() && Data::g()->uid != 0;
  if (!core || !core->initDone)
    status_->setText(ml("Starting..."));
  else if (signedIn)
    status_->setText(ml("Signed in as") + u' ' +
                     setting->cfgInit().curServer().loginEmail.value_or(QString()));
  else
    status_->setText(ml("Not signed in"));
}

void appRestart(QWidget *view, std::optional<RunType> runType) {
  if (runType) {
    Single::runType = *runType;
    if (*runType != RunType::prod) MyCore::isTestRun = true;
  }
  delete rootSlot().data();
  auto *root = new MyApp(view);
  rootSlot() = root;
  if (QLayout *layout = view->layout())
    layout->addWidget(root);
  else
    root->resize(view->size());
  root->show();
}

MyApp *appRoot() {
  return rootSlot().data();
}
