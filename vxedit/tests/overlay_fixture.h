#pragma once
// A laid-out note of six lines in a 500 x 300 view on the manual clock, with a host that records
// its toolbar panel and floating-object calls, and pointer events as the user makes them.
#include <gtest/gtest.h>

#include "cobase/clock.h"
#include "render/press_stamp.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/controller/widget_state.h"
#include "vxedit/overlay/selection_overlay.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_test_util.h"

inline const std::string kTail = " alpha beta gamma delta epsilon";

class PanelHost : public VxeTunnel {
 public:
  QStringList calls;
  bool panel = false;
  bool dev = false;
  bool isDev() override { return dev; }
  bool useToolbarPanel() override { return panel; }
  void showToolbarPanel(bool show) override { calls << (show ? "panel on" : "panel off"); }
  void showWidgetPanel(bool show, VxeLine *line) override {
    calls << QString("widget %1 %2").arg(show).arg(line->uid);
  }
};

/// A floating object standing on a line's box (looked up when asked: the line's box is built
/// again as the caret comes and goes).
class FakeFloating : public VxeWidgetState {
 public:
  FakeFloating(VxeController *c, VxeLine *line, std::function<RenderBox *()> box)
      : VxeWidgetState(c, line), box_(std::move(box)) {}
  RenderBox *renderBox() const override { return box_(); }

 private:
  std::function<RenderBox *()> box_;
};

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoClock::setManual(1'000'000);
    // An earlier test on the same manual clock may have taken a later press stamp, which would
    // make this test's drags look older than it.
    PressStamp::take(0);
    keySetInit();
    auto h = std::make_unique<PanelHost>();
    tunnel = h.get();
    VxeTunnel::install(std::move(h));
    open();
  }
  void TearDown() override {
    f.close();
    VxeTunnel::install(nullptr);
    CoClock::setReal();
  }
  void open() {
    f.load(viewLinesRoot(6, false, kTail));
    f.open(plainGroups(), {500, 300});
  }
  VxeSelectionOverlay *overlay() {
    return dynamic_cast<VxeSelectionOverlay *>(f.scope->selectionKey.current());
  }
  RenderEditableProxyBox *proxyOf(int i) {
    return f.scope->renderContext.boxForTextOffset(lineAt(i)->docOffset());
  }
  VxeLine *lineAt(int i) { return f.doc->root()->children()[size_t(i)]; }
  /// A point `x` px into line `i`'s text, halfway down its row (host coordinates).
  QPointF pointIn(int i, qreal x) {
    RenderEditableProxyBox *p = proxyOf(i);
    return p->localToHost({x, p->size().height() / 2});
  }
  void send(PointerKind kind, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton) {
    PointerEvent e;
    e.kind = kind;
    e.position = at;
    e.buttons = kind == PointerKind::down ? buttons : Qt::NoButton;
    f.view->host()->dispatchPointer(e);
    f.view->host()->pump();
  }
  void click(QPointF at, Qt::MouseButtons buttons = Qt::LeftButton) {
    send(PointerKind::down, at, buttons);
    send(PointerKind::up, at, buttons);
  }
  const TextSelection &sel() { return f.controller->selection(); }

  ViewFixture f;
  PanelHost *tunnel = nullptr;
};
