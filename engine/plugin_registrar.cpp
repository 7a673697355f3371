#include "engine/plugin_registrar.h"

PluginRegistrar::PluginRegistrar(const VxRegistrarHandle &handle)
    : handle_(handle), messenger_(handle.api->messenger(handle.registrar)) {}

PluginRegistrar::~PluginRegistrar() {
  for (const auto &d : delegates_) handle_.api->removeTopLevelDelegate(handle_.registrar, d->id);
}

QWidget *PluginRegistrar::view() const {
  return static_cast<QWidget *>(handle_.api->view(handle_.registrar));
}

int PluginRegistrar::addTopLevelDelegate(TopLevelDelegate delegate) {
  auto slot = std::make_unique<Slot>(Slot{-1, std::move(delegate)});
  slot->id = handle_.api->addTopLevelDelegate(handle_.registrar, onTopLevel, slot.get());
  const int id = slot->id;
  delegates_.push_back(std::move(slot));
  return id;
}

void PluginRegistrar::removeTopLevelDelegate(int id) {
  handle_.api->removeTopLevelDelegate(handle_.registrar, id);
  std::erase_if(delegates_, [id](const auto &d) { return d->id == id; });
}

void PluginRegistrar::addPlugin(const VxRegistrarHandle &handle, std::unique_ptr<EnginePlugin> plugin) {
  handle.api->addPlugin(handle.registrar, plugin.release(),
                        [](void *p) { delete static_cast<EnginePlugin *>(p); });
}

int PluginRegistrar::onTopLevel(void *user, void *window, void *event) {
  auto *slot = static_cast<Slot *>(user);
  return slot->fn(static_cast<QWindow *>(window), static_cast<QEvent *>(event)) ? 1 : 0;
}
