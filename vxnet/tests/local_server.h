#pragma once
// The local server as a process of its own, on a free loopback port, stopped by its process id.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <stdexcept>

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
