#pragma once
// The local server as a process of its own, on a free loopback port, stopped by its process id.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <functional>
#include <stdexcept>

#include "testing/test_paths.h"
#include "testing/wait_for.h"

class LocalServer {
 public:
  LocalServer() {
    const int port = start(0);
    base = QStringLiteral("http://127.0.0.1:%1").arg(port);
  }
  ~LocalServer() { stop(); }
  /// Starts the stopped server again on its port, over the data it kept.
  void restart() {
    stop();
    start(QUrl(base).port());
  }
  /// Stops the server by its process id.
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    process_.waitForFinished(10'000);
  }

  QString base;
  /// The folder the server keeps its data in.
  QString dataPath() const { return dir_.filePath("data"); }

 private:
  /// Starts the process on `port` (0: a free one) and returns the port it listens on.
  int start(int port) {
    const QString listen = QStringLiteral("127.0.0.1:%1").arg(port);
    process_.start(QString::fromUtf8(vxTestPath("VXSERVERD_PATH")),
                   {"--listen", listen, "--print-port", "--data", dir_.filePath("data")});
    if (!process_.waitForStarted(10'000)) throw std::runtime_error("vxserverd did not start");
    if (!waitFor([&] { return process_.canReadLine(); }))
      throw std::runtime_error("vxserverd printed no port: " + process_.readAllStandardError().toStdString());
    return process_.readLine().trimmed().toInt();
  }

  QTemporaryDir dir_;
  QProcess process_;
};
