#pragma once
// The whole local server in one object: the data folder (server.db, secret.key, files/,
// reports/), the store, the router, the WebSocket hub and the HTTP front, on the caller's event
// loop. vxserverd and the tests both start it this way.
#include <QHostAddress>
#include <QObject>
#include <filesystem>
#include <memory>

#include "vxserver/services.h"

namespace vxserver {

class SqliteStore;
class FileBlobStore;
class Router;
class WsHub;
class HttpFront;

struct ServerOptions {
  std::filesystem::path dataDir;
  QHostAddress address = QHostAddress::LocalHost;
  quint16 port = 0;  // 0: a free port
  PwHashCost pwCost = PwHashCost::interactive();
  Limits limits;
  Clock *clock = nullptr;                        // none: the system clock
  std::function<void(const std::string &)> log;  // none: standard error
};

class VxServer : public QObject {
  Q_OBJECT
 public:
  /// Opens the data folder and the database (creating both when missing) and seeds it once.
  explicit VxServer(ServerOptions options, QObject *parent = nullptr);
  ~VxServer() override;

  /// Starts listening; false with the reason in `error`.
  bool start(QString *error = nullptr);
  quint16 port() const;
  /// The bytes of request and download bodies the HTTP front holds now (for tests).
  int64_t bodyBytesHeld() const;
  /// The base address file URLs are built from.
  std::string baseUrl() const;

  Router &router();
  SqliteStore &store();
  WsHub &hub();

 private:
  ServerOptions options_;
  std::unique_ptr<Clock> ownClock_;
  std::unique_ptr<SqliteStore> store_;
  std::unique_ptr<FileBlobStore> blobs_;
  WsHub *hub_ = nullptr;
  std::unique_ptr<Router> router_;
  HttpFront *front_ = nullptr;
};

/// The HMAC key in `dataDir`/secret.key (0600), made on first use.
std::string loadOrMakeSecretKey(const std::filesystem::path &dataDir);

}  // namespace vxserver
