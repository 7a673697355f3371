#include "vxserver/server.h"

#include <QTimer>
#include <cstdio>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "vxserver/file_blob_store.h"
#include "vxserver/http_front.h"
#include "vxserver/router.h"
#include "vxserver/sqlite_store.h"
#include "vxserver/ws_hub.h"

namespace vxserver {

namespace fs = std::filesystem;

std::string loadOrMakeSecretKey(const fs::path &dataDir) {
  const fs::path path = dataDir / "secret.key";
  if (std::ifstream in{path, std::ios::binary}) {
    std::string key((std::istreambuf_iterator<char>(in)), {});
    if (key.size() >= 32) return key;
  }
  const std::string key = newHmacKey();
  writePrivateFile(path, key);
  return key;
}

namespace {

// SQLite makes a database with the process's umask, and its -wal and -shm files with the
// database's own mode: made 0600 before SQLite opens it (an empty file is an empty database),
// and an older one made so again.
void makePrivate(const fs::path &db) {
  const int fd = ::open(db.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + db.string());
  ::close(fd);
  for (const char *suffix : {"", "-wal", "-shm"}) {
    std::error_code ignored;  // the -wal and -shm files exist only now and then
    fs::permissions(db.string() + suffix, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, ignored);
  }
}

}  // namespace

VxServer::VxServer(ServerOptions options, QObject *parent) : QObject(parent), options_(std::move(options)) {
  if (!options_.log)
    options_.log = [](const std::string &line) { std::fprintf(stderr, "vxserverd: %s\n", line.c_str()); };
  fs::create_directories(options_.dataDir);
  fs::permissions(options_.dataDir, fs::perms::owner_all, fs::perm_options::replace);
  Clock *clock = options_.clock;
  if (!clock) {
    ownClock_ = std::make_unique<SystemClock>();
    clock = ownClock_.get();
  }
  const fs::path db = options_.dataDir / "server.db";
  makePrivate(db);
  store_ = std::make_unique<SqliteStore>(db.string());
  blobs_ = std::make_unique<FileBlobStore>(options_.dataDir);
  hub_ = new WsHub(*store_, *clock, options_.limits, options_.log, this);
  ServerConfig config{"", loadOrMakeSecretKey(options_.dataDir), options_.pwCost, options_.limits};
  router_ = std::make_unique<Router>(Services{*store_, *hub_, *blobs_, *clock, config});
  router_->seed();
  hub_->onClosed = [this](const std::string &session) { router_->socketClosed(session); };
  auto *jointStore = new QTimer(this);
  connect(jointStore, &QTimer::timeout, this, [this] { router_->jointStore(); });
  jointStore->start(Router::kJointStoreMs);
  front_ = new HttpFront(*router_, *hub_, options_.log, this);
}

VxServer::~VxServer() {
  hub_->onClosed = nullptr;  // the sockets closing now leave nothing to tell
  delete front_;
  delete hub_;
}

bool VxServer::start(QString *error) {
  if (!front_->listen(options_.address, options_.port, error)) return false;
  router_->services().config.baseUrl = baseUrl();
  return true;
}

quint16 VxServer::port() const {
  return front_->port();
}

int64_t VxServer::bodyBytesHeld() const {
  return front_->bodyBytesHeld();
}

std::string VxServer::baseUrl() const {
  QString host = options_.address.toString();
  if (options_.address.protocol() == QAbstractSocket::IPv6Protocol) host = "[" + host + "]";
  return "http://" + host.toStdString() + ":" + std::to_string(port());
}

Router &VxServer::router() {
  return *router_;
}
SqliteStore &VxServer::store() {
  return *store_;
}
WsHub &VxServer::hub() {
  return *hub_;
}

}  // namespace vxserver
