// Applying the records that change a line's content: add and del (typing), styles, content nodes.
#include "vxdoc/records/char_op_applier.h"

namespace charop_apply {

Inverses Applier::addDel() {
  VxeLine *line = find(op_.lid);
  if (!line) {
    // Positions only: a log never gets the note's text.
    kLog.d([&] {
      QString ins =
          op_.insert ? QString::number(cnodeLength(*op_.insert)) + " positions" : QStringLiteral("null");
      return "charOp - insert:" + ins + " del:" + optText(op_.delCnt) + " on " + optText(op_.cid) +
             "] - missing line[" + optText(op_.lid) + "]";
    });
    return {};
  }
  qint64 cid = op_.cid.value_or(-1);
  int end = line->charPosById(cid);
  int delCnt = int(op_.delCnt.value_or(0));
  if (delCnt < 0 || delCnt > end)
    fail("delCnt[" + std::to_string(delCnt) + "] does not fit before position " + std::to_string(end));
  int insLen = op_.insert ? cnodeLength(*op_.insert) : 0;
  if (op_.insert && op_.charIds && int(op_.charIds->size()) != insLen)
    fail("charIds do not match the insert");
  checkWhole(line, end, "position");
  if (delCnt > 0) checkWhole(line, end - delCnt, "delete range");
  if (op_.insert) checkContent(*op_.insert);
  if (op_.insert && op_.charIds) checkNewCharIds(line, *op_.charIds);
  checkRestore();
  change_.content.add(line);
  const Content *inserted = op_.insert ? &*op_.insert : nullptr;
  const bool window = windowFits(line, end - delCnt, delCnt, inserted);
  const bool inRun =
      !window && !op_.ext().restore && staysInRun(line->content(), end - delCnt, delCnt, inserted);
  // Typing one run: its inverse, if it needs a window, says so, as the redo is then the typing.
  const bool typing = !op_.delCnt && inserted && inserted->size() == 1 && (*inserted)[0].isText() &&
                      !(*inserted)[0].text().isEmpty() && !op_.ext().restore;
  // A deletion that the typing of its text alone redoes: one inside a run of a normalised line
  // (the text goes back into the run), or the undo of typing, from the line as it was.
  const bool retyped = op_.delCnt && !inserted && (inRun || (window && op_.ext().undoesTyping));
  // A line that comes back plain needs no window; any other is noted for the inverse's.
  LineBefore *noted =
      noteForWindow(line->content(), inRun || retyped || comesBackPlain(line->content(), inserted));
  const bool arrange = !window && !inRun;

  CharOp inv;
  inv.type = op_.type;
  inv.sid = op_.sid;
  inv.lid = op_.lid;
  inv.cid = op_.cid;
  inv.pre = op_.pre;
  if (op_.delCnt) {
    int start = end - delCnt;
    inv.charIds.emplace(line->ids().slice(start, end));
    Content removed = line->delMany(start, delCnt, arrange);
    if (retyped) {
      QString text;
      for (const CNode &n : removed)
        if (n.isText()) text += n.text();
      inv.insert.emplace().emplace_back(std::move(text));
    } else {
      inv.insert = removed;
    }
    res_.delObjs = std::move(removed);
    res_.delCharIds = inv.charIds;
  }
  if (op_.insert) {
    // The addressed character moved back by the positions deleted before it.
    int pos = end - delCnt;
    if (!op_.charIds) {
      // Fresh ids go into the record, so that a peer or the replay twin uses the same ones.
      op_.charIds.emplace();
      for (int i = 0; i < insLen; ++i) op_.charIds->push_back(line->charIdGen());
    }
    if (window &&
        std::any_of(op_.insert->begin(), op_.insert->end(), [](const CNode &n) { return n.width() == 0; })) {
      // The window brings the markers: the characters alone go in, into the run they meet.
      Content chars;
      for (const CNode &n : *op_.insert)
        if (n.width() > 0) chars.push_back(n);
      line->addObjs(pos, chars, op_.pre.value_or(true), &*op_.charIds, false);
    } else {
      line->addObjs(pos, *op_.insert, op_.pre.value_or(true), &*op_.charIds, arrange);
    }
    // Ids that came with the record are the document's from now on, as ids read are.
    for (int r = 0, runs = op_.charIds->runCount(); r < runs; ++r) {
      CharIds::Run run = op_.charIds->run(r);
      doc_.charIdCnt = std::max(doc_.charIdCnt, run.first + run.count - 1);
    }
    inv.delCnt = insLen;
  }
  if (window)
    windowInto(line, end - delCnt);
  else if (!restoresWindow())
    restoreInto(line);
  if (noted) {
    windowTo(inv, *noted, line->content(), end - delCnt, inv.insert ? cnode2str(*inv.insert) : QString(),
             insLen);
    inv.extMut().undoesTyping = typing;
  }
  event(line, LineEvent::lineChanged);
  Inverses out;
  out.push_back(std::move(inv));
  return out;
}

Inverses Applier::styleApply() {
  const CharOpExt &x = op_.ext();
  VxeLine *line = need(op_.lid, "addressed");
  if (!x.style) fail("no style key");
  int pos = line->charPosById(op_.cid.value_or(-1));
  checkWhole(line, pos, "position");
  checkRestore();
  std::string before = line->styleGet(pos, *x.style);
  LineBefore *noted = noteForWindow(line->content(), false);
  if (windowFits(line, pos, 0, nullptr)) {
    // The window holds the marker where the record puts it, and what normalising makes of it.
    windowInto(line, pos);
  } else {
    line->styleInsert(pos, *x.style, x.styleVal.value_or(""), x.styleReplace.value_or(false));
    line->contentArrange();
    if (!restoresWindow()) restoreInto(line);
  }
  line->updateMts();
  change_.content.add(line);
  event(line, LineEvent::lineChanged);
  // The inverse must override the marker this record left right before the position.
  Inverses out;
  out.push_back(op_);
  out.back().extMut().styleVal = before;
  out.back().extMut().styleReplace = true;
  if (noted) windowTo(out.back(), *noted, line->content(), pos, QString(), 0);
  return out;
}

// A content node is a zero-width map: one that took a position would put the ids out of step.
const Json &Applier::needNode() const {
  const std::optional<Json> &node = op_.ext().node;
  if (!node || !node->is_object() || !node->contains("ty")) fail("node is not a content map");
  if (CNode(*node).width() != 0) fail("node takes a character position");
  checkValue(*node, "content map");
  return *node;
}

Inverses Applier::nodeInsert() {
  VxeLine *line = need(op_.lid, "addressed");
  const Json &node = needNode();
  line->nodeInsertAt(line->charPosById(op_.cid.value_or(-1)), CNode(node));
  change_.content.add(line);
  event(line, LineEvent::lineChanged);
  Inverses out;
  out.push_back(CharOp::nodeRemove(op_.sid, op_.lid, op_.cid, node));
  return out;
}

Inverses Applier::nodeRemove() {
  VxeLine *line = need(op_.lid, "addressed");
  const Json &node = needNode();
  std::string ty = CNode(node).ty();
  int pos = line->charPosById(op_.cid.value_or(-1));
  // The items standing at the position: the maps there and the run that ends there.
  int last = -1, p = 0;
  for (int i = 0; i < int(line->content().size()) && p <= pos; ++i) {
    const CNode &n = line->content()[i];
    int w = n.width();
    if ((n.isMap() && p == pos) || (n.isText() && p < pos && pos <= p + w)) last = i;
    p += w;
  }
  for (int k = last; k > 0; --k) {
    const CNode &n = line->content()[k];
    if (n.isText()) break;
    if (n.ty() != ty) continue;
    Json removed = n.map();
    line->nodeRemoveAt(k);
    change_.content.add(line);
    event(line, LineEvent::lineChanged);
    Inverses out;
    out.push_back(CharOp::nodeInsert(op_.sid, op_.lid, op_.cid, std::move(removed)));
    return out;
  }
  return {};
}

}  // namespace charop_apply
