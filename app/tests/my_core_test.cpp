// The core's start against the local server: a fresh data folder shows the login page before
// it connects, signs up, signs in and finishes the start; and the window title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/login_dlg.h"
#include "app/my_app.h"
#include "app/my_core.h"
#include "vxnet/tests/net_fixture.h"

namespace {

class MyCoreTest : public StoreTest {
 protected:
  static void SetUpTestSuite() { server_ = new LocalServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    StoreTest::SetUp();
    Net::bases().autoTest = server_->base;
    view.resize(900, 700);
  }
  void TearDown() override {
    delete appRoot();
    StoreTest::TearDown();
  }

  QWidget view;
  static inline LocalServer *server_ = nullptr;
};

TEST_F(MyCoreTest, AFreshFolderSignsUpOnTheLoginPageAndFinishesTheStart) {
  // The automated run type: the local database is "auto", cleared at the start.
  appRestart(&view, RunType::autotest);
  QPointer<MyApp> root = appRoot();
  ASSERT_TRUE(root);
  ASSERT_TRUE(waitUntil([&] { return root->navigator()->currentName() == "login"; }, 15'000));
  EXPECT_TRUE(view.isVisible());  // shown before the connection, so that the login page is seen
  EXPECT_FALSE(root->core()->initDone);

  auto *page = qobject_cast<LoginDlg *>(root->navigator()->currentWidget());
  ASSERT_TRUE(page);
  page->showPage(LoginDlg::Page::signUp);
  const QString email = QStringLiteral("core%1@example.org").arg(QCoreApplication::applicationPid());
  QStringList keys{"inputEmail", "inputPw", "inputPw2"};
  for (QLineEdit *f : page->findChildren<QLineEdit *>())
    if (f->isVisibleTo(page))
      f->setText(f->objectName() == "inputEmail" ? email : QStringLiteral("password-1"));
  for (QPushButton *b : page->findChildren<QPushButton *>(QStringLiteral("btnSignup")))
    QTest::mouseClick(b, Qt::LeftButton);

  const bool done = waitUntil([&] { return !root || root->core()->initDone; }, 20'000);
  ASSERT_TRUE(root) << "the start restarted the core";
  if (!done) {
    QStringList texts;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->isVisible())
        for (QLabel *l : w->findChildren<QLabel *>()) texts << l->text();
    FAIL() << "the start did not finish; showing: " << texts.join(" | ").toStdString()
           << "; route: " << root->navigator()->currentName().toStdString();
  }
  EXPECT_EQ(root->navigator()->currentName(), "main");
  EXPECT_TRUE(Data::g()->groupsInitialised);
  EXPECT_TRUE(Data::g()->ready);
  const QString shown = root->navigator()->currentWidget()->findChild<QLabel *>()->text();
  EXPECT_TRUE(shown.contains(email)) << shown.toStdString();
  EXPECT_TRUE(view.windowTitle().startsWith("Vellumix V")) << view.windowTitle().toStdString();

  // A second start call does nothing.
  EXPECT_FALSE(runTask(root->core()->initCore(&view)));
}

TEST(MyCoreTitle, NamesTheAppTheVersionAndAServerOtherThanProd) {
  const QString v = QStringLiteral(" V") + QStringLiteral(VX_APP_VERSION);
  EXPECT_EQ(MyCore::windowTitle("", "prod"), "Vellumix" + v);
  EXPECT_EQ(MyCore::windowTitle("3", "prod"), "vx3" + v);
  EXPECT_EQ(MyCore::windowTitle("", "dev"), "Vellumix" + v + " - dev");
}

}  // namespace
