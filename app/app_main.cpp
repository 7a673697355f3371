// The application library's entry. Until the shell is built it shows the empty engine view,
// learns its window name from the host and keeps the editor's channel "vx" client.
#include <QDebug>
#include <QWidget>
#include <memory>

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

QCoro::Task<> startWindow(PiWinMng *winMng) {
  try {
    co_await winMng->doWinInit();
  } catch (const std::exception &e) {
    qWarning("app: %s", e.what());
  }
}
}  // namespace

extern "C" VX_EXPORT void VxAppMain(const VxAppEngine *engine) {
  auto *view = static_cast<QWidget *>(engine->view);
  // Owned by the view: they go when the engine shuts down.
  new EngineGlobals(engine->messenger, view);
  auto *winMng = new PiWinMng(engine->messenger, view);
  winMng->initWinMng();
  startWindow(winMng);
}
