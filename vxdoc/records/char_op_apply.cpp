// Applying an edit record to a document: the one function that changes the document for a
// record (`charOpApply`); recording its inverses, reporting it and replaying it elsewhere are
// the callers' (VxeDoc::charOpDo, the undo history, the replay twin).
//
// Every record is checked whole before anything changes: a record names lines by uid, and a
// peer's record may name a line that a local edit has just deleted. A record that fails the
// check throws and leaves the document as it was. Records that applying a record issues itself
// (children handed over, a fold state reset) are applied here too and listed in the result, so
// the caller records and reports them with the record.
#include <QDebug>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_set>

#include "cobase/cl.h"
#include "vxdoc/blocks/block_prepare.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/core/txt_style.h"
#include "vxdoc/records/char_op_apply.h"
#include "vxdoc/records/replay_check.h"
#include "vxdoc/stored/json_deep.h"
#include "vxdoc/stored/json_depth.h"
#include "vxdoc/stored/line_map.h"

namespace {

const ClLogger kLog(QStringLiteral("charOp"));

QString optText(OptInt v) {
  return v ? QString::number(*v) : QStringLiteral("null");
}

std::string kindName(const CharOp &op) {
  return op.type == CharOpType::unknown ? op.ext().unknownKey : std::string(charOpTypeKey(op.type));
}

// The first character id of a line; -1 when it has no content.
qint64 firstCharId(const VxeLine *line) {
  return line->ids().empty() ? -1 : line->ids().front();
}

// The inverse records of one application, in the order they go on the undo list (the main
// inverse last). A record yields at most two, kept in place: one is made for every keystroke.
class Inverses {
 public:
  void push_back(CharOp op) {
    if (n_ == int(ops_.size())) throw std::logic_error("charOp: more inverse records than expected");
    ops_[n_++] = std::move(op);
  }
  CharOp &back() { return ops_[n_ - 1]; }
  bool empty() const { return n_ == 0; }
  CharOp *begin() { return ops_.data(); }
  CharOp *end() { return ops_.data() + n_; }

 private:
  std::array<CharOp, 2> ops_;
  int n_ = 0;
};

// Applies one record whose kind changes lines. `run` returns the inverse records in the order
// they go on the undo list (the main inverse last); none when the record changed nothing.
class Applier {
 public:
  Applier(VxeDoc &doc, VxeSubDoc &sd, CharOp &op, CharOpApplied &out, CharOpResult &res)
      : doc_(doc), sd_(sd), op_(op), out_(out), res_(res) {}

  // Applies the record; its inverses go after those of the records it issued.
  void runInto() {
    Inverses inv = run();
    finish(!inv.empty());
    for (CharOp &i : inv) out_.inverses.push_back(std::move(i));
  }

  // After `run`: the blocks around what changed are prepared again, and what the record
  // changed joins the application's summary.
  void finish(bool changed) {
    if (changed) blockPrepareAfter(sd_, op_, res_, change_);
    out_.change.merge(change_);
  }

  Inverses run() {
    switch (op_.type) {
      case CharOpType::add:
      case CharOpType::del:
        return addDel();
      case CharOpType::addLine:
        return addLine();
      case CharOpType::delLine:
        return delLine();
      case CharOpType::sepLine:
        return sepLine();
      case CharOpType::upLine:
        return upLine();
      case CharOpType::giveChildren:
        return giveChildren();
      case CharOpType::attrSet:
        return attrSet();
      case CharOpType::attrSetFull:
        return attrSetFull();
      case CharOpType::lineSet:
        return lineSet();
      case CharOpType::childrenSet:
        return childrenSet();
      case CharOpType::styleApply:
        return styleApply();
      case CharOpType::nodeInsert:
        return nodeInsert();
      case CharOpType::nodeRemove:
        return nodeRemove();
      default:
        return {};
    }
  }

 private:
  [[noreturn]] void fail(const std::string &what) const {
    throw std::runtime_error("charOp " + kindName(op_) + ": " + what);
  }

  VxeLine *find(OptInt uid) const { return uid ? doc_.opLineByUid(&sd_, *uid) : nullptr; }

  VxeLine *need(OptInt uid, const char *role) const {
    if (!uid) fail(std::string(role) + " line is not given");
    VxeLine *l = find(uid);
    if (!l) fail(std::string(role) + " line[" + std::to_string(*uid) + "] is missing");
    return l;
  }

  // A line that is a child of its parent (not a root, description or floating line).
  VxeLine *needChild(OptInt uid, const char *role) const {
    VxeLine *l = need(uid, role);
    if (!l->parent() || l->parentIndex() < 0)
      fail(std::string(role) + " line[" + std::to_string(*uid) + "] has no parent");
    return l;
  }

