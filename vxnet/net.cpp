#include "vxnet/net.h"

#include <QPointer>

#include "cobase/errormsg.h"
#include "cobase/http_get.h"
#include "cobase/single.h"
#include "cobase/utils.h"
#include "vxnet/net_log.h"
#include "vxproto/msg_account.h"
#include "vxproto/wire.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <utility>

namespace {

Net *netSlot = nullptr;

// The answer of one probe: its status, 408 for a time-out.
QCoro::Task<int> probe(QString address, int timeoutMs) {
  static const QString kTimeout = QStringLiteral("probe time-out");
  // Locals, not temporaries, go into the awaited call: g++ 12 mishandles braced temporaries
  // there.
  const QUrl url(address);
  FramedRequest request;
  FramedTimeouts timeouts{timeoutMs, kTimeout, timeoutMs, kTimeout};
  FramedSink sink{[](const HttpAnswerReader::Head &) {}, [](const QByteArray &) {}};
  int status = 0;
  try {
    const HttpAnswerReader::Head head = co_await framedFetch(url, request, timeouts, sink);
    status = head.status;
  } catch (const std::runtime_error &e) {
    if (!QString::fromUtf8(e.what()).contains(kTimeout)) throw;
    status = 408;
  }
  co_return status;
}

}  // namespace

Net::Net() : lastKeepAliveMs(CoClock::nowMs()) {
  netSlot = this;
}

Net::~Net() {
  if (netSlot == this) netSlot = nullptr;
}

Net *Net::g() {
  return netSlot;
}

NetServerBases &Net::bases() {
  static NetServerBases b{QStringLiteral("http://127.0.0.1:29018"), QStringLiteral(VX_SERVER_DEV),
                          QStringLiteral(VX_SERVER_PROD),           QStringLiteral("http://127.0.0.1:59019"),
                          QStringLiteral(VX_PUBLISH_BASE),          QStringLiteral(VX_PUBLISH_BASE_DEV)};
  return b;
}

QCoro::Task<> Net::init() {
  const NetServerBases &b = bases();
  const bool prod = Single::runType == RunType::prod;
  const Setting *setting = Setting::g();
  const CfgDevMode dev = setting ? setting->cfgDev().switches() : CfgDevMode{};
  if (prod && dev.localSer && setting && setting->isDev())
    servers.push_back({QStringLiteral("local"), b.local});
  if (prod && dev.devServer) servers.push_back({QStringLiteral("dev"), b.dev});
  if (prod && !dev.devServer) servers.push_back({QStringLiteral("prod"), b.prod});
  if (!prod) servers.push_back({QStringLiteral("auto"), b.autoTest});
  co_return;
}

QCoro::Task<> Net::initPost() {
  // A probe is no command of the connection (dispose does not end it): when its answer comes
  // after the connection was dropped, nothing of it is touched.
  QPointer<Net> self(this);
  std::optional<Server> chosen;
  for (const Server &s : servers) {
    const QString address = s.base + QStringLiteral("/cmd");
    logger.d(QStringLiteral("try - ") + s.name + " " + address + "...");
    try {
      const int status = co_await probe(address, s.name == QLatin1String("local") ? kProbeLocalMs : kProbeMs);
      if (!self) throw DisposedError("the connection was dropped during its probe");
      if (status >= 200 && status <= 299) {
        logger.w(QStringLiteral("select server - ") + s.name);
        chosen = s;
        break;
      }
      logger.d(QStringLiteral("initPost - failure %1").arg(status));
    } catch (const DisposedError &) {
      throw;
    } catch (const std::runtime_error &e) {
      if (!self) throw DisposedError("the connection was dropped during its probe");
      logger.d(QStringLiteral("initPost - exc: ") + QString::fromUtf8(e.what()));
    }
  }
  if (chosen) current = chosen;
  if (!current) throw std::runtime_error("Server is down.");
  Setting *setting = Setting::g();
  setting->netServerName = current->name;
  const Db *db = Db::g();
  if (db && db->dbName() != current->name) {
    logger.e(QStringLiteral("server is changed - ") + setting->cfgInit().serverName + " -> " + current->name);
    setting->cfgInit().serverName = current->name;
    co_await setting->cfgInitSave();
  }
}

QCoro::Task<ResHttpInit> Net::doHttpInit() {
  const Setting *setting = Setting::g();
  CmdHttpInit cmd;
  cmd.ver = versionName2Code(QStringLiteral(VX_APP_VERSION));
  if (setting && setting->channel() == QStringLiteral("beta"))
    cmd.appType = QStringLiteral("B");
  else if (setting && setting->cfgDev().switches().dev)
    cmd.appType = QStringLiteral("D");
  else
    cmd.appType = QStringLiteral("P");
  devType = QStringLiteral("win");
  ResHttpInit res = co_await sendCmdR(cmd);
  session = res.session;
  co_return res;
}

QCoro::Task<Json> Net::sendMapCheck(Json map) {
  Json reply = co_await sendMap(std::move(map));
  if (reply.contains("err")) throw ResError::fromReply(reply);
  co_return reply;
}

