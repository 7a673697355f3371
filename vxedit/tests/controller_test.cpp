#include "vxedit/controller/tunnel.h"
#include "vxedit/controller/widget_state.h"
#include "vxedit/tests/controller_fixture.h"

TEST_F(ControllerTest, ConstructionCaretAndNativeInputFlag) {
  make(kThreeLines);
  EXPECT_EQ(controller->selection(), (TextSelection{0, 0, TextAffinity::upstream, false}));
  EXPECT_EQ(controller->focus().line, line(2));

  auto c = std::make_unique<TestController>(doc.get(), InterfaceMode::mouse, ControllerOpt{.caretOffset = 5});
  EXPECT_EQ(c->selection().extent, 5);
  EXPECT_EQ(c->focus().line, line(3));
  EXPECT_TRUE(c->events.isEmpty());   // no focus-line notice on the first selection
  ASSERT_FALSE(doc->carets.empty());  // but the caret record goes to the document
  EXPECT_EQ(*doc->carets.back().lid, 3);
  EXPECT_EQ(*doc->carets.back().cid, doc->lineByUid(3)->ids()[1]);

  EXPECT_FALSE(VxeController(doc.get(), InterfaceMode::touch, {.useVx = true}).useVx);
  EXPECT_TRUE(VxeController(doc.get(), InterfaceMode::mouse).useVx);
  EXPECT_FALSE(VxeController(doc.get(), InterfaceMode::mouse, {.useVx = false}).useVx);
}

TEST_F(ControllerTest, FocusBeyondTheEndIsTheLastLineAtItsEnd) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"c":["abc"]},{"u":3,"c":["de"]}]})");
  controller->setSelectionRaw(TextSelection::collapsed(50));
  const LinePos f = controller->getFocusLine();
  EXPECT_EQ(f.line, line(3));
  EXPECT_EQ(f.lineIdx, 2);
  EXPECT_EQ(f.offset, 2);
}

TEST_F(ControllerTest, ToolbarRefreshedOnlyWhenAnUndoListStartsOrEmpties) {
  make(kThreeLines);
  struct Toolbar : VxeToolbarView {
    int refreshes = 0;
    void refresh() override { ++refreshes; }
    void markNeedsRebuild() override {}
    void pageNext() override {}
    void closeOverlay(int) override {}
  } toolbar;
  scope->toolbarKey.attach(&toolbar);
  int full = 0, docChanges = 0;
  QObject::connect(controller.get(), &VxeController::changed, [&] { ++full; });
  controller->docChangeNoti.addListener(controller.get(), [&] { ++docChanges; });
  for (int i = 0; i < 3; ++i) {
    CharOp op = CharOp::add(0, 2, -1, Content{CNode(QString("x"))}, std::nullopt, true);
    doc->charOpDo(OpFrom::local(), op, 0, doc->genUndoUid());
    controller->postUpdate(doc->step());
  }
  EXPECT_EQ(toolbar.refreshes, 1);
  EXPECT_EQ(full, 0);
  EXPECT_EQ(view.calls.filter("line 2").size(), 3);
  controller->postUpdate(VxeStepChange{});
  EXPECT_EQ(full, 1);
  EXPECT_EQ(controller->lastSource, ChangeSource::remote);
  EXPECT_EQ(docChanges, 4);
  scope->toolbarKey.detach(&toolbar);
}

TEST_F(ControllerTest, HoverRefreshesBlocksOnlyWhenTheBlockChanges) {
  make(
      R"({"u":1,"c":[""],"l":[{"u":2,"a":{"blk":"box","p":1},"c":[""],"l":[{"u":3,"c":["a"]},{"u":4,"c":["b"]}]}]})");
  controller->hoverSet(line(3));
  QCoreApplication::processEvents();
  EXPECT_EQ(view.calls, QStringList{"group 2"});
  controller->hoverSet(line(4));
  QCoreApplication::processEvents();
  EXPECT_EQ(view.calls, QStringList{"group 2"});
  EXPECT_EQ(doc->hoverLine, line(4));
  controller->hoverSet(nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.calls, (QStringList{"group 2", "group 2"}));
  EXPECT_EQ(doc->hoverLine, nullptr);
}

TEST_F(ControllerTest, GroupRefreshesOfOneFrameRebuildTheLineButtonOnce) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"a":{"p":1},"c":["abc"]},{"u":3,"a":{"p":1},"c":["de"]}]})");
  caret(1);
  caret(5);  // a caret move refreshes the groups of the paragraph lines it leaves and enters
  controller->notiGroupRefresh(line(3));
  EXPECT_EQ(overlay.lineBtnRefreshes, 0);  // after the frame
  QCoreApplication::processEvents();
  EXPECT_EQ(overlay.lineBtnRefreshes, 1);
  controller->notiGroupRefresh(line(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(overlay.lineBtnRefreshes, 2);
  EXPECT_EQ(view.calls.filter("group").size(), 5);  // the groups themselves are all rebuilt
}

TEST_F(ControllerTest, HighlightNotifiesAsARemoteChange) {
  make(kThreeLines);
  int full = 0;
  QObject::connect(controller.get(), &VxeController::changed, [&] { ++full; });
  controller->highlightSet(QString("de"));
  EXPECT_EQ(full, 1);
  EXPECT_EQ(controller->highlight, "de");
  EXPECT_EQ(controller->lastSource, ChangeSource::remote);
}

namespace {
class PanelHost : public VxeTunnel {
 public:
  std::vector<std::pair<bool, VxeLine *>> *panels;
  void showWidgetPanel(bool show, VxeLine *line) override { panels->push_back({show, line}); }
};
struct FloatingObject : VxeWidgetState {
  using VxeWidgetState::VxeWidgetState;
  RenderBox *renderBox() const override { return nullptr; }
};
}  // namespace

// Floating objects are listed while they exist; a long press opens the host's panel for the
// object's line in an editable editor only.
TEST_F(ControllerTest, FloatingObjectsListThemselvesAndOpenThePanelWhenEditable) {
  std::vector<std::pair<bool, VxeLine *>> panels;
  auto host = std::make_unique<PanelHost>();
  host->panels = &panels;
  VxeTunnel::install(std::move(host));
  for (const VxeEditMode &mode : {VxeEditMode::editable(), VxeEditMode::readOnly()}) {
    SCOPED_TRACE(mode.toString().toStdString());
    panels.clear();
    make(kThreeLines, {}, mode);
    {
      FloatingObject a(controller.get(), line(2));
      auto b = std::make_unique<FloatingObject>(controller.get(), line(3));
      EXPECT_EQ(controller->floatingStates, (std::vector<VxeWidgetState *>{&a, b.get()}));
      b.reset();
      EXPECT_EQ(controller->floatingStates, (std::vector<VxeWidgetState *>{&a}));
      a.doSecondaryLongPress();
    }
    EXPECT_TRUE(controller->floatingStates.empty());
    if (mode.canEdit)
      EXPECT_EQ(panels, (std::vector<std::pair<bool, VxeLine *>>{{true, line(2)}}));
    else
      EXPECT_TRUE(panels.empty());
  }
  VxeTunnel::install(nullptr);
}
