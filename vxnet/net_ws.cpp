// The WebSocket of notices: opening with the session, dispatch to the owners, the end handler's
// reconnect rule, the keep-alive tick and the rebuild after a lost session.
#include "vxnet/net.h"

#include <QNetworkRequest>
#include <QPointer>

#include "vxnet/net_log.h"
#include "vxproto/wire.h"

namespace {

// Runs a task that nobody awaits; its failure is logged, never lost. The logger is a copy: the
// connection may be gone when the task ends.
QCoro::Task<> detached(ClLogger logger, QString what, std::function<QCoro::Task<>()> work) {
  try {
    co_await work();
  } catch (const std::exception &e) {
    logger.ex(what, e);
  }
}

}  // namespace

void Net::notiReg(const QString &type, NotiHandler handler) {
  notiHandlers_[type] = std::move(handler);
}

void Net::notiUnreg(const QString &type) {
  notiHandlers_.erase(type);
}

QString Net::wsAddress(const QString &base) {
  const qsizetype sep = base.indexOf(QStringLiteral("://"));
  const bool secure = base.startsWith(QStringLiteral("https"), Qt::CaseInsensitive);
  return (secure ? QStringLiteral("wss://") : QStringLiteral("ws://")) + base.mid(sep < 0 ? 0 : sep + 3) +
         QStringLiteral("/ws");
}

QCoro::Task<> Net::wsInitMy() {
  auto work = [&]() -> QCoro::Task<std::unique_ptr<WsChannel>> {
    try {
      if (!current) throw std::runtime_error("no server is chosen");
      const QString address = wsAddress(current->base);
      logger.w(QStringLiteral("ws init - ") + address + "(session:" + (session ? kLogMask : "null") + ")");
      if (!session) throw std::runtime_error("no session");
      QNetworkRequest request{QUrl(address)};
      request.setRawHeader("auth", session->toUtf8());
      auto result = co_await wsOpen(request);
      co_return result;
    } catch (const ResError &e) {
      logger.w(QStringLiteral("ws resErr - ") + e.toString());
      throw;
    } catch (const std::exception &e) {
      logger.w(QStringLiteral("ws exc - ") + QString::fromUtf8(e.what()));
      throw;
    }
  };
  co_await wsInit(work);
}

void Net::wsProc(WsChannel *channel) {
  isNetInit = false;
  delete keepAlive_;
  keepAlive_ = new CoTimer(this);
  connect(keepAlive_, &CoTimer::timeout, this, &Net::doTimer);
  keepAlive_->start(1000);
  connect(channel, &WsChannel::textMessageReceived, channel, [this](const QString &frame) {
    detached(logger, QStringLiteral("ws noti failed"), [this, frame] { return wsHandleData(frame); });
  });
  connect(channel, &WsChannel::binaryMessageReceived, channel,
          [this](const QByteArray &) { logger.e(QStringLiteral("ws noti: a frame that is not text")); });
  connect(channel, &WsChannel::disconnected, channel, [this, channel] {
    if (!channel->errorString().isEmpty()) logger.d(QStringLiteral("ws err - ") + channel->errorString());
    // The base forgets an ended channel before this runs: still connected means a newer
    // channel is open (this one was replaced during a rebuild), and its tick stays.
    if (connected()) return;
    delete keepAlive_;
    keepAlive_ = nullptr;
    logger.d(QStringLiteral("ws done ") + CoClock::now().toLocalTime().toString(Qt::ISODate));
    if (disposed || isNetInit) {
      logger.d(QStringLiteral("ws done - no retry wsReconnect() - disposed:%1, isNetInit:%2")
                   .arg(disposed)
                   .arg(isNetInit));
      return;
    }
    detached(logger, QStringLiteral("ws reconnect failed"), [this] { return wsReconnect(); });
  });
  logger.w(QStringLiteral("ws connected"));
}

void Net::wsNoti() {
  emit wsStateChanged(connected());
}

QCoro::Task<> Net::wsHandleData(QString frame) {
  const Json notice = wireParse(frame.toStdString());
  if (!notice.is_object()) throw std::runtime_error("ws noti: not a JSON object");
  logger.d([&] { return QStringLiteral("ws noti - ") + logText(notice); });
  if (notice.contains("err")) {
    const QString err = QString::fromStdString(notice.value("err", Json("")).dump());
    const Json code = notice.value("errCode", Json(nullptr));
    if (code == "noSession") {
      co_await reinit();
      co_return;
    }
    logger.d(QStringLiteral("ws noti: error - ") + err + "[" + QString::fromStdString(code.dump()) + "]");
    co_return;
  }
  const Json type = notice.value("type", Json(nullptr));
  auto it = type.is_string() ? notiHandlers_.find(QString::fromStdString(type.get<std::string>()))
                             : notiHandlers_.end();
  if (it == notiHandlers_.end()) {
    logger.d(QStringLiteral("ws noti: unknown type[") + logText(notice) + "]");
    co_return;
  }
  const NotiHandler handler = it->second;  // the handler may replace itself
  co_await handler(notice);
}

void Net::doTimer() {
  const qint64 now = CoClock::nowMs();
  if ((now - lastKeepAliveMs) / 60'000 < kKeepAliveMinutes) return;
  lastKeepAliveMs = now;
  logger.d(QStringLiteral("doTimer - syncAll"));
  if (WsChannel *ws = channel()) ws->sendTextMessage(QStringLiteral("alive"));
  if (onKeepAlive) detached(logger, QStringLiteral("keep-alive sync failed"), onKeepAlive);
}

QCoro::Task<> Net::reinit() {
  isNetInit = true;
  co_await wsClose();
  const bool connectedAgain = co_await connectLoop();
  if (!connectedAgain) co_return;
  if (onReinit)
    co_await onReinit();
  else
    co_await wsInitMy();
}

QCoro::Task<bool> Net::connectLoop() {
  // The connection may be disposed and dropped while this waits: it then leaves at once.
  QPointer<Net> self(this);
  while (!disposed) {
    try {
      co_await initPost();
      co_await doHttpInit();
      co_return true;
    } catch (const std::exception &e) {
      if (!self) co_return false;
      logger.w(QStringLiteral("connect failed - ") + errorText(e));
    }
    if (disposed) break;
    co_await CoTimer::delay(kConnectRetryMs);
    if (!self) co_return false;
  }
  co_return false;
}
