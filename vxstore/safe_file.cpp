#include "vxstore/safe_file.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const char *what, const QString &path, const QString &why) {
  throw std::runtime_error(QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, why).toStdString());
}

}  // namespace

void safeFileWrite(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) fail("cannot write", path, file.errorString());
  if (permissions && !file.setPermissions(permissions)) fail("cannot protect", path, file.errorString());
  if (file.write(bytes) != bytes.size()) {
    const QString why = file.errorString();
    file.cancelWriting();
    fail("cannot write", path, why);
  }
  if (!file.commit()) fail("cannot write", path, file.errorString());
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
