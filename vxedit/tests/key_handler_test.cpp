#include "testing/test_log.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/tests/controller_fixture.h"

namespace {
using namespace VxeKeys;

class ToolbarKeyHost : public VxeTunnel {
 public:
  bool useToolbarKey() override { return true; }
};

VxeKeyEvent down(VxeLogicalKey k, KeyStatus m = {}) {
  return VxeKeyEvent{k, m.alt, m.ctrl, m.shift, m.meta, true};
}
VxeKeyEvent up(VxeLogicalKey k) {
  return VxeKeyEvent{.key = k, .isDown = false};
}

class KeyTest : public ControllerTest {
 protected:
  void toolKeysOn() {
    overlay.shown = true;
    VxeTunnel::install(std::make_unique<ToolbarKeyHost>());
  }
  void TearDown() override {
    VxeTunnel::install(nullptr);
    ControllerTest::TearDown();
  }
  bool press(VxeLogicalKey k, KeyStatus m = {}) { return controller->handleKey(down(k, m)); }
};
}  // namespace

TEST_F(KeyTest, ToolKeySequences) {
  make(kThreeLines);
  toolKeysOn();
  EXPECT_FALSE(press(letter('f')));  // only starts a sequence: the text input drops the letter
  EXPECT_EQ(controller->keySeq, "f,");
  EXPECT_TRUE(press(letter('r')));
  EXPECT_EQ(controller->events, QStringList{"fontRed"});
  EXPECT_EQ(controller->keySeq, "");

  press(letter('f'));
  press(letter('x'));
  EXPECT_EQ(controller->keySeq, "");
  press(letter('f'));
  press(space);  // no key name: the sequence stays
  EXPECT_TRUE(press(letter('r')));
  EXPECT_EQ(controller->events, (QStringList{"fontRed", "fontRed"}));

  EXPECT_TRUE(press(letter('b'), {.shift = true}));
  EXPECT_EQ(controller->events.last(), "fontBold");
  EXPECT_FALSE(press(letter('b')));
  EXPECT_EQ(controller->keySeq, "b,");
  press(letter('r'), {.ctrl = true});  // a modifier ends the sequence
  EXPECT_EQ(controller->keySeq, "");
}

TEST_F(KeyTest, AShorterSequenceRunsAfterTheWaitUnlessALongerOneFollows) {
  make(kThreeLines);
  toolKeysOn();
  controller->toolRows.emplace_back("grid", VxeAction::merge, "", "", "m");
  controller->toolRows.emplace_back("grid", VxeAction::rowAdd, "", "", "m,r");
  EXPECT_TRUE(press(letter('m')));
  EXPECT_TRUE(controller->keySeqPending());
  CoClock::advance(699);
  EXPECT_TRUE(controller->events.isEmpty());
  CoClock::advance(1);
  EXPECT_EQ(controller->events, QStringList{"merge"});
  EXPECT_EQ(controller->keySeq, "");
  QCoreApplication::processEvents();

  EXPECT_TRUE(press(letter('m')));
  CoClock::advance(400);
  EXPECT_TRUE(press(letter('r')));  // within 700 ms: the longer sequence wins
  CoClock::advance(1000);
  EXPECT_EQ(controller->events, (QStringList{"merge", "rowAdd"}));
}

TEST_F(KeyTest, GlobalShortcutsWithAndWithoutToolKeys) {
  make(kThreeLines);
  EXPECT_TRUE(press(letter('r'), {.alt = true, .ctrl = true}));
  toolKeysOn();
  EXPECT_TRUE(press(letter('r'), {.alt = true, .ctrl = true}));
  EXPECT_EQ(controller->events, (QStringList{"fontRed", "fontRed"}));
  // A Mac keyboard's Option+R character counts as R.
  EXPECT_TRUE(press(VxeLogicalKey{0xAE}, {.alt = true, .ctrl = true}));
  EXPECT_EQ(controller->events.last(), "fontRed");
}

