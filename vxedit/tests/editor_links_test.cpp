// What the controller and the scope hold of an editor's views, with a document view offscreen:
// the scrolling, the list key, the theme, the render context, the input connection and the
// toolbar builder, each handed over while the view exists and given back when it goes.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "cobase/clock.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/views/scroll_view.h"

namespace {

class CountingController : public VxeController {
 public:
  using VxeController::VxeController;
  int scrolls = 0;
  void onScroll() override { ++scrolls; }
};

class EditorLinksTest : public ::testing::Test, public ViewFixture {
 protected:
  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override {
    close();
    CoClock::setReal();
  }
  /// A 300-line note whose controller starts its view `initialOffset` down.
  CountingController &make(int initialOffset) {
    doc = std::make_unique<VxeDocUi>();
    doc->initRoot(viewLinesRoot(300), false);
    auto *c = new CountingController(doc.get(), InterfaceMode::mouse,
                                     ControllerOpt{.initScrollOffset = initialOffset, .useVx = false});
    controller.reset(c);
    scope = std::make_unique<VxeScope>(c, &focusNode, nullptr, nullptr, VxeEditMode::editable());
    return *c;
  }
};

TEST_F(EditorLinksTest, ScrollingGoesThroughTheControllerWhileTheViewExists) {
  CountingController &c = make(300);
  EXPECT_EQ(c.scrollController.debugLabel, "vxeCtrl/edit");
  EXPECT_EQ(c.scrollController.offset(), 300);  // no view yet: where one will start
  EXPECT_FALSE(c.scrollController.hasClients());
  VxeEditableText &v = open(plainGroups(), QSize(400, 300));
  EXPECT_EQ(c.listKey.current(), v.scrollView());
  EXPECT_EQ(v.scrollOffset(), 300);
  EXPECT_EQ(c.scrollController.offset(), 300);

  // The controller moves the view and its bar; the bar moves what the controller reads; each
  // move reaches onScroll.
  const int before = c.scrolls;
  c.scrollController.jumpTo(500);
  EXPECT_EQ(v.scrollOffset(), 500);
  EXPECT_EQ(v.verticalScrollBar()->value(), 500);
  v.verticalScrollBar()->setValue(120);
  EXPECT_EQ(c.scrollController.offset(), 120);
  EXPECT_EQ(c.scrolls, before + 2);

  // After cleanup the scroll still moves, but the hook no longer follows it.
  c.cleanup();
  c.scrollController.jumpTo(200);
  EXPECT_EQ(v.scrollOffset(), 200);
  EXPECT_EQ(c.scrolls, before + 2);

  // A view built again starts at the initial offset, not where the last one was.
  closeView();
  EXPECT_FALSE(c.listKey.current());
  EXPECT_EQ(c.scrollController.offset(), 300);
  c.scrollController.jumpTo(50);  // nothing to move
  EXPECT_EQ(open(plainGroups(), QSize(400, 300)).scrollOffset(), 300);
}

TEST_F(EditorLinksTest, TheViewHandsItsPartsToTheScopeAndTheController) {
  CountingController &c = make(0);
  EXPECT_FALSE(c.theme);
  EXPECT_EQ(&scope->toolbarBuilder->scope, scope.get());
  EXPECT_EQ(c.currentInputTextLength(), -1);  // no input connection

  VxeEditableText &v = open(plainGroups(), QSize(400, 300));
  ASSERT_TRUE(c.theme);
  EXPECT_EQ(c.theme->textSelectionColor, vxeHostTheme().textSelectionColor);
  EXPECT_EQ(&v.renderContext(), &scope->renderContext);
  EXPECT_GT(scope->renderContext.laidOutCount(), 0u);
  EXPECT_EQ(scope->inputConnection(), &v.inputConnection());

  // The controller reads the platform value's length through the scope's connection.
  v.inputConnection().openOrCloseConnection(true, c.plainTextEditingValue());
  ASSERT_TRUE(v.inputConnection().remoteValue());
  EXPECT_EQ(c.currentInputTextLength(), int(v.inputConnection().remoteValue()->text.size()));

  closeView();
  EXPECT_EQ(scope->inputConnection(), nullptr);
  EXPECT_EQ(c.currentInputTextLength(), -1);
  EXPECT_EQ(scope->renderContext.laidOutCount(), 0u);  // the line boxes left with the view
}

}  // namespace
