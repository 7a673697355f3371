#pragma once
// Client tests against the local server: one `vxserverd` per test suite on a free loopback port
// (`LocalServerSuite`, stopped by its process id), and for every test a client of its own (settings,
// database, group data and connection over a temporary data folder) whose "auto" server is it.
#include <QCoreApplication>

#include "vxnet/data.h"
#include "vxnet/net.h"
#include "vxnet/tests/local_server_suite.h"
#include "vxstore/tests/store_fixture.h"

class NetTest : public LocalServerSuite<StoreTest> {
 protected:
  void SetUp() override {
    LocalServerSuite::SetUp();
    start();
  }
  void TearDown() override {
    net.reset();
    data.reset();
    LocalServerSuite::TearDown();
  }
  /// A fresh client over the same data folder: group data and connection made anew.
  void startClient() {
    net.reset();
    data.reset();
    data = std::make_unique<Data>();
    net = std::make_unique<Net>();
    runTask(net->init());
  }
  /// A client with a session on the local server.
  void connect() {
    startClient();
    runTask(net->initPost());
    runTask(net->doHttpInit());
  }
  /// A new account on the server, signed in: its cookie (stored for the server, as a login
  /// leaves it).
  QString signUp(const QString &email, const QString &pw = QStringLiteral("password-1")) {
    if (!net) connect();
    runTask(net->sendCmdR(CmdReg{.email = email, .authen = pw, .phone = "", .name = "nick"}));
    const ResLogin login = runTask(net->sendCmdR(CmdLogin{.email = email, .authen = pw}));
    CfgServer &entry = setting->cfgInit().curServer();
    entry.loginEmail = email;
    entry.loginCookie = login.cookie;
    return login.cookie;
  }
  /// A different e-mail address for each call of the process.
  static QString freshEmail() {
    static int n = 0;
    return QStringLiteral("user%1.%2@example.org").arg(QCoreApplication::applicationPid()).arg(++n);
  }

  std::unique_ptr<Data> data;
  std::unique_ptr<Net> net;
};
