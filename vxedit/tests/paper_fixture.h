#pragma once
// A note whose line 2 is made a 300 x 300 paper block by the editor's command, in a 900 x 800
// view. Paper drags write their sizes raw while the pointer moves: the tests that check a replay
// twin start it themselves once the note is open.
#include <gtest/gtest.h>

#include "cobase/clock.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/records/replay_check.h"
#include "vxedit/blocks/paper.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_test_util.h"

/// Leaves out the developer lines of the edits the fixtures make.
struct QuietLog : Cl {
  bool debugShown() const override { return false; }
};

struct PaperFixture : ::testing::Test {
  QuietLog log;
  ViewFixture f;
  void SetUp() override {
    CoClock::setManual(1'000'000);
    ReplayCheck::autoStart = false;
  }
  void TearDown() override {
    f.close();
    ReplayCheck::autoStart = true;
    CoClock::setReal();
  }
  /// Loads the note and makes the paper; `before` may change the block line before the view opens
  /// it. The block line.
  VxeLineUi *openPaper(const std::function<void(VxeLineUi *)> &before = {}) {
    f.load(Json{{"u", 1},
                {"c", Json::array({""})},
                {"l", Json::array({Json{{"u", 2}, {"c", Json::array({"inside"})}},
                                   Json{{"u", 3}, {"c", Json::array({"after"})}}})}});
    VxeLine *inside = f.doc->lineByUid(2);
    paperSetOld(inside, 0, true);
    auto *block = static_cast<VxeLineUi *>(paperGetRoot(inside));
    if (before) before(block);
    f.open(vxeDocumentColumn(), {900, 800});
    return block;
  }
  VxePaper *paper() { return findBox<VxePaper>(f.view->host()->root()); }
};
