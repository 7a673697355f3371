// The application library's entry. Until the shell is built it shows the empty engine view and
// learns its window name from the host.
#include <QDebug>
#include <QWidget>

#include "app/pi_win_mng.h"
#include "engine/vx_engine.h"

namespace {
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
  // Owned by the view: both go when the engine shuts down.
  auto *winMng = new PiWinMng(engine->messenger, view);
  winMng->initWinMng();
  startWindow(winMng);
}
