#pragma once
// The set-up the controller and command tests share: a controller over a loaded document inside
// a scope with the recording overlay and document view, on the manual clock.
#include <gtest/gtest.h>

#include <memory>

#include "cobase/clock.h"
#include "render/focus_node.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/input/key_match.h"
#include "vxedit/tests/view_fakes.h"

/// A controller of kind `Ctrl` over a document of kind `Doc` inside a scope (editable unless
/// told otherwise) with the recording overlay and document view, on the manual clock. Each
/// `make` starts over with a new document.
template <class Doc, class Ctrl>
class ScopedControllerTest : public ::testing::Test {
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

  /// Loads the root map (with an end line when `endLine`) under a controller without the
  /// native path.
  void makeDoc(const Json &root, bool endLine, ControllerOpt opt, VxeEditMode mode) {
    // A second make in one test: the old scope still points at the old controller, and that at
    // the old document, so they go in that order before anything new is made.
    scope.reset();
    controller.reset();
    doc = std::make_unique<Doc>();
    doc->initRoot(root, endLine);
    controller = std::make_unique<Ctrl>(doc.get(), InterfaceMode::mouse, opt);
    controller->useVx = false;
    scope = std::make_unique<VxeScope>(controller.get(), &focusNode, nullptr, nullptr, mode);
    scope->selectionKey.attach(&overlay);
    scope->textKey.attach(&view);
  }
  VxeLine *line(qint64 uid) { return doc->lineByUid(uid); }

  std::unique_ptr<Doc> doc;
  std::unique_ptr<Ctrl> controller;
  std::unique_ptr<VxeScope> scope;
  FocusNode focusNode;
  FakeOverlay overlay;
  FakeDocView view;
};
