#pragma once
// VxWinMng: the window manager plug-in of one engine on the channel "winMngPlugin".
//
// In the main process each engine's manager stands in the WinMngCore list. A note window runs in
// a process of its own; there the relay passes its engine's calls to the main process, which
// answers them for the note window's manager in the one list (NoteWindows, note_windows.h).
#include <QPointer>
#include <memory>

#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"
#include "host/win_mng_core.h"

#include "host/link_socket.h"

/// Writes a trace line to standard output at once.
void hostTrace(const QByteArray &line);

class VxWinMng : public EnginePlugin, public EngineLink {
 public:
  /// Registers a manager for the registrar's engine; the engine owns it.
  static void registerWith(const VxRegistrarHandle &registrar, WinMngCore &core);

  VxWinMng(const VxRegistrarHandle &registrar, WinMngCore &core);
  ~VxWinMng() override;
  void invoke(const QString &method, const QVariant &arguments,
              std::function<void(const MethodReply &)> onReply) override;

 private:
  PluginRegistrar registrar_;
  MethodChannel channel_;
  WinMngCore &core_;
  int id_;
};

/// The note window's side: the engine's "winMngPlugin" calls go to the main process over `link`,
/// except "getMousePos", which only this process can answer; the main process's calls for this
/// engine come back the same way.
class VxWinMngRelay : public EnginePlugin {
 public:
  static void registerWith(const VxRegistrarHandle &registrar, LinkSocket *link,
                           std::shared_ptr<WinOps> window);

  VxWinMngRelay(const VxRegistrarHandle &registrar, LinkSocket *link, std::shared_ptr<WinOps> window);
  ~VxWinMngRelay() override;

 private:
  PluginRegistrar registrar_;
  QPointer<LinkSocket> link_;
  std::shared_ptr<WinOps> window_;
};
