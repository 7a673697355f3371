#include "host/local_socket_path.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/un.h>
#endif

QString localSocketPath(const QString &name) {
#ifdef Q_OS_UNIX
  const QString folders[] = {QDir::tempPath(), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                             QStringLiteral("/tmp")};
  for (const QString &folder : folders) {
    if (folder.isEmpty()) continue;
    const QString path = QDir(folder).filePath(name);
    if (size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path)) return path;
  }
#endif
  return name;
}
