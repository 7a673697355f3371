#include "cobase/file_view.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <stdexcept>

#include "cobase/cl.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"

namespace {

const ClLogger logger("file_view");

void openFolder(const QString &path) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QProcess::startDetached(QStringLiteral("xdg-open"), {folder}))
    logger.w(QStringLiteral("cannot open the folder ") + folder);
}

void showInFileManager(const QString &path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return openFolder(path);
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
  auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, path] {
    if (watcher->isError()) openFolder(path);
    watcher->deleteLater();
  });
}

FileShower &fileShower() {
  static FileShower shower;
  return shower;
}

// The name as it will be used inside the folder; refuses anything that would lead elsewhere.
void checkPlainName(const QString &name) {
  const bool plain = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
                     !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0));
  if (!plain) throw ErrorMsg(ml("The file name is not valid"));
}

// "a.png" -> {"a", ".png"}; a leading point does not start an extension (".bashrc").
std::pair<QString, QString> splitExtension(const QString &name) {
  const qsizetype dot = name.lastIndexOf('.');
  if (dot <= 0) return {name, QString()};
  return {name.left(dot), name.mid(dot)};
}

void copyFile(const QString &source, const QString &target) {
  QFile file(source);
  if (!file.copy(target))
    throw std::runtime_error(
        ("Cannot copy " + source + " to " + target + ": " + file.errorString()).toStdString());
}

}  // namespace

bool compareFilesFull(const QString &pathA, const QString &pathB) {
  const QFileInfo a(pathA), b(pathB);
  if (!a.isFile() || !b.isFile() || a.size() != b.size()) return false;
  QFile fa(pathA), fb(pathB);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  return fa.readAll() == fb.readAll();
}

QString copyImageAndView(const QString &source, const QString &folder, const QString &name) {
  checkPlainName(name);
  const QDir dir(folder);
  QString used = dir.filePath(name);
  if (!compareFilesFull(source, used)) {
    const auto [stem, extension] = splitExtension(name);
    used.clear();
    for (int n = 1; n <= 99998 && used.isEmpty(); ++n) {
      const QString candidate =
          dir.filePath(stem + QStringLiteral(" (") + QString::number(n) + ')' + extension);
      if (!QFileInfo::exists(candidate)) {
        copyFile(source, candidate);
        used = candidate;
      } else if (compareFilesFull(source, candidate)) {
        used = candidate;
      }
    }
    if (used.isEmpty()) throw ErrorMsg(ml("Failed to prepare the file to download"));
  }
  if (fileShower())
    fileShower()(used);
  else
    showInFileManager(used);
  return used;
}

void setFileShower(FileShower shower) {
  fileShower() = std::move(shower);
}