QCoro::Task<Json> Net::sendMap(Json map) {
  map["session"] = session ? Json(session->toStdString()) : Json(nullptr);
  if (!current) throw std::runtime_error("no server is chosen");
  const QString address = current->base + QStringLiteral("/cmd");
  netCheckCmd(map);
  auto result = co_await mapPost(address, std::move(map));
  co_return result;
}

QCoro::Task<Json> Net::mapPost(QString address, Json map) {
  const QString text = QString::fromStdString(map.dump(-1, ' ', false, Json::error_handler_t::strict));
  logger.w(QStringLiteral("post[uri:%1 sz:%2] - ").arg(address).arg(text.size()) + strLimit(logText(map)));
  QElapsedTimer clock;
  clock.start();
  QUrl url(address);
  const QString body = co_await httpPost(std::move(url), text);
  const QString head = QStringLiteral("res[t:%1, len:%2] - ").arg(clock.elapsed()).arg(body.size());
  // Parsed once: the log line is made from the parsed reply, a page of notes being megabytes.
  Json reply;
  try {
    reply = wireParse(body.toStdString());
  } catch (const std::exception &) {
    // Not JSON: its first 500 characters hold no value the server gave under a secret key name
    // but by chance.
    logger.w(head + body.left(500));
    throw;
  }
  logger.w(head + logText(reply, 500));
  if (!reply.is_object()) throw std::runtime_error("the reply is not a JSON object");
  co_return reply;
}

QCoro::Task<ResFileUpload> Net::doFileUpload(FileGroupType grpT, qint64 groupUid, qint64 referId,
                                             QString path, QString name, qint64 w, qint64 h) {
  const QFileInfo info(path);
  if (!info.isFile()) throw std::runtime_error("no file to upload: " + path.toStdString());
  CmdFileUpload cmd;
  cmd.groupUid = groupUid;
  cmd.referId = referId;
  cmd.name = name;
  cmd.size = info.size();
  cmd.grpT = grpT;
  cmd.w = w;
  cmd.h = h;
  const Json reply = co_await sendCmd(cmd);
  const ResFileUpload res = ResFileUpload::fromJson(reply);
  if (res.method == QLatin1String("https")) {
    QString fieldName = QStringLiteral("binaryFile");
    co_await uploadFile(res.url, std::move(fieldName), path);
  }
  co_return res;
}

QCoro::Task<qint64> Net::doFileDownload(qint64 groupUid, FileGroupType fType, Json key, QString path) {
  CmdFileDownload cmd;
  cmd.groupUid = groupUid;
  cmd.fType = fType;
  cmd.key = std::move(key);
  const ResFileDownload res = co_await sendCmdR(cmd);
  auto result = co_await httpDownload(res.url, path);
  co_return result;
}

void Net::dispose() {
  disposed = true;
  // Their awaiters unwind now, while everything they belong to still exists.
  abortRequests();
  client.clearAccessCache();
}

void netCheckCmd(Json &map) {
  if (map.value("type", Json()) != "actMd") return;
  // Read with an empty content in its place: nothing here looks at it, and a note's text is
  // not parsed again only to be sent.
  std::optional<Json> content;
  if (auto it = map.find("d_data"); it != map.end() && it->is_string())
    content = std::exchange(*it, Json("{}"));
  const CmdModify cmd = CmdModify::fromJson(map);
  if (content) map["d_data"] = std::move(*content);
  QString error;
  if (cmd.d_dataId < 10000)
    error = QStringLiteral("d_dataId < 10000");
  else if (cmd.d_pid != 0 && cmd.d_pid < 10000)
    error = QStringLiteral("d_pid is < 10000");
  if (cmd.d_type == DataType::ki) {
    auto text = [](const Json &v) {
      return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
    };
    if (auto t = cmd.d_attr.find("type"); t != cmd.d_attr.end() && *t == "ki")
      error = QStringLiteral("invalid ktype[") + text(*t) + "]";
    if (auto links = cmd.d_attr.find("links"); links != cmd.d_attr.end() && links->is_array()) {
      for (const Json &link : *links) {
        const Json type = link.value("type", Json());
        const Json dt = link.value("dt", Json());
        if (!type.is_string() || !LinkType::fromStr(text(type)).known())
          error = QStringLiteral("invalid links.type[") + text(type) + "]";
        if (!dt.is_string() || !DataType::fromStr(text(dt)).known())
          error = QStringLiteral("invalid links.type[") + text(dt) + "]";
      }
    }
  }
  if (error.isEmpty()) return;
  const Json data = map.value("d_data", Json(""));
  const qsizetype size = data.is_string() ? QString::fromStdString(data.get<std::string>()).size() : 0;
  map["d_data"] = QStringLiteral("...skipped[sz:%1]...").arg(size).toStdString();
  throw std::runtime_error(
      QStringLiteral("cmdModify: invalid cmd[err:%1, map:%2]").arg(error, logText(map)).toStdString());
}
