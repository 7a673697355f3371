#pragma once
// A temporary folder whose path is too long for a local socket's address (a little over a
// hundred bytes on Linux and macOS), as some machines' TMPDIR is.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

struct LongTempFolder {
  QTemporaryDir base;
  QString path = base.filePath(QStringLiteral("a-folder-that-makes-the-temporary-path-long/").repeated(4));
  LongTempFolder() { QDir().mkpath(path); }
};

/// TMPDIR is a long folder while it lives (for this process and the ones it starts); then it
/// is what it was.
struct LongTmpdir {
  LongTempFolder folder;
  const bool had = qEnvironmentVariableIsSet("TMPDIR");
  const QByteArray before = qgetenv("TMPDIR");
  LongTmpdir() { qputenv("TMPDIR", QFile::encodeName(folder.path)); }
  ~LongTmpdir() {
    if (had)
      qputenv("TMPDIR", before);
    else
      qunsetenv("TMPDIR");
  }
};
