#include "host/engine_window.h"

#include "host/vx_win_mng.h"
#include "plugin/vx_plugin.h"

EngineWindow::~EngineWindow() {
  // The engine's shutdown removes its view from the window: the window must not offer that
  // event to the engine on its way out.
  if (window) window->topLevelFilter = nullptr;
  engine.reset();
  window.reset();
}

std::unique_ptr<EngineWindow> EngineWindow::open(const QString &title, QRect physical, bool firstEngine,
                                                 const QString &appImage,
                                                 const RegisterManager &registerManager, QString *error) {
  auto w = std::make_unique<EngineWindow>();
  w->window = std::make_unique<HostWindow>(title, physical);
  w->engine = std::make_unique<Engine>(engineCapabilities(firstEngine));
  w->ops = std::make_shared<HostWindowOps>(w->window.get());
  Engine *engine = w->engine.get();
  HostWindow *window = w->window.get();
  window->setContent(engine->view());
  window->topLevelFilter = [engine, window](QEvent *e) {
    return engine->offerTopLevelEvent(window->windowHandle(), e);
  };
  QObject::connect(engine->view(), &EngineView::firstFrame, [] { hostTrace("first frame\n"); });
  // The top-level window exists before the plug-ins look for it.
  window->winId();

  engine->registerPlugin(QStringLiteral("VxPlugin"), VxPluginRegisterWithRegistrar);
  registerManager(*engine, w->ops);
  window->claimResizeBand();
  if (!engine->runApp(appImage, error)) return nullptr;
  window->show();
  return w;
}