  void needFree(qint64 uid) const {
    if (find(uid)) fail("line[" + std::to_string(uid) + "] exists already");
  }

  void checkPos(OptInt pos, int count, const char *what) const {
    if (pos && *pos != -1 && (*pos < 0 || *pos > count + 1))
      fail(std::string(what) + "[" + std::to_string(*pos) + "] is out of range");
  }

  // Applies a record this record issues itself; it goes into the list of issued records after
  // the records it issued in turn.
  void nested(CharOp op) {
    CharOpResult scratch;
    Applier(doc_, *doc_.subDocGet(op.sid), op, out_, scratch).runInto();
    if (!out_.inverses.empty()) out_.issued.push_back(std::move(op));
  }

  void event(VxeLine *line, LineEvent e) { doc_.notiLineEvent(line, e); }

  // ---- what a record may write: only what the reader takes back, so that nothing a peer or a
  // command sends makes a note that fails to load

  void checkUid(qint64 uid) const {
    if (!idReadable(uid)) fail("uid " + std::to_string(uid) + " is out of range");
  }

  void checkValue(const Json &v, const std::string &what) const {
    if (jsonNestedDeeper(v)) fail(what + " is nested too deeply");
  }

  // The attributes whose kind the reader insists on.
  void checkAttr(std::string_view key, const Json &v) const {
    checkValue(v, "attribute \"" + std::string(key) + "\"");
    if (v.is_null()) return;
    if (key == LineAttr::cls.key && !v.is_array()) fail("\"cls\" is not a list");
    if (key == LineAttr::toc.key && !v.is_number_integer()) fail("\"toc\" is not an integer");
  }

  void checkAttrMap(const Json &m) const {
    checkValue(m, "attribute map");
    for (auto it = m.begin(); it != m.end(); ++it) checkAttr(it.key(), *it);
  }

  void checkContent(const Content &c) const {
    for (const CNode &n : c)
      if (n.isMap()) checkValue(n.map(), "content map");
    // The heading list reads the alarms of an alarm-marked line, and the reader refuses one
    // that does not read there: wherever the text goes, it must hold none.
    try {
      VxeLine::alarmsOf(c);
    } catch (const std::runtime_error &e) {
      fail(e.what());
    }
    if (!cnodeTextWhole(c)) fail("the text holds half of a surrogate pair");
  }

  void checkWhole(const VxeLine *line, int pos, const char *what) const {
    if (cnodeSplitsPair(line->content(), pos))
      fail(std::string(what) + " " + std::to_string(pos) + " splits a surrogate pair");
  }

  void checkNewCharIds(const VxeLine *line, const CharIds &ids) const {
    // A typing record holds one run of ids and a line a few dozen runs: scans of the runs cost
    // less than sets here. The ids are checked in order, each against the runs before its own
    // (ids count up inside a run).
    const CharIds &held = line->ids();
    for (int r = 0, runs = ids.runCount(); r < runs; ++r) {
      CharIds::Run run = ids.run(r);
      for (qint64 id = run.first; id < run.first + run.count; ++id) {
        if (!idReadable(id)) fail("character id " + std::to_string(id) + " is out of range");
        for (int e = 0; e < r; ++e) {
          CharIds::Run earlier = ids.run(e);
          if (id >= earlier.first && id - earlier.first < earlier.count)
            fail("character id " + std::to_string(id) + " repeats in the record");
        }
        if (held.contains(id)) fail("character id " + std::to_string(id) + " is in the line already");
      }
    }
  }

  // Levels of line maps below and including a map: children, description, comment and
  // floating-object lines are each read one level further down. Measured with a list of maps
  // still to look at, not recursion, as they nest as deep as the reader accepts.
  static int mapHeight(const Json &top) {
    int height = 0;
    std::vector<std::pair<const Json *, int>> todo{{&top, 1}};
    while (!todo.empty()) {
      auto [map, level] = todo.back();
      todo.pop_back();
      height = std::max(height, level);
      for (const char *key : {"l", "cmts", "widgets"}) {
        auto it = map->find(key);
        if (it != map->end() && it->is_array())
          for (const Json &c : *it)
            if (c.is_object()) todo.emplace_back(&c, level + 1);
      }
      if (auto d = map->find("desc"); d != map->end() && d->is_object()) todo.emplace_back(&*d, level + 1);
    }
    return height;
  }

