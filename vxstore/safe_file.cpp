#include "vxstore/safe_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <stdexcept>

#include "codb/store_file.h"

namespace {

[[noreturn]] void fail(const char *what, const QString &path, const QString &why) {
  throw std::runtime_error(QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, why).toStdString());
}

}  // namespace

void safeFileWrite(const QString &path, const QByteArray &bytes) {
  QSaveFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) fail("cannot write", path, fileFailReason(file.errorString()));
  if (!file.setPermissions(kPrivateFile)) fail("cannot protect", path, file.errorString());
  if (const std::optional<QString> why = fileWriteAll(file, bytes)) {
    file.cancelWriting();
    fail("cannot write", path, *why);
  }
  errno = 0;
  if (!file.commit()) fail("cannot write", path, fileFailReason(file.errorString()));
}

QByteArray safeFileRead(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) fail("cannot read", path, file.errorString());
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) fail("cannot read", path, file.errorString());
  return bytes;
}

void safeFileRemove(const QString &path) {
  QFile file(path);
  if (file.exists() && !file.remove()) fail("cannot remove", path, file.errorString());
}

void privateFolderMake(const QString &path) {
  errno = 0;
  if (!QDir().mkpath(path))
    fail("cannot create the folder", path, fileFailReason(QStringLiteral("not made")));
  errno = 0;
  if (!QFile::setPermissions(path, kPrivateFolder))
    fail("cannot protect the folder", path, fileFailReason(QStringLiteral("not changed")));
}
