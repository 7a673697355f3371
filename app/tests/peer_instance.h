#pragma once
// A second instance of the application (the test program app_peer) in a folder of its own, as
// another desk would run it; the test follows what it says on its standard output.
#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "vxnet/tests/local_server.h"

class PeerInstance {
 public:
  /// Starts `program` with `args` (offscreen, its data under a folder of its own) and waits
  /// until it says "ready" or ends; false when it never said it.
  bool startReady(const QString &program, const QStringList &args) {
    if (!dir_.isValid()) return false;
    const QString cwd = dir_.filePath(QStringLiteral("cwd"));
    QDir().mkpath(cwd);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LOCALAPPDATA"), dir_.filePath(QStringLiteral("local")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(cwd);
    process.start(program, args);
    if (!process.waitForStarted(10'000)) return false;
    waitFor([&] { return hasSaid("ready") || process.state() == QProcess::NotRunning; }, 60'000);
    return hasSaid("ready");
  }
  /// Whether it has said `line` so far.
  bool hasSaid(const char *line) {
    said_ += process.readAllStandardOutput();
    return said_.contains(line);
  }
  /// Waits until it has ended.
  bool waitEnded() {
    return waitFor([&] { return process.state() == QProcess::NotRunning; });
  }
  std::string errors() { return process.readAllStandardError().toStdString(); }

  QProcess process;

 private:
  QTemporaryDir dir_;
  QByteArray said_;
};