  // The same over lines.
  static int lineHeight(const VxeLine *top) {
    int height = 0;
    std::vector<std::pair<const VxeLine *, int>> todo{{top, 1}};
    while (!todo.empty()) {
      auto [l, level] = todo.back();
      todo.pop_back();
      height = std::max(height, level);
      for (const VxeLine *c : l->children()) todo.emplace_back(c, level + 1);
      if (l->desc()) todo.emplace_back(l->desc(), level + 1);
      for (const auto *list : {&l->side().cmts, &l->side().widgets})
        if (*list)
          for (const VxeLine *c : **list) todo.emplace_back(c, level + 1);
    }
    return height;
  }

  // A subtree of `height` levels put under `parent` must stay within what the reader reads.
  void checkDepth(const VxeLine *parent, int height) const {
    if (parent->levelRaw() + 3 + height - 1 > kMaxLineDepth) fail("lines would be nested too deeply");
  }

  // ---- exact restores

  // A line of one run or none that only gets text is one run again after the plain inverse:
  // it needs no copy of its content to come back exactly. An empty run would not come back.
  static bool comesBackPlain(const Content &line, const Content *inserted) {
    bool plain = line.empty() || (line.size() == 1 && line[0].isText() && !line[0].text().isEmpty());
    return plain && (!inserted || std::all_of(inserted->begin(), inserted->end(),
                                              [](const CNode &n) { return n.isText(); }));
  }

  // The record's own copy of what `line` is to hold: taken when the record left the same
  // characters (a peer may have changed the line in between; its text then stays as it is).
  static void restoreInto(VxeLine *line, const std::optional<Content> &r) {
    if (r && *r != line->content() && cnodeSameChars(*r, line->content())) line->contentRestyle(*r);
  }
  void restoreInto(VxeLine *line) const { restoreInto(line, op_.ext().restore); }

  void checkRestore() const {
    if (op_.ext().restore) checkContent(*op_.ext().restore);
    if (op_.ext().restoreNew) checkContent(*op_.ext().restoreNew);
  }

  // ---- add and del

  Inverses addDel() {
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
    std::optional<Content> before;
    if (!comesBackPlain(line->content(), op_.insert ? &*op_.insert : nullptr)) before = line->content();

    CharOp inv;
    inv.type = op_.type;
    inv.sid = op_.sid;
    inv.lid = op_.lid;
    inv.cid = op_.cid;
    inv.pre = op_.pre;
    if (op_.delCnt) {
      int start = end - delCnt;
      inv.charIds.emplace(line->ids().slice(start, end));
      inv.insert = line->delMany(start, delCnt);
      res_.delObjs = inv.insert;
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
      line->addObjs(pos, *op_.insert, op_.pre.value_or(true), &*op_.charIds);
      // Ids that came with the record are the document's from now on, as ids read are.
      for (int r = 0, runs = op_.charIds->runCount(); r < runs; ++r) {
        CharIds::Run run = op_.charIds->run(r);
        doc_.charIdCnt = std::max(doc_.charIdCnt, run.first + run.count - 1);
      }
      inv.delCnt = insLen;
    }
    restoreInto(line);
    if (before) inv.extMut().restore = std::move(before);
    event(line, LineEvent::lineChanged);
    Inverses out;
    out.push_back(std::move(inv));
    return out;
  }

  // ---- addLine

  // Every uid a line map and its children would create; fails on one that repeats, or that
  // exists and is not among the uids of the lines making way (`leaving`). The top map's own
  // uid only with `topUid`.
  void checkNewUids(const Json &top, std::unordered_set<qint64> &seen,
                    const std::unordered_set<qint64> &leaving = {}, bool topUid = true) const {
    // The maps still to look at, the next on top: a list, not recursion, as line maps nest as
    // deep as the reader accepts.
    std::vector<const Json *> todo{&top};
    while (!todo.empty()) {
      const Json &map = *todo.back();
      todo.pop_back();
      if (&map != &top) {
        if (!map.is_object()) fail("a child of the node is not a map");
        if (!map.contains("u")) fail("a child of the node has no uid");
      }
      auto u = map.find("u");
      if (u != map.end() && u->is_number_integer() && (topUid || &map != &top)) {
        qint64 uid = u->get<qint64>();
        checkUid(uid);
        if (!seen.insert(uid).second) fail("line[" + std::to_string(uid) + "] repeats in the record");
        if (!leaving.count(uid)) needFree(uid);
      }
      auto l = map.find("l");
      if (l == map.end() || l->is_null()) continue;
      if (!l->is_array()) fail("\"l\" of the node is not a list");
      for (auto it = l->rbegin(); it != l->rend(); ++it) todo.push_back(&*it);
    }
  }

  // A map the reader refuses fails the record before anything changes: the lines it names
  // again are re-read in place (kept lines, comment and floating-object lines), and could not
  // be put back as they were. The map is read once in a scratch document first.
  void checkReadable(const Json &lineMap) const {
    VxeDoc scratch;
    try {
      scratch.lineNew(scratch.subDocGet(0), &lineMap);
    } catch (const std::exception &e) {
      fail(std::string("node does not read: ") + e.what());
    }
  }

