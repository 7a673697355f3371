#include "app/login_dlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/routes.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "coui/dlg_helper.h"
#include "vxnet/net.h"
#include "vxnet/res_error.h"
#include "vxproto/msg_account.h"
#include "vxstore/setting.h"

namespace {
QPushButton *button(const char *key, const QString &text, QWidget *parent) {
  auto *b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(key));
  return b;
}

QString versionText() {
  return QStringLiteral(" V") + QStringLiteral(VX_APP_VERSION);
}

// What a failed login or sign-up tells the user: the refusal's own text, and for an address
// that already has an account a sentence of its own instead of the server's bare reason.
QString failureText(const std::exception &e) {
  const auto *refusal = dynamic_cast<const ResError *>(&e);
  if (refusal && refusal->hasCode("alreadyUser"))
    return ml(
        "This email address is already registered. Please sign in with it, or sign up with another one.");
  return errorText(e);
}
}  // namespace

LoginDlg::LoginDlg(QWidget *parent) : QWidget(parent), pages_(new QStackedWidget(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_);
  pages_->addWidget(choicePage());
  pages_->addWidget(loginPage());
  pages_->addWidget(signUpPage());
  showPage(Page::choice);
}

QLineEdit *LoginDlg::input(const char *key, const QString &label, bool hidden) {
  auto *field = new QLineEdit;
  field->setObjectName(QLatin1String(key));
  field->setPlaceholderText(label);
  if (hidden) field->setEchoMode(QLineEdit::Password);
  return field;
}

QWidget *LoginDlg::choicePage() {
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  column->addStretch();
  column->addWidget(new QLabel(ml("You are not currently signed in")), 0, Qt::AlignHCenter);
  QPushButton *demo = button("btnDemo", ml("Editor Demo Page(without sign-up)"), body);
  QPushButton *google = button("btnGoogle", ml("Sign in with Google"), body);
  QPushButton *email = button("btnEmailLogin", ml("Sign in via email"), body);
  auto *divider = new QFrame(body);
  divider->setFrameShape(QFrame::HLine);
  QPushButton *signUp = button("btnEmailSignup", ml("Register by email"), body);
  for (QWidget *w : std::initializer_list<QWidget *>{demo, google, email, divider, signUp})
    column->addWidget(w);
  column->addStretch();
  connect(demo, &QPushButton::clicked, this, [this] {
    // The published demo note opens above this page; closing it comes back here.
    if (AppNavigator *nav = AppNavigator::of(this))
      appSpawn([](AppNavigator *n) -> QCoro::Task<> {
        QString path = QStringLiteral("note?pubKey=app.demo.editor");
        const QVariant closed = co_await n->push(std::move(path));
        Q_UNUSED(closed);
      }(nav));
  });
  connect(google, &QPushButton::clicked, this, [this] { appSpawn(handleGoogleSignIn()); });
  connect(email, &QPushButton::clicked, this, [this] { showPage(Page::emailLogin); });
  connect(signUp, &QPushButton::clicked, this, [this] { showPage(Page::signUp); });
  const QString title =
      ml("Vellumix") + versionText() + (Setting::g() ? Setting::g()->titleDesc() : QString());
  return scaffoldWrap(body, title);
}

QWidget *LoginDlg::loginPage() {
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  loginEmail_ = input("inputEmail", ml("Email address"), false);
  loginPw_ = input("inputPw", ml("Password"), true);
  QPushButton *login = button("btnLogin", ml("Login"), body);
  column->addWidget(loginEmail_);
  column->addWidget(loginPw_);
  column->addWidget(login);
  column->addStretch();
  connect(loginPw_, &QLineEdit::returnPressed, this, [this] { appSpawn(doLoginEmail()); });
  connect(login, &QPushButton::clicked, this, [this] { appSpawn(doLoginEmail()); });
  return scaffoldWrap(body, ml("Login using email address"));
}

QWidget *LoginDlg::signUpPage() {
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  signUpEmail_ = input("inputEmail", ml("Email address"), false);
  signUpPw_ = input("inputPw", ml("Password"), true);
  signUpPw2_ = input("inputPw2", ml("Password retype"), true);
  QPushButton *signUp = button("btnSignup", ml("Sign-up"), body);
  for (QWidget *w : std::initializer_list<QWidget *>{signUpEmail_, signUpPw_, signUpPw2_, signUp})
    column->addWidget(w);
  column->addStretch();
  connect(signUpPw2_, &QLineEdit::returnPressed, this, [this] { appSpawn(doSignupEmail()); });
  connect(signUp, &QPushButton::clicked, this, [this] { appSpawn(doSignupEmail()); });
  return scaffoldWrap(body, ml("Sign-up using email address"));
}

void LoginDlg::showPage(Page page) {
  page_ = page;
  pages_->setCurrentIndex(int(page));
  if (page == Page::emailLogin) loginEmail_->setFocus();
  if (page == Page::signUp) signUpEmail_->setFocus();
}

void LoginDlg::back() {
  switch (page_) {
    case Page::choice:
      emit exitRequested();
      return;
    case Page::emailLogin:
      loginEmail_->clear();
      loginPw_->clear();
      break;
    case Page::signUp:
      signUpEmail_->clear();
      signUpPw_->clear();
      signUpPw2_->clear();
      break;
  }
  showPage(Page::choice);
}

void LoginDlg::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) return back();
  QWidget::keyPressEvent(event);
}

