// The sign-in page against the local server: the input checks, e-mail login and sign-up, the
// Google path the local server refuses, and the back requests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/login_dlg.h"
#include "coui/cu.h"
#include "vxnet/tests/net_fixture.h"

namespace {

class LoginDlgTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    connect();
    page = std::make_unique<LoginDlg>();
    page->resize(600, 500);
    page->show();
  }
  void TearDown() override {
    while (CuDialog *d = cuTopDialog(page.get())) d->closeWith();
    page.reset();
    NetTest::TearDown();
  }

  QLineEdit *field(const char *key) {
    for (QLineEdit *f : page->findChildren<QLineEdit *>(QLatin1String(key)))
      if (f->isVisibleTo(page.get())) return f;
    return nullptr;
  }
  void press(const char *key) {
    auto *b = page->findChild<QPushButton *>(QLatin1String(key));
    ASSERT_TRUE(b) << key;
    ASSERT_TRUE(b->isVisibleTo(page.get())) << key;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  /// The title and texts of the dialog that opened over the page ("" when none opens), closed.
  QString takeDialog() {
    if (!waitFor([&] { return cuTopDialog(page.get()) != nullptr; })) return {};
    CuDialog *d = cuTopDialog(page.get());
    QStringList texts;
    for (QLabel *l : d->findChildren<QLabel *>()) texts << l->text();
    d->closeWith();
    return texts.join(u'|');
  }
  std::optional<QString> storedCookie() { return setting->cfgInit().curServer().loginCookie; }

  std::unique_ptr<LoginDlg> page;
};

TEST_F(LoginDlgTest, MissingInputIsToldAndNothingIsSent) {
  struct Case {
    LoginDlg::Page page;
    const char *email, *pw, *pw2;
    const char *shown;
  };
  const Case cases[] = {
      {LoginDlg::Page::emailLogin, "", "", "", "Login|Please input email address."},
      {LoginDlg::Page::emailLogin, "a@example.org", "", "", "Login|Please input password."},
      {LoginDlg::Page::signUp, "", "pw", "pw", "Sign-up|Please input email address."},
      {LoginDlg::Page::signUp, "a@example.org", "pw", "", "Sign-up|Please input password."},
      {LoginDlg::Page::signUp, "a@example.org", "secret", "Secret",
       "Sign-up|The retype password you entered is not matched."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shown);
    page->showPage(c.page);
    field("inputEmail")->setText(c.email);
    field("inputPw")->setText(c.pw);
    if (c.page == LoginDlg::Page::signUp) field("inputPw2")->setText(c.pw2);
    press(c.page == LoginDlg::Page::signUp ? "btnSignup" : "btnLogin");
    EXPECT_EQ(takeDialog(), c.shown);
    EXPECT_FALSE(storedCookie());
    EXPECT_EQ(page->page(), c.page);
  }
}

TEST_F(LoginDlgTest, SignUpSignsInWithWhatWasTypedAndStoresTheCookie) {
  QSignalSpy signedIn(page.get(), &LoginDlg::signedIn);
  const QString email = freshEmail();
  press("btnEmailSignup");
  field("inputEmail")->setText(email);
  field("inputPw")->setText("pass word");
  field("inputPw2")->setText("pass word");
  QTest::keyClick(field("inputPw2"), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return signedIn.count() == 1; })) << takeDialog().toStdString();
  ASSERT_TRUE(storedCookie());
  EXPECT_FALSE(storedCookie()->isEmpty());
  EXPECT_EQ(setting->cfgInit().curServer().loginEmail, email);
  // pref.json was written before the page closed (the cookie in it is protected).
  EXPECT_TRUE(readFile(dataFile("pref.json")).contains(email.toUtf8()));
}

TEST_F(LoginDlgTest, RefusedLoginShowsTheServersReasonAndKeepsThePage) {
  const QString email = freshEmail();
  signUp(email, "right-password");
  setting->cfgInit().curServer() = CfgServer{};
  press("btnEmailLogin");
  field("inputEmail")->setText(email);
  field("inputPw")->setText("wrong-password");
  press("btnLogin");
  const QString shown = takeDialog();
  EXPECT_TRUE(shown.startsWith("Login error|")) << shown.toStdString();
  EXPECT_FALSE(storedCookie());
  EXPECT_EQ(page->page(), LoginDlg::Page::emailLogin);
  EXPECT_EQ(field("inputPw")->text(), "wrong-password");  // the inputs keep their text

  QSignalSpy signedIn(page.get(), &LoginDlg::signedIn);
  field("inputPw")->setText("right-password");
  QTest::keyClick(field("inputPw"), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return signedIn.count() == 1; })) << takeDialog().toStdString();
  EXPECT_EQ(setting->cfgInit().curServer().loginEmail, email);
}

