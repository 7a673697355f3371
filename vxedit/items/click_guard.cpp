#include "vxedit/items/click_guard.h"

#include "render/press_stamp.h"

namespace {
// Five days in microseconds: no pointer event of a run is stamped with it.
qint64 allowStamp = 432'000'000'000;

bool isPressOrRelease(const PointerEvent &e) {
  return e.kind == PointerKind::down || e.kind == PointerKind::up;
}
}  // namespace

void PreventEditClick::handleEvent(const PointerEvent &e) {
  if (!isPressOrRelease(e) || e.timeStampUs == allowStamp) return;
  PressStamp::take(e.timeStampUs);
}

qint64 PreventEditClick::ts() {
  return PressStamp::lastTaken();
}

bool PreventEditClick::ignoresPress(qint64 stampUs) {
  return PressStamp::isTaken(stampUs);
}

bool PreventEditClick::ignoresDragUpdate(qint64 stampUs) {
  return stampUs <= PressStamp::lastTaken();
}

void AllowEditClick::handleEvent(const PointerEvent &e) {
  if (isPressOrRelease(e)) allowStamp = e.timeStampUs;
}

qint64 AllowEditClick::ts() {
  return allowStamp;
}

std::unique_ptr<RenderBox> preventEditClick(std::unique_ptr<RenderBox> child) {
  return std::make_unique<PreventEditClick>(std::move(child));
}
