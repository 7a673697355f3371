#pragma once
// The application core against a local server of the suite's own on a free port: a fresh data
// folder per test, the automated run type's server pointed at it, and the login page's sign-up.
#include <gtest/gtest.h>

#include "app/tests/app_session.h"
#include "vxnet/tests/local_server_suite.h"
#include "vxnet/tests/net_fixture.h"

class AppCoreTest : public LocalServerSuite<StoreTest> {
 protected:
  void SetUp() override {
    LocalServerSuite::SetUp();
    view.resize(900, 700);
  }
  void TearDown() override {
    delete appRoot();
    LocalServerSuite::TearDown();
  }

  QWidget view;
};

/// Fills and sends the login page's sign-up (or, with `signUp` false, its e-mail login).
inline void submitLoginPage(MyApp &root, const QString &email, bool signUp) {
  ASSERT_TRUE(fillLoginPage(root, email, signUp));
}
