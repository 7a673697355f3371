#pragma once
// Views that record what the controller asks of them: the selection overlay and the document
// view, attached to a scope's keys in place of the real ones.
#include <QStringList>
#include <set>

#include "vxdoc/core/line.h"
#include "vxedit/controller/view_api.h"

struct FakeOverlay : VxeOverlayView {
  bool shown = false;
  int hides = 0, shows = 0;
  bool editToolShown() const override { return shown; }
  void editToolShow() override { ++shows, shown = true; }
  void editToolHide() override { ++hides, shown = false; }
  std::optional<int> editToolOffset() const override { return std::nullopt; }
  std::optional<QPointF> pointer;
  QRectF rect{0, 0, 400, 600};
  std::optional<QPointF> movePos() const override { return pointer; }
  QRectF globalRect() const override { return rect; }
  int lineBtnRefreshes = 0;
  void lineBtnRefresh() override { ++lineBtnRefreshes; }
};

struct FakeDocView : VxeDocView {
  QStringList calls;
  int pushes = 0;
  void paraRefresh(VxeLine *l) override { calls << "para " + QString::number(l->uid); }
  void lineRefresh(VxeLine *l) override { calls << "line " + QString::number(l->uid); }
  void groupRefresh(VxeLine *l) override { calls << "group " + QString::number(l->uid); }
  void blockRefresh(VxeLine *l) override { calls << "block " + QString::number(l->uid); }
  void treeRepaint(VxeLine *) override {}
  void scrollbarRefresh() override {}
  void inputConnectionOpen(bool) override {}
  QWidget *viewContext() const override { return nullptr; }

  std::set<VxeLine *> mounted;  // lines whose view is built
  bool buildOnShow = true;      // groupShow builds the line's view
  double offset = 0;
  bool lineViewMounted(VxeLine *l) const override { return mounted.count(l) > 0; }
  void groupShow(VxeLine *l) override {
    calls << "show " + QString::number(l->uid);
    if (buildOnShow) mounted.insert(l);
  }
  bool paraMounted(VxeLine *l) const override { return mounted.count(l) > 0; }
  void bringIntoView(VxeLine *l, int pos, int margin) override {
    calls << QString("bring %1 at %2 margin %3").arg(l->uid).arg(pos).arg(margin);
  }
  double scrollOffset() const override { return offset; }
  void animateScrollTo(double to, int ms) override {
    calls << QString("scroll %1 in %2").arg(to).arg(ms);
    offset = to;
  }
  void dragUpdateToPointer() override { calls << "drag"; }
};