TEST_F(KeyTest, ReadOnlyDocumentsRunOnlyCopyAndLineEnds) {
  make(kThreeLines, {}, VxeEditMode::readOnly());
  EXPECT_TRUE(press(letter('c'), {.ctrl = true}));
  EXPECT_FALSE(press(letter('x'), {.ctrl = true}));
  EXPECT_FALSE(press(del));
  EXPECT_EQ(controller->events, QStringList{"clipCopy"});
}

TEST_F(KeyTest, CommandsTheDispatcherRefusesLetTheKeyGoOn) {
  make(kThreeLines);
  controller->actionResult = false;
  EXPECT_FALSE(press(escape));
  EXPECT_EQ(controller->events, QStringList{"attrDialog"});
  controller->actionResult = true;
  EXPECT_FALSE(press(enter));  // plain Enter reaches the document through the text input
  EXPECT_TRUE(press(enter, {.shift = true}));
  EXPECT_TRUE(press(enter, {.ctrl = true}));
  EXPECT_TRUE(press(enter, {.alt = true}));
  EXPECT_EQ(controller->events,
            (QStringList{"attrDialog", "separateNonGroupLine", "separateGroupLine", "rowAdd"}));
}

TEST_F(KeyTest, HomeRunsOnItsFirstPressOnlyAndPagesGoOn) {
  make(kThreeLines);
  EXPECT_TRUE(press(home));
  EXPECT_FALSE(press(home));  // held: no repeat of lineBegin
  EXPECT_FALSE(controller->handleKey(up(home)));
  EXPECT_TRUE(press(home));
  EXPECT_EQ(controller->events, (QStringList{"lineBegin", "lineBegin"}));
  EXPECT_FALSE(press(pageDown));
  EXPECT_FALSE(press(pageUp, {.ctrl = true}));
  EXPECT_TRUE(press(arrowLeft));
  EXPECT_EQ(controller->events.last(), "arrowLeft");
}

// Control with End stops at the end of the note's text, above the end line a note keeps for
// clicks below its content; with Shift it extends, and Control with Home goes to the start.
TEST_F(KeyTest, ControlEndStopsAboveTheEndLine) {
  makeDoc(Json::parse(kThreeLines), true, {}, VxeEditMode::editable());
  VxeLine *last = doc->root()->children().back();
  ASSERT_TRUE(last->isEndLine());
  VxeLine *text = last->linePrevious(true, true);
  caret(1);
  EXPECT_TRUE(press(end, {.ctrl = true}));
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(text->docOffset() + text->length()));
  caret(1);
  EXPECT_TRUE(press(end, {.ctrl = true, .shift = true}));
  EXPECT_EQ(controller->selection().base, 1);
  EXPECT_EQ(controller->selection().extent, text->docOffset() + text->length());
  EXPECT_TRUE(press(home, {.ctrl = true}));
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(0));
}

TEST_F(KeyTest, NativeInputSkipsTheEchoOfShortcutKeys) {
  make(kThreeLines);
  controller->useVx = true;
  EXPECT_TRUE(press(home));
  EXPECT_TRUE(controller->ignoreInputOnce);
  controller->ignoreInputOnce = false;
  EXPECT_TRUE(press(letter('c'), {.ctrl = true}));
  EXPECT_FALSE(controller->ignoreInputOnce);
}

TEST_F(KeyTest, KeyUpsAndModifierRelease) {
  make(kThreeLines);
  range(1, 3);
  controller->handleKey(down(shiftLeft, {.shift = true}));
  EXPECT_TRUE(controller->keyStatus.shift);
  EXPECT_FALSE(controller->handleKey(up(shiftLeft)));
  EXPECT_FALSE(controller->keyStatus.shift);
  EXPECT_EQ(overlay.shows, 1);  // releasing Shift over a range shows the edit toolbar

  controller->keyIgnoreOnce();
  EXPECT_TRUE(press(letter('c'), {.ctrl = true}));
  EXPECT_TRUE(controller->handleKey(up(letter('c'))));
  EXPECT_FALSE(controller->ignoreKeyOnce);
  EXPECT_EQ(controller->events, QStringList{});
}

