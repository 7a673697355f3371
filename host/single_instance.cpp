#include "host/single_instance.h"

#include <QLocalSocket>

#include "host/local_socket_path.h"

namespace {
constexpr int kWaitMs = 1000;
const QByteArray kFront = "front\n";
}  // namespace

SingleInstance::SingleInstance(int appId, QObject *parent) : QObject(parent) {
  const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
  name_ = localSocketPath(QStringLiteral("vellumix-host-%1-%2").arg(user).arg(appId));
}

bool SingleInstance::bringRunningForward() {
  QLocalSocket s;
  s.connectToServer(name_);
  if (!s.waitForConnected(kWaitMs)) return false;
  s.write(kFront);
  s.waitForBytesWritten(kWaitMs);
  s.disconnectFromServer();
  return true;
}

bool SingleInstance::listen(std::function<void()> bringForward) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this, bringForward] {
    while (QLocalSocket *s = server_.nextPendingConnection()) {
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      connect(s, &QLocalSocket::readyRead, this, [s, bringForward] {
        if (s->readAll().contains(kFront.trimmed())) bringForward();
      });
    }
  });
  if (server_.listen(name_)) return true;
  // A server left behind by a host that crashed: nobody answered on it, so it can go.
  QLocalServer::removeServer(name_);
  return server_.listen(name_);
}
