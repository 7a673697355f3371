#pragma once
// LoginDlg: the sign-in page, the route "login". It closes itself only after it stored a login
// e-mail and cookie for the current server in pref.json; the core then signs in with them.
// Three pages: the choice (demo, Google, e-mail login, sign-up), the e-mail login and the
// sign-up; a back request on the last two clears their inputs and returns to the choice.
#include <qcoro/qcorotask.h>

#include <QLineEdit>
#include <QStackedWidget>
#include <QUrl>
#include <functional>

#include "cobase/cl.h"
#include "coui/cu.h"

class LoginDlg : public QWidget {
  Q_OBJECT
 public:
  enum class Page { choice, emailLogin, signUp };

  explicit LoginDlg(QWidget *parent = nullptr);

  Page page() const { return page_; }
  void showPage(Page page);
  /// The route's back request: from an input page back to the choice, clearing its inputs; on
  /// the choice page the application is asked to end (`exitRequested`).
  void back();

  QCoro::Task<> doLoginEmail();
  QCoro::Task<> doSignupEmail();
  QCoro::Task<> handleGoogleSignIn();
  /// Stores `email` and `cookie` as the current server's login and writes pref.json.
  static QCoro::Task<> doLoginCookie(QString email, QString cookie);

  /// Whether a sign-in address from the server may be opened: https, or http for the local and
  /// test servers, whose addresses are on this machine.
  static bool mayOpenSignInUrl(const QUrl &url, const QString &serverName);

 signals:
  /// The sign-in succeeded and the page closed itself.
  void signedIn();
  void exitRequested();
  /// An address the Google sign-in wants opened in the web browser.
  void openUrl(const QUrl &url);

 protected:
  void keyPressEvent(QKeyEvent *event) override;

 private:
  QWidget *choicePage();
  QWidget *loginPage();
  QWidget *signUpPage();
  QLineEdit *input(const char *key, const QString &label, bool hidden);
  QCoro::Task<> tell(const QString &title, const QString &text);
  QCoro::Task<bool> ask(const QString &title, const QString &text, CuQuestionOptions options);
  void close();
  /// Runs `send` (a command to the server and what follows it); on failure shows the error's
  /// text under "Login error". True when it succeeded and the page is still there.
  QCoro::Task<bool> sendOrShow(const std::function<QCoro::Task<>()> &send);

  Page page_ = Page::choice;
  QStackedWidget *pages_;
  QLineEdit *loginEmail_ = nullptr, *loginPw_ = nullptr;
  QLineEdit *signUpEmail_ = nullptr, *signUpPw_ = nullptr, *signUpPw2_ = nullptr;
  ClLogger logger_{"login"};
};
