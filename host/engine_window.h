#pragma once
// EngineWindow: a host window with one engine in it: the engine's plug-ins registered, the
// application library started in the engine view.
#include <QString>
#include <functional>
#include <memory>

#include "engine/engine.h"
#include "host/host_window.h"

struct EngineWindow {
  std::unique_ptr<Engine> engine;  // destroyed before the window, which holds the view
  std::unique_ptr<HostWindow> window;
  std::shared_ptr<HostWindowOps> ops;

  ~EngineWindow();

  /// Registers the engine's plug-ins: `vx_plugin` and then the window manager given by
  /// `registerWindowManager`.
  using RegisterManager = std::function<void(Engine &engine, const std::shared_ptr<WinOps> &window)>;

  /// Opens a visible engine window at `physical`; the first engine of the process gets every
  /// service. None when the application cannot be started (the reason is in `error`).
  static std::unique_ptr<EngineWindow> open(const QString &title, QRect physical, bool firstEngine,
                                            const QString &appImage, const RegisterManager &registerManager,
                                            QString *error = nullptr);
};
