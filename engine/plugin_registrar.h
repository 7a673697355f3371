#pragma once
// PluginRegistrar: a plug-in's view of its engine, over the registrar's C handle.
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

#include "engine/binary_messenger.h"

/// What a registrar owns for its engine; destroyed when the engine shuts down.
class EnginePlugin {
 public:
  virtual ~EnginePlugin() = default;
};

class PluginRegistrar {
 public:
  /// True: the event is handled and goes no further.
  using TopLevelDelegate = std::function<bool(QWindow *window, QEvent *event)>;

  explicit PluginRegistrar(const VxRegistrarHandle &handle);
  ~PluginRegistrar();
  PluginRegistrar(const PluginRegistrar &) = delete;
  PluginRegistrar &operator=(const PluginRegistrar &) = delete;

  BinaryMessenger *messenger() { return &messenger_; }
  QWidget *view() const;
  int addTopLevelDelegate(TopLevelDelegate delegate);
  void removeTopLevelDelegate(int id);
  /// The engine owns `plugin` from now on, and with it this registrar (the plug-in keeps it).
  static void addPlugin(const VxRegistrarHandle &handle, std::unique_ptr<EnginePlugin> plugin);

 private:
  static int onTopLevel(void *user, void *window, void *event);

  VxRegistrarHandle handle_;
  BinaryMessenger messenger_;
  struct Slot {
    int id;
    TopLevelDelegate fn;
  };
  std::vector<std::unique_ptr<Slot>> delegates_;
};
