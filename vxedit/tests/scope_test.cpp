#include <gtest/gtest.h>

#include "render/render_proxy.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/tests/view_test_util.h"

namespace {
class ScopeTest : public ::testing::Test {
 protected:
  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override { CoClock::setReal(); }
};

struct Overlay : VxeOverlayView {
  bool shown = true;
  std::optional<int> offset;
  int hides = 0;
  bool editToolShown() const override { return shown; }
  void editToolShow() override { shown = true; }
  void editToolHide() override { ++hides, shown = false; }
  std::optional<int> editToolOffset() const override { return offset; }
  std::optional<QPointF> movePos() const override { return std::nullopt; }
  QRectF globalRect() const override { return {}; }
  void lineBtnRefresh() override {}
};
}  // namespace

TEST_F(ScopeTest, CaretBlinksOnlyWhileFocusedWithACaret) {
  CursorTimer t;
  FocusedHost window;
  FocusNode node;
  int changes = 0;
  QObject::connect(&t.visible, &MyValueNotifier::changed, [&] { ++changes; });
  t.startOrStop(&node, true);
  EXPECT_FALSE(t.isRunning());
  node.requestFocus(&window.host);
  t.startOrStop(&node, true);
  ASSERT_TRUE(t.isRunning());
  EXPECT_TRUE(t.visible.value());
  CoClock::advance(500);
  EXPECT_FALSE(t.visible.value());
  CoClock::advance(500);
  EXPECT_TRUE(t.visible.value());
  t.updateValueForce();  // visible already: notified anyway
  EXPECT_EQ(changes, 4);
  t.startOrStop(&node, false);
  EXPECT_FALSE(t.isRunning());
  EXPECT_FALSE(t.visible.value());
  CoClock::advance(2000);
  EXPECT_EQ(changes, 5);  // no tick after stop
  t.stop();
  EXPECT_FALSE(t.visible.value());
}

TEST_F(ScopeTest, EditModeNotifiesOnlyOnAChangedFlag) {
  VxeDocUi doc;
  VxeController c(&doc, InterfaceMode::mouse);
  FocusedHost window;
  FocusNode node;
  VxeScope scope(&c, &node, nullptr, nullptr, VxeEditMode::editable());
  int n = 0;
  scope.notifier.addListener(&scope, [&] { ++n; });
  scope.setEditMode(VxeEditMode::editable());
  EXPECT_EQ(n, 0);
  scope.setEditMode(VxeEditMode{true, true, false});
  EXPECT_EQ(n, 1);
  node.requestFocus(&window.host);  // a selectable editor notifies focus changes
  EXPECT_EQ(n, 2);
  EXPECT_EQ(scope.focusOwner(), FocusOwner::editor);
  EXPECT_EQ(c.scope, &scope);
  EXPECT_EQ(doc.scope, &scope);
}

TEST_F(ScopeTest, KeyboardShownOnceAndToolbarClosedByACaretMove) {
  VxeDocUi doc;
  VxeController c(&doc, InterfaceMode::mouse);
  VxeScope scope(&c, nullptr, nullptr, nullptr, VxeEditMode::editable());
  Overlay overlay;
  scope.selectionKey.attach(&overlay);
  int n = 0;
  scope.notifier.addListener(&scope, [&] { ++n; });
  overlay.offset = 0;
  scope.onUpdateSelection(true);
  scope.onUpdateSelection(true);
  EXPECT_EQ(c.keyboardCount, 1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(overlay.hides, 0);  // the caret is where the toolbar was opened
  overlay.offset = 3;
  scope.onUpdateSelection(false);
  EXPECT_EQ(overlay.hides, 1);
  scope.selectionKey.detach(&overlay);
}

TEST_F(ScopeTest, DisposingAnOldScopeLeavesTheNewerLinkAlone) {
  VxeDocUi doc;
  VxeController c(&doc, InterfaceMode::mouse);
  auto older = std::make_unique<VxeScope>(&c, nullptr, nullptr, nullptr, VxeEditMode::editable());
  VxeScope newer(&c, nullptr, nullptr, nullptr, VxeEditMode::editable());
  older.reset();
  EXPECT_EQ(c.scope, &newer);
  EXPECT_EQ(doc.scope, &newer);
}

TEST_F(ScopeTest, ViewsFindTheScopeOfTheNearestAccess) {
  VxeDocUi doc;
  VxeController c(&doc, InterfaceMode::mouse);
  VxeScope scope(&c, nullptr, nullptr, nullptr, VxeEditMode::editable());
  struct Access : RenderProxyBox, VxeScopeAccess {
    VxeScope *s;
    explicit Access(VxeScope *s) : s(s) {}
    VxeScope *scope() const override { return s; }
  };
  Access root(&scope);
  auto *middle = new RenderProxyBox;
  root.insertChild(std::unique_ptr<RenderBox>(middle));
  auto *leaf = new RenderProxyBox;
  middle->insertChild(std::unique_ptr<RenderBox>(leaf));
  EXPECT_EQ(VxeScope::of(leaf), &scope);
  EXPECT_EQ(VxeScope::of(&root), &scope);
}

TEST_F(ScopeTest, FocusChangeOfAOneLineFieldRefreshesItsLine) {
  VxeDocUi doc;
  doc.initRoot(Json::parse(R"({"u":1,"c":[""],"l":[{"u":2,"c":["name"]}]})"), false);
  struct Field : VxeController {
    using VxeController::VxeController;
    int refreshes = 0;
    void notiLineRefresh(VxeLine *) override { ++refreshes; }
  } field(&doc, InterfaceMode::mouse, {.operMode = VxeOperMode::single});
  FocusedHost window;
  FocusNode node;
  VxeScope scope(&field, &node, nullptr, nullptr, VxeEditMode::editable());
  node.requestFocus(&window.host);
  EXPECT_EQ(scope.focusOwner(), FocusOwner::editor);
  window.host.clearFocus();  // the window's focus leaves the node's host
  EXPECT_EQ(scope.focusOwner(), FocusOwner::none);
  EXPECT_EQ(field.refreshes, 2);
}
