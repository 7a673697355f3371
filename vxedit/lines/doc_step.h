#pragma once
// The observer through which an editor's document collects the change summary of each step
// (VxeStepChange) and applies it to the views when the step ends.
#include "vxdoc/records/replay_check.h"

class VxeDocUi;

class VxeStepObserver : public DocObserver {
 public:
  explicit VxeStepObserver(VxeDocUi &doc) : doc_(doc) {}
  void recordApplied(const CharOp &, bool) override {}
  void changeApplied(const DocChange &change, bool fromPeer) override;
  void stepEnded() override;

 private:
  VxeDocUi &doc_;
};
