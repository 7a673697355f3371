#pragma once
// Client tests against the local server: one `vxserverd` per test suite on a free loopback port
// (started here, stopped by its process id), and for every test a client of its own (settings,
// database, group data and connection over a temporary data folder) whose "auto" server is it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include "vxnet/data.h"
#include "vxnet/net.h"
#include "vxstore/tests/store_fixture.h"

/// Runs the event loop until `done` holds or `ms` pass; whether it holds.
inline bool waitUntil(const std::function<bool()> &done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return done();
}

class LocalServer {
 public:
  LocalServer() {
    process_.start(QStringLiteral(VXSERVERD_PATH),
                   {"--listen", "127.0.0.1:0", "--print-port", "--data", dir_.filePath("data")});
    if (!process_.waitForStarted(10'000)) throw std::runtime_error("vxserverd did not start");
    if (!waitUntil([&] { return process_.canReadLine(); }, 10'000))
      throw std::runtime_error("vxserverd printed no port: " + process_.readAllStandardError().toStdString());
    base = QStringLiteral("http://127.0.0.1:%1").arg(process_.readLine().trimmed().toInt());
  }
  ~LocalServer() { stop(); }
  /// Stops the server by its process id.
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    process_.waitForFinished(10'000);
  }

  QString base;

 private:
  QTemporaryDir dir_;
  QProcess process_;
};

class NetTest : public StoreTest {
 protected:
  static void SetUpTestSuite() { server_ = new LocalServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static LocalServer &server() { return *server_; }

  void SetUp() override {
    StoreTest::SetUp();
    Net::bases().autoTest = server().base;
    start();
  }
  void TearDown() override {
    net.reset();
    data.reset();
    StoreTest::TearDown();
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

 private:
  static inline LocalServer *server_ = nullptr;
};
