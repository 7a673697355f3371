// Applying an edit record as a step of the document: apply (char_op_apply.cpp), report to the
// hooks and observers, and record the inverses in the undo history.
#include <stdexcept>

#include "cobase/cl.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op_apply.h"

VxeLine *VxeDoc::opLineByUid(VxeSubDoc *sd, qint64 uid) {
  VxeLine *l = sd->lineByUid(uid);
  if (!l) return nullptr;
  l->prefetchForEdit();
  return l->subDoc == sd ? l : nullptr;
}

VxeDoc::Step::Step(VxeDoc &doc) : doc_(doc) {
  ++doc_.stepDepth_;
}

VxeDoc::Step::~Step() {
  Q_ASSERT(doc_.stepDepth_ > 0);
  if (--doc_.stepDepth_ > 0) return;
  // A step that ends by a failed record still changed what the records before it changed.
  for (size_t i = 0; i < doc_.observers_.size(); ++i) {
    try {
      doc_.observers_[i]->stepEnded();
    } catch (const std::exception &e) {
      Cl::g().ex(QStringLiteral("doc"), QStringLiteral("stepEnded"), e);
    }
  }
}

CharOpResult VxeDoc::charOpDo(OpFrom from, CharOp &op, OptInt caret, OptInt undoUid, bool leaveRedo) {
  Step oneStep(*this);
  if (!undoUid) undoUid = genUndoUid();
  subDocGet(op.sid);  // an unknown sub-document fails every kind
  if (ReplayCheck::autoStart && !replayTwin() && !isReplayTwin_) testInit();
  CharOpResult res;
  switch (op.type) {
    case CharOpType::caret:
      return res;
    case CharOpType::script:
      scriptActionFromStr(op.ext().scriptAct.value_or(""));
      if (!op.ext().node || !op.ext().node->is_object())
        throw std::runtime_error("charOp script: node is not a map");
      scriptApply(op);
      [[fallthrough]];
    case CharOpType::scriptRun:
      notiCharOp(op);
      for (const auto &o : observers_) o->recordApplied(op, false);
      return res;
    case CharOpType::unknown:
      if (!from.isPeer()) {
        notiCharOp(op);
        for (const auto &o : observers_) o->recordApplied(op, false);
      }
      return res;
    default:
      break;
  }
  CharOpApplied applied = charOpApply(*this, op, !from.isPeer() && *undoUid != 0);
  listsUpdate();
  if (applied.inverses.empty()) return applied.result;
  if (from.isPeer()) {
    // Observers get a peer's record as it came; what it issued, a replay issues again.
    for (const auto &o : observers_) o->recordApplied(op, true);
    for (const auto &o : observers_) o->changeApplied(applied.change, true);
    return applied.result;
  }
  for (const CharOp &issued : applied.issued) {
    notiCharOp(issued);
    for (const auto &o : observers_) o->recordApplied(issued, false);
  }
  notiCharOp(op);
  for (const auto &o : observers_) o->recordApplied(op, false);
  for (const auto &o : observers_) o->changeApplied(applied.change, false);
  if (*undoUid == 0) return applied.result;
  // The issued records' inverses carry no caret: undoing the step restores the record's own.
  history.record(*undoUid, caret, applied.inverses, applied.issuedInverses, leaveRedo);
  return applied.result;
}

void VxeDoc::notiCharOp(const CharOp &) {}

void VxeDoc::notiLineEvent(VxeLine *line, LineEvent event) {
  if (!line) return;
  if (event == LineEvent::lineNew || event == LineEvent::lineDel || event == LineEvent::lineChanged)
    listsTouch(line, event != LineEvent::lineChanged);
  VxeSubDoc *sd = line->subDoc;
  auto drop = [&](std::vector<VxeLine *> &list) { return std::erase(list, line) > 0; };
  if (event == LineEvent::lineDel) {
    if (drop(sd->clsLines)) notiLineEvent(line, LineEvent::tocChanged);
    if (drop(sd->tocLines)) notiLineEvent(line, LineEvent::tocChanged);
  } else if (event == LineEvent::lineChanged) {
    const Json *toc = line->attrFind(LineAttr::toc.key);
    if (toc && toc->is_number_integer() && toc->get<qint64>() == 1)
      notiLineEvent(line, LineEvent::tocChanged);
  }
}

QString toString(LineEvent event) {
  static const char *const kNames[] = {"refresh",  "lineNew",        "lineDel",    "lineChanged", "lineMove",
                                       "lvChange", "doIndentChange", "tocChanged", "qnaAdd"};
  return QStringLiteral("LineEvent.") + kNames[int(event)];
}