// Plain functions, not coroutines, so that the dialogs' temporary arguments are made and gone
// before the caller suspends (GCC 12 destroys temporaries of an awaited expression too early).
QCoro::Task<> LoginDlg::tell(const QString &title, const QString &text) {
  return cuDialogClose(this, title, text);
}

QCoro::Task<bool> LoginDlg::ask(const QString &title, const QString &text, CuQuestionOptions options) {
  return cuQuestion(this, title, text, std::move(options));
}

void LoginDlg::close() {
  emit signedIn();
  if (AppNavigator *nav = AppNavigator::of(this)) nav->closeScreen(this);
}

QCoro::Task<bool> LoginDlg::sendOrShow(const std::function<QCoro::Task<>()> &send) {
  QPointer<LoginDlg> self(this);
  QString failure;
  try {
    QCoro::Task<> sending = send();
    co_await std::move(sending);
  } catch (const std::exception &e) {
    failure = failureText(e);
  }
  if (!self) co_return false;
  if (failure.isEmpty()) co_return true;
  const QString errorTitle = ml("Login error");
  co_await tell(errorTitle, failure);
  co_return false;
}

QCoro::Task<> LoginDlg::doLoginCookie(QString email, QString cookie) {
  CfgServer &server = Setting::g()->cfgInit().curServer();
  server.loginEmail = email;
  server.loginCookie = cookie;
  co_await Setting::g()->cfgInitSave();
}

QCoro::Task<> LoginDlg::doLoginEmail() {
  const QString email = loginEmail_->text();
  const QString pw = loginPw_->text();
  const QString title = ml("Login");
  if (const QString missing = email.isEmpty() ? ml("Please input email address.")
                              : pw.isEmpty()  ? ml("Please input password.")
                                              : QString();
      !missing.isEmpty()) {
    co_await tell(title, missing);
    co_return;
  }
  const auto login = [&]() -> QCoro::Task<> {
    CmdLogin cmd{.email = email, .authen = pw};
    const ResLogin reply = co_await Net::g()->sendCmdR(std::move(cmd));
    const QString cookie = reply.cookie;
    co_await doLoginCookie(email, cookie);
  };
  const std::function<QCoro::Task<>()> send = login;
  const bool sent = co_await sendOrShow(send);
  if (!sent) co_return;
  close();
}

QCoro::Task<> LoginDlg::doSignupEmail() {
  const QString email = signUpEmail_->text();
  const QString pw = signUpPw_->text();
  const QString pw2 = signUpPw2_->text();
  const QString title = ml("Sign-up");
  if (const QString missing = email.isEmpty()                 ? ml("Please input email address.")
                              : pw.isEmpty() || pw2.isEmpty() ? ml("Please input password.")
                              : pw != pw2 ? ml("The retype password you entered is not matched.")
                                          : QString();
      !missing.isEmpty()) {
    co_await tell(title, missing);
    co_return;
  }
  const auto signUp = [&]() -> QCoro::Task<> {
    CmdReg cmd{.email = email, .authen = pw, .phone = QString(), .name = QString()};
    const ResReport reply = co_await Net::g()->sendCmdR(std::move(cmd));
    Q_UNUSED(reply);
  };
  const std::function<QCoro::Task<>()> send = signUp;
  const bool sent = co_await sendOrShow(send);
  if (!sent) co_return;
  // The new account signs in at once with what was typed; the sign-up page stays in view.
  loginEmail_->setText(email);
  loginPw_->setText(pw);
  co_await doLoginEmail();
}

bool LoginDlg::mayOpenSignInUrl(const QUrl &url, const QString &serverName) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  return url.scheme() == QLatin1String("http") &&
         (serverName == QLatin1String("local") || serverName == QLatin1String("auto"));
}

QCoro::Task<> LoginDlg::handleGoogleSignIn() {
  QPointer<LoginDlg> self(this);
  QString failure;
  bool done = false;
  try {
    CmdOauthStart2 startCmd;
    const ResOauthStart2 start = co_await Net::g()->sendCmdR(std::move(startCmd));
    const QUrl url(start.authUrl);
    if (!mayOpenSignInUrl(url, Setting::g()->cfgInit().serverName))
      throw ErrorMsg(ml("The server sent a sign-in address that is not secure."));
    emit openUrl(url);
    const QString loginTitle = ml("Google Login");
    const QString loginText = ml("Please log in to Google on the web browser and click the [OK] button.");
    const CuQuestionOptions okCancel{
        .barrierDismissible = false, .yesStr = QStringLiteral("OK"), .noStr = ml("Cancel")};
    const bool finished = co_await ask(loginTitle, loginText, okCancel);
    if (!finished) co_return;
    CmdOauthCheck checkCmd;
    const ResOauthCheck check = co_await Net::g()->sendCmdR(std::move(checkCmd));
    QString cookie = check.cookie;
    if (cookie.isEmpty()) {
      const QString regTitle = ml("Google register");
      const QString regText = ml("You are not a user of Vellumix yet. Do you want to register?");
      const CuQuestionOptions yesNo;
      const bool reg = co_await ask(regTitle, regText, yesNo);
      if (!reg) co_return;
      CmdOauthRegister regCmd;
      const ResOauthRegister registered = co_await Net::g()->sendCmdR(std::move(regCmd));
      cookie = registered.cookie;
    }
    const QString email = check.email;
    co_await doLoginCookie(email, cookie);
    done = true;
  } catch (const std::exception &e) {
    failure = errorText(e);
  }
  if (!self) co_return;
  if (!failure.isEmpty()) {
    const QString errorTitle = ml("Google login error");
    co_await tell(errorTitle, failure);
    co_return;
  }
  if (done) close();
}