  // Makes a line from a map with its children (appended, each paragraph by its own "p"), still
  // out of the tree, and writes the uids and character ids back into the maps so that a replay
  // of the same record reuses them. A line a record took out comes back as the same object.
  VxeLine *lineFromMap(Json &top, qint64 uid, std::vector<VxeLine *> &made) {
    auto make = [&](const Json &map, qint64 lineUid) {
      Json own = lineMapOwn(map);
      own["u"] = lineUid;
      VxeLine *line = doc_.lineNew(&sd_, &own, {}, false);
      made.push_back(line);
      return line;
    };
    // The maps whose children are being made, each with its line and its next child: a stack,
    // not recursion, as line maps nest as deep as the reader accepts.
    struct Level {
      Json *map;
      VxeLine *line;
      size_t next = 0;
    };
    std::vector<Level> levels{{&top, make(top, uid)}};
    VxeLine *first = levels.front().line;
    while (!levels.empty()) {
      Level &lv = levels.back();
      auto l = lv.map->find("l");
      if (l != lv.map->end() && l->is_array() && lv.next < l->size()) {
        Json &child = (*l)[lv.next++];
        VxeLine *line = make(child, child["u"].get<qint64>());
        levels.push_back({&child, line});
        continue;
      }
      jsonPut(*lv.map, "u", lv.line->uid);
      jsonPut(*lv.map, "ids", lv.line->ids().toVector());
      VxeLine *line = lv.line;
      levels.pop_back();
      if (!levels.empty()) levels.back().line->childrenAdd(line);
    }
    return first;
  }

  static void attach(VxeLine *parent, VxeLine *line, int pos, LineType type) {
    if (type == LineType::desc) {
      parent->descSet(line);
    } else if (type == LineType::widget) {
      // A floating object is appended wherever it stood: its place in the list is the order
      // of adding.
      line->setTextCounted(false);
      line->setIsPara(true);
      line->isFloating = true;
      parent->widgetAppend(line);
    } else {
      parent->childrenAdd(line, pos);
    }
  }

  Inverses addLine() {
    const CharOpExt &x = op_.ext();
    VxeLine *parent = need(x.targetLineId, "parent");
    if (op_.lineType != LineType::widget) checkPos(x.addPos, parent->childrenCount(), "addPos");
    // A second description line would drop the first beyond the reach of undo.
    if (op_.lineType == LineType::desc && parent->desc())
      fail("line[" + std::to_string(parent->uid) + "] has a description line already");
    checkDepth(parent, x.node && x.node->is_object() ? mapHeight(*x.node) : 1);
    if (op_.lid) checkUid(*op_.lid);
    OptInt uid = op_.lid;
    if (x.node) {
      if (!x.node->is_object()) fail("node is not a line map");
      auto u = x.node->find("u");
      if (u != x.node->end() && !u->is_null()) {
        if (!u->is_number_integer()) fail("node uid is not an integer");
        uid = u->get<qint64>();
      }
      std::unordered_set<qint64> seen;
      if (uid) {
        seen.insert(*uid);
        needFree(*uid);
      }
      checkNewUids(*x.node, seen, {}, false);
      checkReadable(*x.node);
    } else if (uid) {
      needFree(*uid);
    }

    int pos = int(x.addPos.value_or(-1));
    std::vector<VxeLine *> made;
    VxeLine *line;
    if (x.node) {
      try {
        line = lineFromMap(*op_.extMut().node, uid ? *uid : sd_.genUid(), made);
      } catch (...) {
        // A malformed map below: the lines made so far stay out of the tree, so none of them
        // may stay listed as a line with comments.
        for (VxeLine *l : made) std::erase(sd_.commentLines, l);
        throw;
      }
    } else {
      line = doc_.lineNew(&sd_, nullptr, uid);
      line->setIsPara(x.addPara.value_or(false));
      made.push_back(line);
    }
    attach(parent, line, pos, op_.lineType);
    op_.lid = line->uid;
    res_.addedLine = line;
    change_.parents.add(parent);
    if (op_.lineType == LineType::widget) sd_.changeMark();
    for (VxeLine *l : made) {
      l->initLine();
      change_.added.add(l);
      if (op_.lineType != LineType::widget) event(l, LineEvent::lineNew);
    }
    Inverses out;
    out.push_back(CharOp::delLine(op_.sid, line->uid, true, op_.lineType));
    return out;
  }

  // ---- delLine

