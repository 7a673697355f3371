#include <gtest/gtest.h>

#include "view_test_util.h"

#include "controller_fixture.h"
#include "render/render_flex.h"
#include "render/render_host.h"
#include "render_fixture.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/items/item_button.h"
#include "vxedit/views/trailing_controls.h"

namespace {

class CountingTunnel : public VxeTunnel {
 public:
  bool count = false, devInfo = false, dev = false;
  bool foldingCnt() override { return count; }
  bool isDevInfo() override { return devInfo; }
  bool isDev() override { return dev; }
};

// A folded line "top" (uid 2) over three lines, then "next" (uid 6).
const char *kFolded =
    R"({"u":1,"c":[""],"l":[{"u":2,"a":{"f":1},"c":["top"],"l":[{"u":3,"c":["a"],"l":[{"u":4,"c":["b"]}]},)"
    R"({"u":5,"c":["c"]}]},{"u":6,"c":["next"]}]})";

struct Trailing : ControllerTest {
  CountingTunnel *tunnel = nullptr;
  RenderHost host;
  void SetUp() override {
    ControllerTest::SetUp();
    auto t = std::make_unique<CountingTunnel>();
    tunnel = t.get();
    VxeTunnel::install(std::move(t));
    host.resize(400, 40);
  }
  void TearDown() override {
    host.setRoot(std::unique_ptr<RenderBox>());
    VxeTunnel::install(nullptr);
    ControllerTest::TearDown();
  }
  /// Shows the controls of `l` in a row; answers the row.
  RenderFlex *show(VxeLine *l, VxeScope *s) {
    auto row = std::make_unique<RenderFlex>(RenderFlex::Axis::horizontal, RenderFlex::Cross::start,
                                            RenderFlex::MainSize::min);
    for (VxeTextSpan &c : lineTrailingControls(l, s)) row->insertChild(c.build());
    auto *raw = host.setRoot(std::make_unique<RenderBox>())->addChild(std::move(row));
    host.flushLayout();
    return raw;
  }
  void click(QPointF at) { clickAt(host, at); }
};

TEST_F(Trailing, FoldButtonTogglesAsOneUndoStepWithTheCaretAtTheLineStart) {
  make(kFolded);
  tunnel->count = true;
  caret(doc->lineByUid(6)->docOffset() + 2);
  VxeLine *top = line(2);
  RenderFlex *row = show(top, scope.get());
  auto buttons = findAll<ItemButton>(row);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->spec().label, "3");  // the lines under it
  EXPECT_EQ(buttons[0]->spec().icon, materialGlyph("add"));
  keepImage(host.renderToImage(), "fold-button");

  const size_t undoBefore = doc->undoList.size();
  const QPointF at = buttons[0]->localToHost({5, 5});
  // A margin or padding handle held down owns the pointer: the press does nothing.
  controller->pointerOn = false;
  click(at);
  EXPECT_EQ(top->attrGetInt(LineAttr::f), 1);
  EXPECT_EQ(doc->undoList.size(), undoBefore);
  controller->pointerOn = true;
  click(at);
  EXPECT_EQ(top->attrGetInt(LineAttr::f), 0);
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(top->docOffset()));
  EXPECT_TRUE(top->subDoc->changeTime.has_value());
  EXPECT_GT(doc->undoList.size(), undoBefore);
  doc->actUndoCont(std::nullopt);
  EXPECT_EQ(top->attrGetInt(LineAttr::f), 1);

  // Unfolded: a minus and no count; the default host never counts.
  top->attrSetInt(LineAttr::f, 0);
  buttons = findAll<ItemButton>(show(top, scope.get()));
  EXPECT_EQ(buttons[0]->spec().icon, materialGlyph("remove"));
  EXPECT_EQ(buttons[0]->spec().label, "");
  VxeTunnel::install(nullptr);
  top->attrSetInt(LineAttr::f, 1);
  EXPECT_EQ(findAll<ItemButton>(show(top, scope.get()))[0]->spec().label, "");
}

TEST_F(Trailing, ReadOnlyRenderingShowsTagsAndTheDeveloperTagOnly) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"a":{"f":0,"qna":true,"cls":[{"id":"t.1"},{"id":"t.2"}]},"c":["q"],)"
       R"("l":[{"u":3,"a":{"p":1},"c":[""]}]}]})");
  tunnel->devInfo = true;
  auto saved = noteNameFromId;
  noteNameFromId = [](const QString &id) { return "tag " + id; };
  RenderFlex *row = show(line(2), nullptr);
  auto buttons = findAll<ItemButton>(row);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->spec().label, "tag t.1");
  EXPECT_EQ(buttons[1]->spec().label, "tag t.2");
  auto labels = findAll<LabelBox>(row);
  EXPECT_EQ(labels.back()->text(), " #2");
  keepImage(host.renderToImage(), "tags");
  // In an editor: the fold button first, then the tags, the study buttons, the uid.
  row = show(line(2), scope.get());
  buttons = findAll<ItemButton>(row);
  ASSERT_EQ(buttons.size(), 6u);
  EXPECT_EQ(buttons[3]->spec().label, "-");
  EXPECT_EQ(buttons[5]->spec().label, "X");
  keepImage(host.renderToImage(), "trailing-all");
  noteNameFromId = saved;
}

TEST_F(Trailing, StudyButtonsStoreTheResultAndAnswerButtonsNeedADeveloperHost) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"a":{"qna":true},"c":["q"],"l":[{"u":3,"a":{"p":1},"c":["ans"]}]}]})");
  VxeLine *q = line(2);
  auto buttons = findAll<ItemButton>(show(q, scope.get()));
  ASSERT_EQ(buttons.size(), 3u);
  click(buttons[1]->localToHost({5, 5}));  // "O"
  ASSERT_TRUE(q->side().qna);
  EXPECT_EQ(q->side().qna->status, QnaStatus::knownIt);
  EXPECT_TRUE(q->side().qna->showA);
  EXPECT_TRUE(view.calls.contains("group 2"));

  // The answer line: nothing with an ordinary host; "Hide answer" and "Swap" with a developer
  // host ("Tr" only where translation is set up).
  EXPECT_TRUE(findAll<ItemButton>(show(line(3), scope.get())).empty());
  tunnel->dev = true;
  buttons = findAll<ItemButton>(show(line(3), scope.get()));
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[1]->spec().label, "Swap");
  view.calls.clear();
  click(buttons[1]->localToHost({5, 5}));
  EXPECT_EQ(q->text(), "ans");
  EXPECT_EQ(line(3)->text(), "q");
  EXPECT_TRUE(view.calls.contains("group 2"));
  doc->actUndoCont(std::nullopt);  // one step puts both back
  EXPECT_EQ(q->text(), "q");
  EXPECT_EQ(line(3)->text(), "ans");
  // A read-only answer line keeps only "Hide answer".
  buttons = findAll<ItemButton>(show(line(3), nullptr));
  ASSERT_EQ(buttons.size(), 1u);
  click(buttons[0]->localToHost({5, 5}));
  EXPECT_FALSE(q->side().qna->showA);
}

}  // namespace
