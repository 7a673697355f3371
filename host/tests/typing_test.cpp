// Text typed into a host window reaches the editor in it exactly once: the window plug-in turns
// the keys into channel events, the editor's channel client edits, and the keys themselves stop.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QTest>
#include <QVBoxLayout>

#include "app/vx_transport.h"
#include "engine/engine.h"
#include "host/host_window.h"
#include "plugin/vx_plugin.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_test_util.h"

namespace {

struct TypingTest : ::testing::Test, ViewFixture {
  HostWindow window{"typing", QRect(0, 0, 800, 600)};
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(VX_CAP_ALL);
  std::unique_ptr<ChannelVxTransport> transport;
  std::unique_ptr<Vx> vx;

  void SetUp() override {
    window.setContent(engine->view());
    window.topLevelFilter = [this](QEvent *e) {
      return engine->offerTopLevelEvent(window.windowHandle(), e);
    };
    window.winId();
    engine->registerPlugin("VxPlugin", VxPluginRegisterWithRegistrar);
    transport = std::make_unique<ChannelVxTransport>(engine->messenger(Engine::Side::app));
    vx = std::make_unique<Vx>(transport.get());
    vx->init();
    load(viewLinesRoot(3), [](VxeController &c) { c.useVx = true; });
    open(plainGroups(), {600, 400}, false);
    auto *layout = new QVBoxLayout(engine->view());
    layout->addWidget(view.get());
  }
  void TearDown() override {
    window.topLevelFilter = nullptr;
    close();
    vx.reset();
    transport.reset();
    engine.reset();
  }
  static void pump() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  QString line0() const { return doc->root()->children()[0]->text(); }
};

TEST_F(TypingTest, KeysAndInputMethodTextArriveOnce) {
  controller->updateSelection(TextSelection::collapsed(2));
  ASSERT_TRUE(takeKeyboardFocus(*view->host()));
  view->scopeDoKeyboardShow(true);
  ASSERT_TRUE(vx->hasEditingCallback());
  pump();  // the capture switch reaches the plug-in

  for (Qt::Key k : {Qt::Key_X, Qt::Key_Y}) QTest::keyClick(window.windowHandle(), k);
  pump();
  EXPECT_EQ(line0(), "lixyne 0");

  QInputMethodEvent composing("z", {});
  QApplication::sendEvent(view->host(), &composing);
  QInputMethodEvent commit;
  commit.setCommitString("z");
  QApplication::sendEvent(view->host(), &commit);
  pump();
  EXPECT_EQ(line0(), "lixyzne 0");
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(5));
}

}  // namespace
