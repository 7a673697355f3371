#pragma once
// How long a program takes from its start to a line it prints: for the start-up benchmarks.
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

/// Starts `program` with `args` in `dir` and waits for a line holding `marker` on its standard
/// output (at most 30 seconds); the seconds it took, and in `seen` whether the line came. The
/// program is ended then.
inline double secondsToLine(const QString &program, const QStringList &args, const QString &dir,
                            const QByteArray &marker, bool *seen = nullptr) {
  QProcess p;
  p.setWorkingDirectory(dir);
  QElapsedTimer t;
  t.start();
  p.start(program, args);
  QByteArray out;
  while (!out.contains(marker) && t.elapsed() < 30'000) {
    p.waitForReadyRead(5);
    out += p.readAllStandardOutput();
    if (p.state() == QProcess::NotRunning) break;
  }
  const double s = t.nsecsElapsed() / 1e9;
  if (seen) *seen = out.contains(marker);
  p.kill();
  p.waitForFinished();
  return s;
}