TEST_F(KeyTest, BackspaceAndDeleteGuards) {
  make(kThreeLines);
  caret(2);
  EXPECT_FALSE(press(backspace, {.shift = true}));
  controller->composing = true;
  EXPECT_FALSE(press(backspace));  // left to the input method
  controller->useVx = true;
  EXPECT_FALSE(press(del));  // the native channel deletes it
  EXPECT_EQ(doc->toPlainText(), "abc\nde\n");
}

TEST_F(KeyTest, MindmapNavigation) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"a":{"blk":"mindmap","p":1},"c":["root"],"l":[
          {"u":3,"c":["one"]},{"u":4,"c":["two"]}]}]})");
  caret(line(3)->docOffset());
  ASSERT_EQ(controller->keyMode, VxeKeyMode::mindmap);
  EXPECT_FALSE(press(arrowUp));  // a first child has no previous sibling
  EXPECT_EQ(controller->focus().line, line(3));
  EXPECT_FALSE(press(arrowDown));
  EXPECT_EQ(controller->focus().line, line(4));
  EXPECT_FALSE(press(backspace));
  EXPECT_EQ(doc->toPlainText(), "root\none\ntwo");
  EXPECT_FALSE(press(enter));
  EXPECT_TRUE(controller->mindmapEdit);
  EXPECT_EQ(line(2)->childrenCount(), 3);
  EXPECT_EQ(controller->focus().line, line(2)->children()[2]);
  EXPECT_TRUE(controller->handleKey(up(enter)) == false);  // editing a node: keys go the normal way
}

namespace {
class ThrowingController : public TestController {
 public:
  using TestController::TestController;
  bool handleAction(VxeAction, VxeViewContext) override { throw std::runtime_error("command failed"); }
};

class DevDebugHost : public VxeTunnel {
 public:
  bool isDevDebug() override { return true; }
};

class KeyLogTest : public KeyTest {};
}  // namespace

TEST_F(KeyLogTest, AFailingCommandIsReportedAndTheKeyCountsAsUnhandled) {
  CaptureCl log;
  make(kThreeLines);
  ThrowingController c(doc.get(), InterfaceMode::mouse, {.useVx = false});
  VxeScope s(&c, nullptr, nullptr, nullptr, VxeEditMode::editable());
  EXPECT_FALSE(c.handleKey(down(letter('s'), {.ctrl = true})));
  EXPECT_TRUE(log.console.contains("input error - command failed")) << log.console.toStdString();
}

TEST_F(KeyLogTest, F10PrintsTheFocusLineForDevelopers) {
  CaptureCl log;
  make(kThreeLines);
  int changes = 0;
  controller->docChangeNoti.addListener(controller.get(), [&] { ++changes; });
  press(function(10));
  EXPECT_FALSE(log.console.contains("lineJson - "));
  VxeTunnel::install(std::make_unique<DevDebugHost>());
  press(function(10));
  EXPECT_TRUE(log.console.contains("lineJson - {\"u\":2"));
  EXPECT_EQ(changes, 1);
  log.console.clear();
  // In a legacy grid the block is migrated: its stored form, then what stands in its place.
  make(R"({"u":1,"c":[""],"l":[{"u":10,"a":{"blk":"grid","p":1},"c":["g"],"l":[
          {"u":11,"a":{"p":1},"c":[""],"l":[{"u":12,"a":{"p":1},"c":[""],"l":[{"u":13,"c":["cell"]}]}]}]}]})");
  caret(line(13)->docOffset());
  press(function(10));
  EXPECT_TRUE(log.console.contains("original\n{")) << log.console.toStdString();
  EXPECT_TRUE(log.console.contains("\"blk\":\"grid2\"")) << log.console.toStdString();
  EXPECT_EQ(doc->root()->children()[0]->attrGetStr(LineAttr::blk), "grid2");
  log.console.clear();
  controller->obscureText = true;  // a password field prints nothing of its text
  press(function(10));
  EXPECT_FALSE(log.console.contains("cell"));
}