  Inverses delLine() {
    const CharOpExt &x = op_.ext();
    VxeLine *line = need(x.targetLineId, "target");
    if (op_.lineType == LineType::widget) return widgetDel(line);
    VxeLine *parent = line->parent();
    bool isDesc = parent && parent->desc() == line;
    if (!parent || (!isDesc && line->parentIndex() < 0))
      fail("target line[" + std::to_string(*x.targetLineId) + "] has no parent");
    bool fullDel = x.fullDel.value_or(false);
    LineType type = isDesc ? LineType::desc : LineType::normal;

    Json map = line->jsonGet({.withCharId = true, .withChildren = fullDel});
    int index = line->parentIndex();
    bool wasPara = line->isPara();
    change_.parents.add(parent);
    VxeLine *cont =
        fullDel || line->children().empty()
            ? (line->siblingNext() ? line->siblingNext() : line->linePrevious())
            : (line->lineNext(true, true) ? line->lineNext(true, true) : line->linePrevious(true, true));
    if (!fullDel && !line->children().empty()) handChildrenOver(line, parent, index);
    if (fullDel) {
      std::vector<VxeLine *> below;
      for (VxeLine *c : line->children()) c->lineVisit([&](VxeLine *l) { return below.push_back(l), true; });
      for (VxeLine *l : below) lineDelNotice(l);
      for (VxeLine *l : below) change_.removed.add(l);
    }
    if (isDesc)
      parent->descSet(nullptr);
    else
      parent->childrenRemove(line);
    line->isRemoved = true;
    sd_.lineKeep(line);
    sd_.changeMark();
    lineDelNotice(line);
    change_.removed.add(line);
    if (cont) res_.continueOffset = cont->docOffset();

    Inverses out;
    out.push_back(CharOp::addLine(op_.sid, line->uid, -1, parent->uid, index, wasPara, std::move(map), type));
    return out;
  }

  // A floating object leaves its host's list; undo appends it again.
  Inverses widgetDel(VxeLine *line) {
    VxeLine *host = line->parent();
    if (!line->isFloating || !host) fail("line[" + std::to_string(line->uid) + "] is no floating object");
    Json map = line->jsonGet({.withCharId = true, .withChildren = true});
    host->widgetTake(line);
    line->isRemoved = true;
    sd_.lineKeep(line);
    sd_.changeMark();
    change_.parents.add(host);
    change_.removed.add(line);
    Inverses out;
    out.push_back(
        CharOp::addLine(op_.sid, line->uid, -1, host->uid, -1, true, std::move(map), LineType::widget));
    return out;
  }

  // Before a line goes without its children: they move next to it when the sibling before it
  // is folded, else under the nearest earlier paragraph sibling, else into its place.
  void handChildrenOver(VxeLine *line, VxeLine *parent, int index) {
    VxeLine *prev = line->siblingPrev();
    VxeLine *group = nullptr;
    for (VxeLine *s = prev; s && !group; s = s->siblingPrev())
      if (s->isPara()) group = s;
    VxeLine *target = parent;
    OptInt pos = index;
    if (prev && prev->isFolded())
      pos = index + 1;
    else if (group)
      target = group, pos = OptInt();
    std::vector<qint64> uids = *line->childrenIds();
    nested(CharOp::giveChildren(op_.sid, line->uid, firstCharId(line), target->uid, pos, std::move(uids)));
  }

  // A deleted line: its parent, left without children, is unfolded; then lineDel.
  void lineDelNotice(VxeLine *line) {
    VxeLine *parent = line->parent();
    if (parent && parent->children().empty() && parent->attrGetInt(LineAttr::f) != -1)
      nested(CharOp::attrSet(op_.sid, parent->uid, -1, LineAttr::f, -1));
    event(line, LineEvent::lineDel);
  }

  // ---- sepLine and upLine

