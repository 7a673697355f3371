// The application library's entry: once per engine it makes the channel clients, learns the
// window's name from the host and starts the application core in the engine's view.
#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "app/guarded.h"
#include "app/my_app.h"
#include "app/pi_win_mng.h"
#include "app/vx_transport.h"
#include "engine/vx_engine.h"
#include "vxedit/input/vx_channel.h"

namespace {
/// What the one-time initialisation of an engine makes: the channel "vx" client in the
/// process-wide slot. It lives as long as the engine's view.
class EngineGlobals : public QObject {
 public:
  EngineGlobals(VxMessengerHandle messenger, QObject *view)
      : QObject(view), transport_(messenger), vx_(&transport_) {
    vx_.init();
  }

 private:
  ChannelVxTransport transport_;
  Vx vx_;
};

/// Learns the window's name from the host, then starts the application core in the view.
QCoro::Task<> startWindow(PiWinMng *winMng, QPointer<QWidget> view) {
  try {
    co_await winMng->doWinInit();
  } catch (const std::exception &e) {
    qWarning("app: %s", e.what());
  }
  if (!view) co_return;
  if (!view->layout()) (new QVBoxLayout(view))->setContentsMargins(0, 0, 0, 0);
  appRestart(view, RunType::prod);
}
}  // namespace

extern "C" VX_EXPORT void VxAppMain(const VxAppEngine *engine) {
  auto *view = static_cast<QWidget *>(engine->view);
  // Owned by the view: they go when the engine shuts down.
  new EngineGlobals(engine->messenger, view);
  auto *winMng = new PiWinMng(engine->messenger, view);
  winMng->initWinMng();
  appSpawn(startWindow(winMng, view));
}