// An address that already has an account is told in a sentence of its own, under the title
// every refused sign-up has, and the sign-up page stays with what was typed.
TEST_F(LoginDlgTest, ATakenAddressIsToldInPlainWords) {
  const QString email = freshEmail();
  signUp(email, "first-password");
  setting->cfgInit().curServer() = CfgServer{};
  press("btnEmailSignup");
  field("inputEmail")->setText(email);
  field("inputPw")->setText("other-password");
  field("inputPw2")->setText("other-password");
  press("btnSignup");
  EXPECT_EQ(takeDialog(),
            "Login error|This email address is already registered. Please sign in with it, or sign up with "
            "another one.");
  EXPECT_FALSE(storedCookie());
  EXPECT_EQ(page->page(), LoginDlg::Page::signUp);
  EXPECT_EQ(field("inputEmail")->text(), email);
}

// Each page with inputs opens with the keyboard in its e-mail field, and a dialog over the page
// gives the keyboard back to the field it came from when it closes.
TEST_F(LoginDlgTest, TheKeyboardIsInTheEmailFieldAndComesBackAfterADialog) {
  page->activateWindow();
  ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == page.get(); }));
  for (const char *open : {"btnEmailLogin", "btnEmailSignup"}) {
    SCOPED_TRACE(open);
    press(open);
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == field("inputEmail"); }));
    QTest::keyClicks(QApplication::focusWidget(), "a@example.org");
    EXPECT_EQ(field("inputEmail")->text(), "a@example.org");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // back to the choice page
    ASSERT_EQ(page->page(), LoginDlg::Page::choice);
  }
  press("btnEmailLogin");
  field("inputEmail")->setText("a@example.org");
  QTest::mouseClick(field("inputPw"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == field("inputPw"); }));
  QTest::keyClick(field("inputPw"), Qt::Key_Return);  // no password: a dialog says so
  ASSERT_TRUE(waitFor([&] { return cuTopDialog(page.get()) != nullptr; }));
  CuDialog *dialog = cuTopDialog(page.get());
  ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == dialog; }));
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() != nullptr; }));
  QTest::keyClicks(QApplication::focusWidget(), "pw");
  EXPECT_EQ(field("inputPw")->text(), "pw")
      << "the keyboard went to "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                      : std::string("nowhere"));
}

TEST_F(LoginDlgTest, GoogleSignInTheServerRefusesIsShown) {
  QSignalSpy opened(page.get(), &LoginDlg::openUrl);
  press("btnGoogle");
  const QString shown = takeDialog();
  EXPECT_TRUE(shown.startsWith("Google login error|")) << shown.toStdString();
  EXPECT_EQ(opened.count(), 0);
  EXPECT_EQ(page->page(), LoginDlg::Page::choice);
}

TEST(LoginDlgUrl, OnlySecureSignInAddressesOpen) {
  struct Case {
    const char *url, *server;
    bool opens;
  };
  const Case cases[] = {
      {"https://accounts.example.org/o?x=1", "prod", true},
      {"http://accounts.example.org/o", "prod", false},
      {"http://127.0.0.1:29018/oauth", "local", true},
      {"http://127.0.0.1:59019/oauth", "auto", true},
      {"file:///etc/passwd", "local", false},
      {"javascript:alert(1)", "prod", false},
      {"https://", "prod", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(LoginDlg::mayOpenSignInUrl(QUrl(c.url), c.server), c.opens) << c.url << " on " << c.server;
}

TEST_F(LoginDlgTest, BackClearsAnInputPageAndEndsTheAppFromTheChoice) {
  QSignalSpy exit(page.get(), &LoginDlg::exitRequested);
  press("btnEmailLogin");
  field("inputEmail")->setText("someone@example.org");
  field("inputPw")->setText("pw");
  QTest::keyClick(page.get(), Qt::Key_Escape);
  EXPECT_EQ(page->page(), LoginDlg::Page::choice);
  EXPECT_EQ(exit.count(), 0);
  press("btnEmailLogin");
  EXPECT_EQ(field("inputEmail")->text(), "");
  EXPECT_EQ(field("inputPw")->text(), "");
  page->back();
  page->back();
  EXPECT_EQ(exit.count(), 1);
}

}  // namespace
