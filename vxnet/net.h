#pragma once
// `Net`: the application's one connection to the server. It probes the listed servers, opens a
// session, sends every command as a JSON POST to "/cmd", keeps the WebSocket of notices with its
// keep-alive tick (net_ws.cpp), and asks for file transfer addresses.
#include "cobase/cl.h"
#include "cobase/clock.h"
#include "cobase/coHttp.h"
#include "cobase/json.h"
#include "vxnet/res_error.h"
#include "vxproto/codes.h"
#include "vxproto/msg_account.h"
#include "vxproto/msg_data.h"

#include <QList>

#include <functional>
#include <map>
#include <optional>

struct Server {
  QString name;
  QString base;  // scheme, host and optional port, no trailing slash
};

/// The base addresses of the four servers and of the production publication pages:
/// configuration of the deliverable. Tests point "auto" (or "local") at a server of their own
/// before `Net::init`.
struct NetServerBases {
  QString local;
  QString dev;
  QString prod;
  QString autoTest;
  QString publish;     // published notes are at publish + "/publish/" + key
  QString publishDev;  // the same for the test server's pages
};

class Net : public HttpConn {
  Q_OBJECT
 public:
  static constexpr int kProbeLocalMs = 500;
  static constexpr int kProbeMs = 5'000;
  static constexpr int kKeepAliveMinutes = 15;

  /// Makes the connection (no server, no session) and installs it in the slot.
  Net();
  ~Net() override;
  static Net *g();
  /// The process-wide base addresses.
  static NetServerBases &bases();

  /// Lists the servers of the run type and the developer switches: "local", "dev", "prod",
  /// "auto", in that order, each when its rule holds.
  QCoro::Task<> init();
  /// Chooses the first listed server that answers a GET of "/cmd" with 2xx ("local" within
  /// 500 ms, the others within 5 s). None answering fails with "Server is down." and keeps an
  /// earlier choice.
  QCoro::Task<> initPost();
  /// Opens a session ("httpInit") and keeps its text.
  QCoro::Task<ResHttpInit> doHttpInit();
  /// `initPost` and `doHttpInit` until both succeed, 10 s between tries; gives up only once
  /// disposed (false then).
  QCoro::Task<bool> connectLoop();
  static constexpr int kConnectRetryMs = 10'000;

  /// Sends a command and reads its reply as the command's result.
  template <class Cmd>
  QCoro::Task<typename Cmd::Result> sendCmdR(Cmd cmd) {
    Json request = cmd.toJson();
    const Json reply = co_await sendMapCheck(std::move(request));
    co_return Cmd::genRes(reply);
  }
  /// Sends a command and returns the reply map.
  template <class Cmd>
  QCoro::Task<Json> sendCmd(Cmd cmd) {
    return sendMapCheck(cmd.toJson());
  }
  /// `sendMap`; a reply with "err" is thrown as ResError.
  QCoro::Task<Json> sendMapCheck(Json map);
  /// Adds "session", checks the map (netCheckCmd) and posts it to the current server's "/cmd".
  /// Without a current server it fails before anything is sent.
  QCoro::Task<Json> sendMap(Json map);
  /// Posts the map and returns the reply map; both are logged with secrets masked. Virtual so
  /// that tests can lose a request or its reply on the way.
  virtual QCoro::Task<Json> mapPost(QString address, Json map);

  /// Asks for an upload address for a local file and, when the reply's method is "https",
  /// uploads it there.
  QCoro::Task<ResFileUpload> doFileUpload(FileGroupType grpT, qint64 groupUid, qint64 referId, QString path,
                                          QString name, qint64 w, qint64 h);
  /// Downloads the file of `key` into `path`; the earlier file stays unless the whole body
  /// arrived.
  QCoro::Task<qint64> doFileDownload(qint64 groupUid, FileGroupType fType, Json key, QString path);

  /// Ends the connection's use: no socket is reopened after this, and every command still
  /// waiting for its answer fails with `DisposedError` before this returns.
  void dispose();

  // WebSocket (net_ws.cpp) ----------------------------------------------------------------------
  using NotiHandler = std::function<QCoro::Task<>(const Json &notice)>;
  /// Makes `handler` the owner of the notices of `type`; a later registration replaces it.
  void notiReg(const QString &type, NotiHandler handler);
  void notiUnreg(const QString &type);
  /// Opens the socket with the session (retried every 5 s while it fails).
  QCoro::Task<> wsInitMy();
  /// The socket address: the base with "ws://" or "wss://" and "/ws".
  static QString wsAddress(const QString &base);
  /// Handles one incoming frame. A frame that is not a JSON object, or a notice its owner
  /// refuses, fails.
  QCoro::Task<> wsHandleData(QString frame);
  /// The 1-second tick: every 15 minutes "alive" and a synchronisation of the personal group.
  void doTimer();
  /// Rebuilds session and socket after the server lost the session: closes the socket without
  /// the 5-second reconnect, runs `connectLoop`, then `onReinit` (the sign-in and list
  /// synchronisations of the login loop) or, without one, `wsInitMy`.
  QCoro::Task<> reinit();
  std::function<QCoro::Task<>()> onReinit;
  /// What the keep-alive starts; by default the personal group's synchronisation.
  std::function<QCoro::Task<>()> onKeepAlive;

  QList<Server> servers;
  std::optional<Server> current;
  std::optional<QString> session;
  std::optional<QString> devType;
  bool disposed = false;
  bool isNetInit = false;
  qint64 lastKeepAliveMs;

  const ClLogger logger{QStringLiteral("net")};

 signals:
  /// The socket opened or closed.
  void wsStateChanged(bool connected);

 protected:
  void wsProc(WsChannel *channel) override;
  void wsNoti() override;

 private:
  QCoro::Task<> wsHandleSafe(QString frame);
  std::map<QString, NotiHandler> notiHandlers_;
  CoTimer *keepAlive_ = nullptr;
};

/// The pre-send check of an upload of a modified item ("actMd"); other commands pass. Throws
/// "cmdModify: invalid cmd[err:..., map:...]" (and replaces the map's "d_data" by its size)
/// when the item or its parent still has a local id, or a note's attributes are not valid.
void netCheckCmd(Json &map);