  Inverses sepLine() {
    const CharOpExt &x = op_.ext();
    VxeLine *line = needChild(x.targetLineId, "target");
    if (op_.lid) needFree(*op_.lid);
    if (op_.lid) checkUid(*op_.lid);
    if (x.node && !x.node->is_object()) fail("node is not an attribute map");
    if (x.node) checkAttrMap(*x.node);
    VxeLine *newParent = x.sepParentId ? need(x.sepParentId, "new parent") : nullptr;
    if (newParent) checkPos(x.sepPos, newParent->childrenCount(), "sepPos");
    if (newParent) checkDepth(newParent, 1);
    checkWhole(line, line->charPosById(op_.cid.value_or(-1)), "position");
    checkRestore();

    std::optional<Content> before;
    if (!comesBackPlain(line->content(), nullptr)) before = line->content();
    VxeLine *nl = line->separateLine(line->charPosById(op_.cid.value_or(-1)), op_.lid);
    op_.lid = nl->uid;
    change_.content.add(line);
    change_.parents.add(line->parent());
    change_.added.add(nl);
    res_.addedLine = nl;
    if (x.node) nl->attrReplace(*x.node);
    restoreInto(line);
    restoreInto(nl, x.restoreNew);
    if (newParent) {
      nl->parent()->childrenRemove(nl);
      newParent->childrenAdd(nl, int(x.sepPos.value_or(-1)));
      change_.parents.add(newParent);
      sd_.changeMark();
    }
    nl->initLine();
    event(line, LineEvent::lineChanged);
    event(nl, LineEvent::lineNew);
    Inverses out;
    // Joined back into a line the split left empty, the line would take the new line's
    // attributes: its own are restored after the join.
    if (line->isEmpty() && line->attr() != nl->attr())
      out.push_back(CharOp::attrSetFull(op_.sid, line->uid, -1, line->attr()));
    out.push_back(CharOp::upLine(op_.sid, nl->uid, op_.cid, line->uid));
    if (before) out.back().extMut().restore = std::move(before);
    return out;
  }

  Inverses upLine() {
    const CharOpExt &x = op_.ext();
    VxeLine *line = needChild(op_.lid, "joined");
    VxeLine *target = x.targetLineId ? need(x.targetLineId, "receiving") : line->linePrevious(false, true);
    if (!target) fail("no line before line[" + std::to_string(*op_.lid) + "] to join into");
    if (!target->parent()) fail("receiving line[" + std::to_string(target->uid) + "] has no parent");
    if (line->checkDescendant(target)) fail("the receiving line lies inside the joined line");
    // The receiving line goes into the record: a replay meets the records this one issues
    // first, and the children they move would change which line comes before.
    if (!x.targetLineId) op_.extMut().targetLineId = target->uid;

    VxeLine *oldParent = line->parent();
    int oldIndex = line->parentIndex();
    qint64 firstId = firstCharId(line);
    Json lineAttr = line->attr();
    bool targetWasEmpty = target->isEmpty();
    Json targetAttr = target->attr();
    checkRestore();
    // Undo splits the line again: both halves come back as they were.
    std::optional<Content> targetBefore, lineBefore;
    if (!comesBackPlain(target->content(), &line->content()) || !comesBackPlain(line->content(), nullptr)) {
      targetBefore = target->content();
      lineBefore = line->content();
    }
    // Where the children go: an empty receiving line is a paragraph after the join when the
    // joined line is one, as it takes the joined line's attributes.
    bool targetPara = targetWasEmpty ? line->isPara() : target->isPara();
    bool toFront = !line->children().empty() && (targetPara || line->first()->isPara());
    VxeLine *to = toFront ? target : target->parent();
    // Every depth the join may exceed is checked first: a refusal leaves nothing half done.
    for (const VxeLine *c : line->children()) checkDepth(to, lineHeight(c));
    for (const auto *list : {&line->side().cmts, &line->side().widgets})
      if (*list)
        for (const VxeLine *c : **list) checkDepth(target, lineHeight(c));

    moveAttachedLines(line, target);
    Inverses out;
    // An empty receiving line takes the joined line's attributes; undo gives its own back.
    if (targetWasEmpty && targetAttr != lineAttr)
      out.push_back(CharOp::attrSetFull(op_.sid, target->uid, -1, targetAttr));

    target->appendLine(line, &line->ids());
    restoreInto(target);
    target->initLine();
    if (!line->children().empty()) {
      std::vector<qint64> uids = *line->childrenIds();
      nested(CharOp::giveChildren(op_.sid, line->uid, firstId, to->uid, toFront ? OptInt(0) : OptInt(),
                                  std::move(uids)));
    }
    oldParent->childrenRemove(line);
    line->isRemoved = true;
    sd_.lineKeep(line);
    sd_.changeMark();
    // As a record of its own, so that undoing the join gives the receiving line its fold back.
    if (qint64 fold = line->attrGetInt(LineAttr::f); fold != -1)
      nested(CharOp::attrSet(op_.sid, target->uid, -1, LineAttr::f, fold));
    event(line, LineEvent::lineDel);
    event(target, LineEvent::lineChanged);
    change_.content.add(target);
    change_.removed.add(line);
    change_.parents.add(oldParent);
    out.push_back(
        CharOp::sepLine(op_.sid, line->uid, firstId, target->uid, lineAttr, oldParent->uid, oldIndex));
    if (targetBefore) {
      out.back().extMut().restore = std::move(targetBefore);
      out.back().extMut().restoreNew = std::move(lineBefore);
    }
    return out;
  }

