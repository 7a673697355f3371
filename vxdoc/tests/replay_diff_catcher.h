#pragma once
// A test's hold on the replay twin's differences, for documents the twin cannot mirror.
#include <functional>
#include <vector>

#include "vxdoc/records/replay_check.h"

/// Collects the replay differences reported while it lives instead of failing the test.
class ReplayDiffCatcher {
 public:
  ReplayDiffCatcher() : saved_(ReplayCheck::onDiff) {
    ReplayCheck::onDiff = [this](const ReplayDiff &d) { diffs.push_back(d); };
  }
  ~ReplayDiffCatcher() { ReplayCheck::onDiff = saved_; }
  std::vector<ReplayDiff> diffs;

 private:
  std::function<void(const ReplayDiff &)> saved_;
};
