#include "codb/store_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const char *what, const QString &path, const QString &why) {
  throw std::runtime_error(QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, why).toStdString());
}

}  // namespace

QString fileFailReason(const QString &fallback) {
  if (errno == ENOSPC) return QStringLiteral("the disk is full");
  return errno ? qt_error_string(errno) : fallback;
}

std::optional<QString> fileWriteAll(QFileDevice &file, const QByteArray &bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    errno = 0;
    const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
    // The rest is written again after a short write, until the system says why it stops.
    if (n <= 0) return fileFailReason(file.errorString());
    done += n;
  }
  errno = 0;
  if (!file.flush()) return fileFailReason(file.errorString());
  return std::nullopt;
}

QString freshFileCreate(const QString &folder, const QString &stem, const QString &ext) {
  // A name is passed over only when a file has it; any other failure would repeat for every name.
  constexpr int kTries = 10'000;
  const QDir dir(folder);
  for (int n = 1; n <= kTries; ++n) {
    const QString path = dir.filePath(stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + ext);
    QFile file(path);
    errno = 0;
    if (file.open(QIODevice::NewOnly | QIODevice::WriteOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
      return path;
    if (!QFileInfo::exists(path)) fail("cannot create", path, fileFailReason(file.errorString()));
  }
  fail("cannot create a file in", folder, QStringLiteral("every name of %1%2 is taken").arg(stem, ext));
}

void fileCopyInto(const QString &from, const QString &to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) fail("cannot read", from, in.errorString());
  QFile out(to);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail("cannot write", to, out.errorString());
  constexpr qint64 kChunk = 1 << 20;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    if (in.error() != QFileDevice::NoError) fail("cannot read", from, in.errorString());
    if (const std::optional<QString> why = fileWriteAll(out, chunk)) fail("cannot write", to, *why);
  }
}
