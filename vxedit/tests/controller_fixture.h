#pragma once
// A controller over a small document inside a scope, with views that record what they were
// asked to do, on the manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "cobase/clock.h"
#include "render/focus_node.h"
#include "render/render_host.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/render_context.h"
#include "vxedit/tests/view_fakes.h"

/// Records the caret records the controller reports.
class RecordingDoc : public VxeDocUi {
 public:
  std::vector<CharOp> carets;
  void notiCharOp(const CharOp &op) override {
    if (op.type == CharOpType::caret) carets.push_back(op);
    VxeDocUi::notiCharOp(op);
  }
};

/// A controller that records its hooks and the commands it is asked to run.
class TestController : public VxeController {
 public:
  using VxeController::updateSelectionSilent;
  using VxeController::VxeController;
  QStringList events;
  bool actionResult = true;
  std::vector<HotKeySet> toolRows;  // when set, tool keys use these rows

  bool handleAction(VxeAction a, VxeViewContext) override {
    events << QString::fromLatin1(vxeActionName(a));
    return actionResult;
  }
  void notiFocusLineChanged(VxeLine *prev, VxeLine *now) override {
    events << QString("focus %1>%2").arg(prev ? prev->uid : 0).arg(now ? now->uid : 0);
    VxeController::notiFocusLineChanged(prev, now);
  }
  void notiSingleNextFocus() override { events << "nextFocus"; }
  void keyArrowLeft() override { events << "arrowLeft"; }

 protected:
  const std::vector<HotKeySet> &toolKeyTable() const override {
    return toolRows.empty() ? VxeController::toolKeyTable() : toolRows;
  }
};

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoClock::setManual(1'000'000);
    keySetInit();
  }
  void TearDown() override {
    scope.reset();
    controller.reset();
    CoClock::setReal();
  }

  /// Loads the root map and makes a controller in an editable scope.
  void make(const char *rootJson, ControllerOpt opt = {}, VxeEditMode mode = VxeEditMode::editable()) {
    // A second make in one test: the old scope still points at the old controller, and that at
    // the old document, so they go in that order before anything new is made.
    scope.reset();
    controller.reset();
    doc = std::make_unique<RecordingDoc>();
    doc->initRoot(Json::parse(rootJson), false);
    controller = std::make_unique<TestController>(doc.get(), InterfaceMode::mouse, opt);
    controller->useVx = false;
    scope = std::make_unique<VxeScope>(controller.get(), &focusNode, nullptr, nullptr, mode);
    scope->selectionKey.attach(&overlay);
    scope->textKey.attach(&view);
    controller->remoteValueNoti.addListener([this](const bool &) { ++view.pushes; });
  }
  VxeLine *line(qint64 uid) { return doc->lineByUid(uid); }
  void caret(int at) { controller->updateSelection(TextSelection::collapsed(at)); }
  void range(int base, int extent) { controller->updateSelection(TextSelection{base, extent}); }

  std::unique_ptr<RecordingDoc> doc;
  std::unique_ptr<TestController> controller;
  std::unique_ptr<VxeScope> scope;
  FocusNode focusNode;
  FakeOverlay overlay;
  FakeDocView view;
};

/// A controller test whose views are built on a render host of a 360 x 40 window.
class RenderedControllerTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    host.resize(360, 40);
  }
  void TearDown() override {
    // The views point into the document the base fixture frees.
    host.setRoot(std::unique_ptr<RenderBox>());
    ControllerTest::TearDown();
  }

  RenderHost host;
  VxeRenderContext context;
};

// Three lines "abc", "de", "" (uids 2, 3, 4): positions 0-3, 4-6, 7.
inline const char *kThreeLines =
    R"({"u":1,"c":[""],"l":[{"u":2,"c":["abc"]},{"u":3,"c":["de"]},{"u":4,"c":[""]}]})";