  // The comment and floating-object lines of a line that is joined into another go with its
  // text, as records of their own (the two lines' maps), so that undo hands them back.
  void moveAttachedLines(VxeLine *joined, VxeLine *target) {
    auto holds = [](const VxeLine *l) {
      return (l->side().cmts && !l->side().cmts->empty()) ||
             (l->side().widgets && !l->side().widgets->empty());
    };
    if (!holds(joined)) return;
    Json from = joined->jsonGet({.withCharId = true});
    Json to = target->jsonGet({.withCharId = true});
    for (const char *key : {"cmts", "widgets"}) {
      auto moving = from.find(key);
      if (moving == from.end()) continue;
      if (!to.contains(key)) jsonPut(to, key, Json::array());
      for (Json &m : *moving) to[key].push_back(std::move(m));
      from.erase(key);
    }
    // The joined line lets them go first: their uids must be free before the target names them.
    nested(CharOp::lineSet(op_.sid, joined->uid, std::move(from)));
    nested(CharOp::lineSet(op_.sid, target->uid, std::move(to)));
  }

  // ---- giveChildren

  Inverses giveChildren() {
    const CharOpExt &x = op_.ext();
    VxeLine *target = need(x.parentLineId, "new parent");
    if (!x.childrenIds || x.childrenIds->empty()) fail("no children to move");
    std::vector<VxeLine *> moved;
    int staying = target->childrenCount();
    for (qint64 uid : *x.childrenIds) {
      VxeLine *c = needChild(uid, "moved");
      if (c->checkDescendant(target)) fail("line[" + std::to_string(uid) + "] would move under itself");
      if (std::find(moved.begin(), moved.end(), c) != moved.end())
        fail("line[" + std::to_string(uid) + "] repeats in the record");
      if (c->parent() == target) --staying;
      checkDepth(target, lineHeight(c));
      moved.push_back(c);
    }
    checkPos(x.childrenPos, staying, "childrenPos");

    VxeLine *oldParent = moved.front()->parent();
    int oldIndex = moved.front()->parentIndex();
    for (VxeLine *c : moved) {
      change_.parents.add(c->parent());
      change_.moved.add(c);
      c->parent()->childrenRemove(c);
    }
    change_.parents.add(target);
    int at = x.childrenPos && *x.childrenPos != -1 ? std::min(int(*x.childrenPos), target->childrenCount())
                                                   : target->childrenCount();
    for (VxeLine *c : moved) target->childrenAdd(c, at++);
    for (VxeLine *c : moved) {
      c->updateMts();
      event(c, LineEvent::lineChanged);
    }
    Inverses out;
    out.push_back(CharOp::giveChildren(op_.sid, target->uid, firstCharId(target), oldParent->uid, oldIndex,
                                       *x.childrenIds));
    return out;
  }

  // ---- attributes

  Inverses attrSet() {
    const CharOpExt &x = op_.ext();
    VxeLine *line = need(op_.lid, "addressed");
    if (!x.attrSet) fail("no attribute key");
    const LineAttr &a = LineAttr::fromStr(*x.attrSet);
    Json dflt = a.defaultValue ? *a.defaultValue : Json();
    Json val = x.attrVal ? *x.attrVal : dflt;
    checkAttr(a.key, val);
    std::string key(a.key);
    const Json *it = line->attrFind(key);
    Json cur = it ? *it : dflt;
    if (cur == val) return {};
    line->attrSetValue(a, val);
    change_.attrs.add(line);
    Inverses out;
    out.push_back(CharOp::attrSet(op_.sid, op_.lid, -1, a, std::move(cur)));
    return out;
  }

  Inverses attrSetFull() {
    VxeLine *line = need(op_.lid, "addressed");
    const std::optional<Json> &node = op_.ext().node;
    if (!node || !node->is_object()) fail("node is not an attribute map");
    checkAttrMap(*node);
    Json old = line->attr();
    line->attrReplace(*node);
    change_.attrs.add(line);
    event(line, LineEvent::lineChanged);
    Inverses out;
    out.push_back(CharOp::attrSetFull(op_.sid, op_.lid, -1, std::move(old)));
    return out;
  }

  // ---- a whole line

  Inverses lineSet() {
    VxeLine *line = need(op_.lid, "addressed");
    const std::optional<Json> &node = op_.ext().node;
    if (!node || !node->is_object()) fail("node is not a line map");
    if (node->contains("l")) fail("node holds children");
    Json map = jsonCopy(*node);
    jsonPut(map, "u", line->uid);
    checkReadable(map);
    Json old = line->jsonGet({.withCharId = true});
    try {
      line->snapshotRestore(map);
    } catch (const std::runtime_error &e) {
      fail(e.what());
    }
    change_.content.add(line);
    change_.attrs.add(line);
    event(line, LineEvent::lineChanged);
    Inverses out;
    out.push_back(CharOp::lineSet(op_.sid, line->uid, std::move(old)));
    return out;
  }

