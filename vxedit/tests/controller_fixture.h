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
#include "vxedit/tests/scoped_controller.h"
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

class ControllerTest : public ScopedControllerTest<RecordingDoc, TestController> {
 protected:
  /// Loads the root map and makes a controller in an editable scope.
  void make(const char *rootJson, ControllerOpt opt = {}, VxeEditMode mode = VxeEditMode::editable()) {
    makeDoc(Json::parse(rootJson), false, opt, mode);
    controller->remoteValueNoti.addListener([this](const bool &) { ++view.pushes; });
  }
  void caret(int at) { controller->updateSelection(TextSelection::collapsed(at)); }
  void range(int base, int extent) { controller->updateSelection(TextSelection{base, extent}); }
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
