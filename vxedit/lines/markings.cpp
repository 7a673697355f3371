// Markings point the user at lines of a long document: lines changed recently (modified), lines
// the search found (find) and check-list lines in progress (inprogress).
//
// Time differences are whole units, truncated: the time of a line is its "m" (epoch seconds);
// a time in the future is less than any limit.
#include "cobase/clock.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"

namespace {

constexpr qint64 kModifiedNowMinutes = 2;  // a change this recent marks the line at once
constexpr qint64 kModifiedListHours = 24;  // the document's list keeps a day of changes
constexpr qint64 kInProgress = 2;          // "lc" of a check-list line in progress

/// Whole units of `unitSec` between the line's change time and `now`.
qint64 wholeUnitsSince(const VxeLine &line, qint64 now, qint64 unitSec) {
  return (now - line.attrGetInt(LineAttr::m)) / unitSec;
}

}  // namespace

void VxeDocUi::markingAdd(VxeLineUi *line, MarkingType type) {
  if (!markingIndex_.insert(markingKey(line, type)).second) return;
  markings.push_back(MarkingLine{line, type});
  ++markingChanges_;
}

void VxeDocUi::markingRemove(VxeLine *line) {
  size_t erased = 0;
  for (MarkingType t : {MarkingType::modified, MarkingType::find, MarkingType::inprogress})
    erased += markingIndex_.erase(markingKey(line, t));
  if (erased == 0) return;
  std::erase_if(markings, [line](const MarkingLine &m) { return m.line == line; });
  ++markingChanges_;
}

void VxeDocUi::markingClear(MarkingType type) {
  std::erase_if(markings, [type](const MarkingLine &m) { return m.type == type; });
  std::erase_if(markingIndex_, [type](quintptr key) { return (key & 3) == quintptr(type); });
  ++markingChanges_;
  markingRepaint();
}

void VxeDocUi::markingShow(std::optional<std::set<MarkingType>> kinds) {
  markingShowSet = std::move(kinds);
  ++markingChanges_;
  markingRepaint();
}

void VxeDocUi::markingRepaint() {
  if (!scope) return;
  const VxeController *c = scope->controller();
  if (c && c->operMode == VxeOperMode::single) return;
  if (VxeDocView *view = scope->textKey.current()) {
    ++markingRepaints;
    view->scrollbarRefresh();
  }
}

void VxeDocUi::markingLastUpdate() {
  const qint64 now = CoClock::nowSec();
  markingClear(MarkingType::modified);
  rootSubDoc()->root->lineVisit(
      [&](VxeLine *l) {
        auto *line = static_cast<VxeLineUi *>(l);
        if (line->attrGetInt(LineAttr::m) != 0 && wholeUnitsSince(*line, now, 3600) < kModifiedListHours) {
          line->marking = LineMarking::modified;
          markingAdd(line, MarkingType::modified);
        }
        if (line->attrGetInt(LineAttr::lc) == kInProgress) markingAdd(line, MarkingType::inprogress);
        return true;
      },
      VisitOpt{.foldingSkip = true, .includeSelf = false});
  markingRepaint();
}

void VxeLineUi::markingModifiedSet() {
  if (wholeUnitsSince(*this, CoClock::nowSec(), 60) >= kModifiedNowMinutes) return;
  marking = LineMarking::modified;
  docUi()->markingAdd(this, MarkingType::modified);
  docUi()->markingRepaint();
}

void VxeLineUi::markingRemove() {
  docUi()->markingRemove(this);
}
