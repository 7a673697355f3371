// Every test binary of the document packages links this: each document starts its replay twin
// before its first record and checks it after every undo or redo step and when it is dropped,
// and a difference fails the running test.
#include <gtest/gtest.h>

#include "vxdoc/records/replay_check.h"

namespace {

class ReplayTwinEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ReplayCheck::autoStart = true;
    ReplayCheck::checkOnDrop = true;
    ReplayCheck::onDiff = [](const ReplayDiff &diff) {
      ADD_FAILURE() << "the replay twin differs: " << diff.toString().toStdString()
                    << "\n twin: " << diff.twinWindow.toStdString()
                    << "\n doc:  " << diff.docWindow.toStdString();
    };
  }
};

[[maybe_unused]] ::testing::Environment *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ReplayTwinEnvironment);

}  // namespace
