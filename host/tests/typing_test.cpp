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
#include "testing/wait_for.h"
#include "vxedit/lines/paragraph.h"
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
  QString lineText(size_t i) const { return doc->root()->children()[i]->text(); }
  /// Focuses the editor and waits until its key capture has reached the plug-in: F12 (no
  /// shortcut, no text) arrives at the channel client once it is on.
  bool captureKeys() {
    if (!takeKeyboardFocus(*view->host())) return false;
    view->scopeDoKeyboardShow(true);
    return captureReached();
  }
  /// Waits until the editor's key capture has reached the plug-in.
  bool captureReached() {
    if (!vx->hasEditingCallback()) return false;
    constexpr int kVkF12 = 0x7B;
    return waitFor([&] {
      QTest::keyClick(window.windowHandle(), Qt::Key_F12);
      QCoreApplication::processEvents();
      return vx->lastKey().vk == kVkF12;
    });
  }
  /// A key with Control held, as a keyboard sends it: the modifier's own press first.
  void controlChord(Qt::Key key, const QString &text, bool shift = false) {
    QWindow *w = window.windowHandle();
    const Qt::KeyboardModifiers mods = shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    QTest::keyPress(w, Qt::Key_Control);
    if (shift) QTest::keyPress(w, Qt::Key_Shift, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, w, key, text, mods);
    if (shift) QTest::keyRelease(w, Qt::Key_Shift, mods);
    QTest::keyRelease(w, Qt::Key_Control, Qt::ControlModifier);
  }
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

// A Control chord that no shortcut claims types nothing: X11 hands Ctrl+I over with a tab as
// its text and Ctrl+M with a carriage return, which once replaced the selection.
TEST_F(TypingTest, ControlChordsTypeNothing) {
  controller->updateSelection(TextSelection{1, 3, TextAffinity::downstream, false});
  ASSERT_TRUE(captureKeys());
  controlChord(Qt::Key_I, QStringLiteral("\t"));
  controlChord(Qt::Key_M, QStringLiteral("\r"));
  controlChord(Qt::Key_1, QStringLiteral("1"));
  // A plain key after them, through the same channel: once it has landed, so have they.
  QTest::keyClick(window.windowHandle(), Qt::Key_X);
  ASSERT_TRUE(waitFor([&] { return line0().contains('x'); })) << line0().toStdString();
  EXPECT_EQ(line0(), "lxe 0");
  EXPECT_EQ(doc->root()->children().size(), 3u);
}

// Control with End goes to the end of the note's last line and Control with Home to its start,
// whatever line the caret is in; typing goes on there.
TEST_F(TypingTest, ControlEndAndHomeGoToTheEndsOfTheNote) {
  controller->updateSelection(TextSelection::collapsed(2));
  ASSERT_TRUE(captureKeys());
  QWindow *w = window.windowHandle();
  controlChord(Qt::Key_End, QString());
  QTest::keyClick(w, Qt::Key_X);
  ASSERT_TRUE(waitFor([&] { return lineText(2).contains('x'); })) << lineText(2).toStdString();
  EXPECT_EQ(lineText(2), "line 2x");
  EXPECT_EQ(lineText(0), "line 0");

  controlChord(Qt::Key_Home, QString());
  QTest::keyClick(w, Qt::Key_Y);
  ASSERT_TRUE(waitFor([&] { return line0().contains('y'); })) << line0().toStdString();
  EXPECT_EQ(line0(), "yline 0");

  // With Shift the selection runs from the caret to the end.
  controlChord(Qt::Key_End, QString(), true);
  ASSERT_TRUE(waitFor([&] { return !controller->selection().isCollapsed(); }));
  EXPECT_EQ(controller->selection().base, 1);
  VxeLine *last = doc->root()->children()[2];
  EXPECT_EQ(controller->selection().extent, last->docOffset() + last->length());
}

// Typing over a selection shows the line as the document has it: once the deleted characters
// stayed on screen.
TEST_F(TypingTest, TypingOverASelectionShowsTheNewText) {
  controller->updateSelection(TextSelection::collapsed(6));  // the end of "line 0"
  ASSERT_TRUE(captureKeys());
  QWindow *w = window.windowHandle();
  QTest::keyClick(w, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(w, Qt::Key_Left, Qt::ShiftModifier);
  ASSERT_TRUE(waitFor([&] { return controller->selection().base - controller->selection().extent == 2; }));
  QTest::keyClick(w, Qt::Key_X);
  ASSERT_TRUE(waitFor([&] { return line0() == "linex"; })) << line0().toStdString();
  auto shown = [&] {
    QString text;
    for (RenderVxeParagraph *p : findAll<RenderVxeParagraph>(view->host()->root()))
      if (p->content().line == doc->root()->children()[0])
        for (const VxeTextSpan &s : p->content().span.children) text += s.text;
    return text;
  };
  EXPECT_TRUE(waitFor([&] { return shown() == "linex"; })) << shown().toStdString();
}

// Coming back to the window keeps the keyboard where it was: the editor that had it before
// another window took over gets the keys typed after the return, without a click into it.
TEST_F(TypingTest, TheEditorKeepsTheKeyboardOverAnotherWindowsTurn) {
  ASSERT_TRUE(takeKeyboardFocus(window));
  const QPoint inLine0 = view->host()->mapTo(&window, QPoint(30, 10));
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inLine0);
  ASSERT_TRUE(waitFor([&] { return vx->hasEditingCallback() && view->host()->hasFocus(); }));

  QWidget other;
  other.setGeometry(900, 0, 100, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_TRUE(waitFor([&] { return !vx->hasEditingCallback(); }));  // its capture went with it
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  EXPECT_TRUE(view->host()->hasFocus());
  ASSERT_TRUE(captureReached());
  const QString before = line0();
  QTest::keyClick(window.windowHandle(), Qt::Key_X);
  ASSERT_TRUE(waitFor([&] { return line0() != before; })) << line0().toStdString();
  EXPECT_EQ(line0().count('x'), 1) << line0().toStdString();
}

}  // namespace