  // ---- a whole child list

  Inverses childrenSet() {
    VxeLine *line = need(op_.lid, "addressed");
    const std::optional<Json> &node = op_.ext().node;
    auto list = node && node->is_object() ? node->find("l") : Json::const_iterator();
    if (!node || !node->is_object() || list == node->end() || !list->is_array())
      fail("node holds no child list");
    // The lines below `line` make way for the new ones: their uids may come back.
    std::unordered_set<qint64> leaving;
    for (VxeLine *c : line->children())
      c->lineVisit([&](VxeLine *l) { return leaving.insert(l->uid), true; });
    std::unordered_set<qint64> seen;
    int height = 0;
    for (const Json &child : *list) {
      if (!child.is_object() || !child.contains("u") || !child["u"].is_number_integer())
        fail("a child of the node has no uid");
      checkNewUids(child, seen, leaving);
      checkReadable(child);
      height = std::max(height, mapHeight(child));
    }
    checkDepth(line, height);

    Json old = Json::array();
    for (VxeLine *c : line->children()) old.push_back(c->jsonGet({.withCharId = true, .withChildren = true}));
    std::vector<VxeLine *> gone = line->children().toVector();
    for (VxeLine *c : gone)
      c->lineVisit([&](VxeLine *l) { return change_.removed.add(l), event(l, LineEvent::lineDel), true; });
    line->childrenSet({});
    for (VxeLine *c : gone) {
      c->isRemoved = true;
      sd_.lineKeep(c);
    }
    std::vector<VxeLine *> made, tops;
    for (Json &child : (*op_.extMut().node)["l"])
      tops.push_back(lineFromMap(child, child["u"].get<qint64>(), made));
    line->childrenSet(tops);
    for (VxeLine *l : made) {
      l->initLine();
      change_.added.add(l);
      event(l, LineEvent::lineNew);
    }
    sd_.changeMark();
    change_.parents.add(line);
    Inverses out;
    out.push_back(CharOp::childrenSet(op_.sid, line->uid, std::move(old)));
    return out;
  }

  // ---- styles and content nodes

  Inverses styleApply() {
    const CharOpExt &x = op_.ext();
    VxeLine *line = need(op_.lid, "addressed");
    if (!x.style) fail("no style key");
    int pos = line->charPosById(op_.cid.value_or(-1));
    checkWhole(line, pos, "position");
    checkRestore();
    std::string before = line->styleGet(pos, *x.style);
    Content content = line->content();
    line->styleInsert(pos, *x.style, x.styleVal.value_or(""), x.styleReplace.value_or(false));
    line->contentArrange();
    line->updateMts();
    restoreInto(line);
    change_.content.add(line);
    event(line, LineEvent::lineChanged);
    // The inverse must override the marker this record left right before the position.
    Inverses out;
    out.push_back(op_);
    out.back().extMut().styleVal = before;
    out.back().extMut().styleReplace = true;
    out.back().extMut().restore = std::move(content);
    return out;
  }

  // A content node is a zero-width map: one that took a position would put the ids out of step.
  const Json &needNode() const {
    const std::optional<Json> &node = op_.ext().node;
    if (!node || !node->is_object() || !node->contains("ty")) fail("node is not a content map");
    if (CNode(*node).width() != 0) fail("node takes a character position");
    checkValue(*node, "content map");
    return *node;
  }

  Inverses nodeInsert() {
    VxeLine *line = need(op_.lid, "addressed");
    const Json &node = needNode();
    line->nodeInsertAt(line->charPosById(op_.cid.value_or(-1)), CNode(node));
    change_.content.add(line);
    event(line, LineEvent::lineChanged);
    Inverses out;
    out.push_back(CharOp::nodeRemove(op_.sid, op_.lid, op_.cid, node));
    return out;
  }

  Inverses nodeRemove() {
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

  VxeDoc &doc_;
  VxeSubDoc &sd_;
  CharOp &op_;
  CharOpApplied &out_;
  CharOpResult &res_;
  DocChange change_;  // what this record changed, apart from the records it issued
};

}  // namespace

CharOpApplied charOpApply(VxeDoc &doc, CharOp &op) {
  CharOpApplied out;
  VxeSubDoc *sd = doc.subDocGet(op.sid);
  Applier main(doc, *sd, op, out, out.result);
  Inverses own = main.run();
  main.finish(!own.empty());
  out.issuedInverses = out.inverses.size();
  for (CharOp &i : own) out.inverses.push_back(std::move(i));
  return out;
}
