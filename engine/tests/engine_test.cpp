#include <gtest/gtest.h>

#include <QEvent>

#include "engine/engine.h"
#include "engine/plugin_registrar.h"

namespace {

TEST(Engine, FirstEngineGetsEveryServiceNoteWindowsTheReducedSet) {
  EXPECT_EQ(engineCapabilities(true), uint32_t(VX_CAP_ALL));
  const uint32_t note = engineCapabilities(false);
  EXPECT_EQ(note, uint32_t(VX_CAP_VX_PLUGIN | VX_CAP_WINDOW_SIZE | VX_CAP_WINDOW_MANAGER));
  EXPECT_FALSE(note & VX_CAP_TRAY_ICON);
}

struct Probe : EnginePlugin {
  Probe(const VxRegistrarHandle &h, std::vector<std::string> &log, std::string name)
      : registrar(h), log(log), name(std::move(name)) {}
  ~Probe() override { log.push_back("destroy " + name); }
  PluginRegistrar registrar;
  std::vector<std::string> &log;
  std::string name;
};

TEST(Engine, RegistrarOwnsPluginsAndRunsDelegatesInOrder) {
  std::vector<std::string> log;
  {
    Engine engine(VX_CAP_ALL);
    Probe *probes[2];
    for (int i = 0; i < 2; ++i) {
      const std::string name = "p" + std::to_string(i);
      const VxRegistrarHandle h = engine.registrar(QString::fromStdString(name));
      auto p = std::make_unique<Probe>(h, log, name);
      probes[i] = p.get();
      p->registrar.addTopLevelDelegate([&log, name](QWindow *, QEvent *e) {
        log.push_back(name + " sees");
        return e->type() == QEvent::Close && name == "p0";
      });
      PluginRegistrar::addPlugin(h, std::move(p));
    }
    EXPECT_EQ(engine.pluginCount(), 2);
    EXPECT_EQ(probes[0]->registrar.view(), engine.view());

    QEvent move(QEvent::Move), close(QEvent::Close);
    EXPECT_FALSE(engine.offerTopLevelEvent(nullptr, &move));
    EXPECT_TRUE(engine.offerTopLevelEvent(nullptr, &close));  // p0 handles it; p1 never sees it
    EXPECT_EQ(log, (std::vector<std::string>{"p0 sees", "p1 sees", "p0 sees"}));
    log.clear();
  }
  // The plug-ins go with the engine, the last registered first; their delegates go with them.
  EXPECT_EQ(log, (std::vector<std::string>{"destroy p1", "destroy p0"}));
}

TEST(Engine, RemovedDelegateSeesNothing) {
  Engine engine(VX_CAP_ALL);
  PluginRegistrar r(engine.registrar("x"));
  int seen = 0;
  const int id = r.addTopLevelDelegate([&](QWindow *, QEvent *) { return ++seen, false; });
  QEvent e(QEvent::Move);
  engine.offerTopLevelEvent(nullptr, &e);
  r.removeTopLevelDelegate(id);
  engine.offerTopLevelEvent(nullptr, &e);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(engine.delegateCount(), 0);
}

}  // namespace
