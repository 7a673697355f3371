#pragma once
// A base controller over a loaded note inside an editable scope with recording views, for the
// tests of the command set: commands run through the real dispatcher with a view context, and
// the work they leave for the next frame runs in `run`.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <set>

#include "cobase/clock.h"
#include "render/focus_node.h"
#include "vxdoc/tests/grid2_test_util.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/tests/view_fakes.h"

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoClock::setManual(1'000'000);
    keySetInit();
  }
  void TearDown() override {
    scope.reset();
    controller.reset();
    doc.reset();
    CoClock::setReal();
  }

  /// Loads the root map (with an end line when `endLine`) under a base controller.
  void make(const Json &root, bool endLine = false) {
    scope.reset();
    controller.reset();
    doc = std::make_unique<VxeDocUi>();
    doc->initRoot(root, endLine);
    controller =
        std::make_unique<VxeController>(doc.get(), InterfaceMode::mouse, ControllerOpt{.useVx = false});
    scope =
        std::make_unique<VxeScope>(controller.get(), &focusNode, nullptr, nullptr, VxeEditMode::editable());
    scope->selectionKey.attach(&overlay);
    scope->textKey.attach(&view);
  }
  /// Root lines with the given texts, uids 2, 3, ...; each a paragraph line.
  static Json lines(std::initializer_list<const char *> texts) {
    Json l = Json::array();
    qint64 uid = 2;
    for (const char *t : texts) l.push_back(Json{{"u", uid++}, {"a", {{"p", 1}}}, {"c", {t}}});
    return Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", l}};
  }
  /// Runs a command as a toolbar would, then what it left for the next frame.
  bool run(VxeAction a) {
    const bool handled = controller->handleAction(a, &context);
    QCoreApplication::processEvents();
    return handled;
  }
  VxeLine *line(qint64 uid) { return doc->lineByUid(uid); }
  void caretIn(VxeLine *l, int offset) {
    controller->updateSelection(TextSelection::collapsed(l->docOffset() + offset));
  }
  void rangeOver(VxeLine *from, int fromOffset, VxeLine *to, int toOffset) {
    controller->updateSelection(TextSelection{from->docOffset() + fromOffset, to->docOffset() + toOffset});
  }
  int caret() const { return controller->selection().extent; }
  /// The undo ids of the entries the undo list gained since it held `from` entries.
  std::set<qint64> undoIdsSince(size_t from) const {
    std::set<qint64> ids;
    for (size_t i = from; i < doc->undoList.size(); ++i)
      if (doc->undoList[i].uid) ids.insert(*doc->undoList[i].uid);
    return ids;
  }
  std::string style(VxeLine *l, int pos, const char *kind) const { return l->styleGet(pos, kind); }

  std::unique_ptr<VxeDocUi> doc;
  std::unique_ptr<VxeController> controller;
  std::unique_ptr<VxeScope> scope;
  FocusNode focusNode;
  FakeOverlay overlay;
  FakeDocView view;
  QWidget context;
};
