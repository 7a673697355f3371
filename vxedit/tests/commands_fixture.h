#pragma once
// A base controller over a loaded note inside an editable scope with recording views (the
// controller fixture's set-up), for the tests of the command set: commands run through the real
// dispatcher with a view context, and the work they leave for the next frame runs in `run`.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <set>

#include "vxdoc/tests/grid2_test_util.h"
#include "vxedit/tests/scoped_controller.h"

class CommandTest : public ScopedControllerTest<VxeDocUi, VxeController> {
 protected:
  void TearDown() override {
    ScopedControllerTest::TearDown();
    doc.reset();
  }

  /// Loads the root map (with an end line when `endLine`) under a base controller.
  void make(const Json &root, bool endLine = false) {
    makeDoc(root, endLine, ControllerOpt{.useVx = false}, VxeEditMode::editable());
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

  QWidget context;
};
