#pragma once
// The application core against a local server of the suite's own on a free port: a fresh data
// folder per test, the automated run type's server pointed at it, and the login page's sign-up.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/login_dlg.h"
#include "app/my_app.h"
#include "app/routes.h"
#include "vxnet/tests/net_fixture.h"
#include "vxnote/note.h"
#include "vxnote/note_env.h"
#include "vxnote/note_root.h"

class AppCoreTest : public StoreTest {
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

/// Fills and sends the login page's sign-up (or, with `signUp` false, its e-mail login).
inline void submitLoginPage(MyApp &root, const QString &email, bool signUp) {
  auto *page = qobject_cast<LoginDlg *>(root.navigator()->currentWidget());
  ASSERT_TRUE(page);
  page->showPage(signUp ? LoginDlg::Page::signUp : LoginDlg::Page::emailLogin);
  for (QLineEdit *f : page->findChildren<QLineEdit *>())
    if (f->isVisibleTo(page))
      f->setText(f->objectName() == "inputEmail" ? email : QStringLiteral("password-1"));
  for (QPushButton *b :
       page->findChildren<QPushButton *>(signUp ? QStringLiteral("btnSignup") : QStringLiteral("btnLogin")))
    if (b->isVisibleTo(page)) QTest::mouseClick(b, Qt::LeftButton);
}

/// A note of the personal group's tree named `name`, or null.
inline NoteItem *personalNoteNamed(const QString &name) {
  NoteRoot *root = Note::g() ? Note::g()->env().root(0) : nullptr;
  if (!root) return nullptr;
  for (const auto &[id, item] : root->idMap)
    if (item->getName() == name) return item.get();
  return nullptr;
}
