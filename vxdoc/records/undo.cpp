// Undo entries, the undo id counter, and undo and redo by user step.
#include <QDebug>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "cobase/cl.h"
#include "vxdoc/blocks/block_prepare.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/json_deep.h"

namespace {

const ClLogger kLog(QStringLiteral("undo"));

constexpr const char *kUndoTypeNames[] = {"charOp", "line",          "newLine",   "tableNew",    "msSet",
                                          "boxSet", "groupMoveDown", "widgetAdd", "widgetRemove"};

const UndoSnapshot kNoSnap;

std::optional<std::vector<VxeLine *>> childrenCopy(const VxeLine *line) {
  if (!line || line->children().empty()) return std::nullopt;
  return line->children().toVector();
}

// A line's map as a snapshot keeps it: without children, with its character ids, so that the
// records of older entries still address the characters after it is restored.
Json snapshotOf(const VxeLine *line) {
  return line->jsonGet({.withCharId = true});
}

// Restores a line from its snapshot through records that peers and the replay twin see: the
// attributes and the text with its character ids as the common kinds, and whatever those
// cannot carry (comment, floating-object and description lines, study state) as one lineSet
// record. The records make no undo entries: the entry itself moves to the other list.
void restoreThroughRecords(VxeLine *line, const Json &snap, OptInt caret) {
  VxeDoc *doc = line->doc();
  qint64 sid = line->subDoc->id;
  auto c = snap.find("c");
  auto a = snap.find("a");
  auto ids = snap.find("ids");
  if (c != snap.end() && ids != snap.end() && ids->is_array() && !line->side().enc) {
    try {
      Content content = contentFromJson(*c);
      std::vector<qint64> charIds = ids->get<std::vector<qint64>>();
      if (int(charIds.size()) == cnodeLength(content)) {
        CharOp attrs = CharOp::attrSetFull(sid, line->uid, -1, a != snap.end() ? *a : Json::object());
        doc->charOpDo(OpFrom::local(), attrs, caret, 0);
        if (line->length() > 0) {
          CharOp cut = CharOp::del(sid, line->uid, -1, line->length());
          doc->charOpDo(OpFrom::local(), cut, caret, 0);
        }
        if (!content.empty()) {
          CharOp put = CharOp::add(sid, line->uid, -1, std::move(content), std::move(charIds), true);
          doc->charOpDo(OpFrom::local(), put, caret, 0);
        }
      }
    } catch (const std::runtime_error &) {
      // A snapshot records cannot carry is restored directly below.
    }
  }
  if (snapshotOf(line) != snap) {
    CharOp rest = CharOp::lineSet(sid, line->uid, snap);
    doc->charOpDo(OpFrom::local(), rest, caret, 0);
  }
}

Json fullMap(const VxeLine *line) {
  return line->jsonGet({.withCharId = true, .withChildren = true});
}

// The maps of a child list as a childrenSet record carries them; `own` stands for `line`.
Json listMaps(const std::optional<std::vector<VxeLine *>> &list, const VxeLine *line = nullptr,
              const Json *own = nullptr) {
  Json out = Json::array();
  if (list)
    for (const VxeLine *l : *list) out.push_back(l == line ? *own : fullMap(l));
  return out;
}

bool sameList(const VxeLine *line, const std::optional<std::vector<VxeLine *>> &list) {
  return list ? std::ranges::equal(line->children(), *list) : line->children().empty();
}

void childrenThroughRecord(VxeLine *line, Json maps, OptInt caret) {
  CharOp op = CharOp::childrenSet(line->subDoc->id, line->uid, std::move(maps));
  line->doc()->charOpDo(OpFrom::local(), op, caret, 0);
}

// Restores a newLine entry's line and child lists through records, and keeps the present ones
// in the entry so that the entry, moved to the other list, restores them again. When the line
// stands in its parent's restored list, one childrenSet record on the parent carries the line
// with its own map and children: the lines may have moved between the two lists.
void swapNewLine(UndoSnapshot &s, OptInt caret) {
  VxeLine *line = s.line, *parent = line->parent();
  Json now = snapshotOf(line);
  auto children = childrenCopy(line);
  auto parentChildren = childrenCopy(parent);
  bool parentChanges = parent && !sameList(parent, s.parentChildrenCopy);
  if (parentChanges && s.parentChildrenCopy &&
      std::find(s.parentChildrenCopy->begin(), s.parentChildrenCopy->end(), line) !=
          s.parentChildrenCopy->end()) {
    Json own = s.json;
    own["u"] = line->uid;
    own["l"] = listMaps(s.childrenCopy);
    childrenThroughRecord(parent, listMaps(s.parentChildrenCopy, line, &own), caret);
  } else {
    restoreThroughRecords(line, s.json, caret);
    if (!sameList(line, s.childrenCopy)) childrenThroughRecord(line, listMaps(s.childrenCopy), caret);
    if (parentChanges) childrenThroughRecord(parent, listMaps(s.parentChildrenCopy), caret);
  }
  s.json = std::move(now);
  s.childrenCopy = std::move(children);
  s.parentChildrenCopy = std::move(parentChildren);
}

// Puts a widget entry's floating object on its host, or takes it off, through a record; the
// object is found by uid, and the one put back is the entry's from then on.
void floatingThroughRecord(UndoSnapshot &s, bool put, OptInt caret) {
  VxeLine *host = s.line;
  qint64 uid = s.otherLine->uid, sid = host->subDoc->id;
  VxeLine *there = nullptr;
  if (host->side().widgets)
    for (VxeLine *w : *host->side().widgets)
      if (w->uid == uid) there = w;
  if (put && !there) {
    CharOp op = CharOp::addLine(sid, uid, -1, host->uid, -1, true, fullMap(s.otherLine), LineType::widget);
    if (VxeLine *back = host->doc()->charOpDo(OpFrom::local(), op, caret, 0).addedLine) s.otherLine = back;
  } else if (!put && there) {
    CharOp op = CharOp::delLine(sid, uid, true, LineType::widget);
    host->doc()->charOpDo(OpFrom::local(), op, caret, 0);
    s.otherLine = there;
  }
}

void swapLine(UndoSnapshot &s, OptInt caret) {
  Json now = snapshotOf(s.line);
  restoreThroughRecords(s.line, s.json, caret);
  s.json = std::move(now);
}

}  // namespace

QString toString(UndoType type) {
  return QStringLiteral("UndoType.") + kUndoTypeNames[int(type)];
}

// ---- the entry

UndoItem::UndoItem(const UndoItem &o)
    : kind(o.kind),
      uid(o.uid),
      caret(o.caret),
      op(o.op),
      snap_(o.snap_ ? std::make_unique<UndoSnapshot>(*o.snap_) : nullptr) {}

UndoItem &UndoItem::operator=(const UndoItem &o) {
  if (this != &o) *this = UndoItem(o);
  return *this;
}

UndoItem UndoItem::charOp(OptInt uid, OptInt caret, CharOp op) {
  UndoItem item(UndoType::charOp);
  item.uid = uid;
  item.caret = caret;
  item.op = std::move(op);
  return item;
}

const UndoSnapshot &UndoItem::snap() const {
  return snap_ ? *snap_ : kNoSnap;
}

UndoSnapshot &UndoItem::snapMut() {
  if (!snap_) snap_ = std::make_unique<UndoSnapshot>();
  return *snap_;
}

size_t UndoItem::heapBytes() const {
  return (snap_ ? sizeof(UndoSnapshot) : 0) + (op ? op->heapBytes() : 0);
}

QString UndoItem::toString() const {
  QString s = QString(kUndoTypeNames[int(kind)]) + " - ";
  if (uid) s += "uid:" + QString::number(*uid) + ",";
  // The snapshot is a line of the note: its size only (CharOp::toString).
  if (!snap().json.is_null()) s += "json:{\"values\":" + QString::number(jsonValueCount(snap().json)) + "},";
  if (op) s += "op:" + op->toString() + ",";
  s.chop(1);
  return s;
}

// ---- the lists

qint64 VxeDoc::genUndoUid() {
  return history.genUid();
}

UndoItem &VxeDoc::undoAdd(UndoItem item) {
  return history.add(std::move(item), false);
}

UndoItem &VxeDoc::redoAdd(UndoItem item) {
  return history.add(std::move(item), true);
}

UndoItem &VxeDoc::undoLine(VxeLine *line, OptInt caret, OptInt undoUid) {
  UndoItem item(UndoType::line);
  item.uid = undoUid;
  item.caret = caret;
  item.snapMut().line = line;
  item.snapMut().json = snapshotOf(line);
  return undoAdd(std::move(item));
}

UndoItem &VxeDoc::undoNewLine(VxeLine *line, OptInt caret) {
  UndoItem item(UndoType::newLine);
  item.caret = caret;
  UndoSnapshot &s = item.snapMut();
  s.line = line;
  s.json = snapshotOf(line);
  s.childrenCopy = childrenCopy(line);
  s.parentChildrenCopy = childrenCopy(line->parent());
  return undoAdd(std::move(item));
}

UndoItem &VxeDoc::undoWidgetAdd(VxeLine *host, OptInt caret, VxeLine *floating, OptInt undoUid) {
  UndoItem item(UndoType::widgetAdd);
  item.uid = undoUid;
  item.caret = caret;
  item.snapMut().line = host;
  item.snapMut().otherLine = floating;
  return undoAdd(std::move(item));
}

UndoItem &VxeDoc::undoWidgetRemove(VxeLine *host, OptInt caret, VxeLine *floating) {
  UndoItem item(UndoType::widgetRemove);
  item.caret = caret;
  item.snapMut().line = host;
  item.snapMut().otherLine = floating;
  return undoAdd(std::move(item));
}

// ---- one entry

std::optional<ActionResult> VxeDoc::entryReplay(bool undo, OptInt caret) {
  std::deque<UndoItem> &list = undo ? undoList : redoList;
  if (list.empty()) return std::nullopt;
  UndoItem item = std::move(list.back());
  list.pop_back();
  ActionResult result{item.caret};
  auto toOtherList = [&](UndoItem &&entry) { undo ? redoAdd(std::move(entry)) : undoAdd(std::move(entry)); };
  switch (item.kind) {
    case UndoType::charOp:
      try {
        charOpDo(OpFrom::local(), *item.op, caret, item.uid, undo);
      } catch (...) {
        // A refused record changed nothing: its entry stays where it was.
        list.push_back(std::move(item));
        throw;
      }
      break;
    case UndoType::line:
    case UndoType::newLine:
      if (item.kind == UndoType::newLine)
        swapNewLine(item.snapMut(), caret);
      else
        swapLine(item.snapMut(), caret);
      item.caret = caret;
      toOtherList(std::move(item));
      break;
    case UndoType::widgetAdd:
    case UndoType::widgetRemove:
      floatingThroughRecord(item.snapMut(), (item.kind == UndoType::widgetRemove) == undo, caret);
      toOtherList(std::move(item));
      break;
    default:
      throw std::runtime_error(undo ? "unknown undo type" : "unknown action type for actRedo");
  }
  return result;
}

std::optional<ActionResult> VxeDoc::actUndo(OptInt caret) {
  return entryReplay(true, caret);
}

std::optional<ActionResult> VxeDoc::actRedo(OptInt caret) {
  return entryReplay(false, caret);
}

// ---- one user step

std::optional<ActionResult> VxeDoc::stepReplay(bool undo, OptInt caret) {
  Step oneStep(*this);
  const bool outerReplay = !std::exchange(stepReplaying_, true);
  struct ReplayEnd {
    VxeDoc &doc;
    bool outer;
    ~ReplayEnd() {
      if (outer) doc.stepReplaying_ = false;
    }
  } replayEnd{*this, outerReplay};
  std::deque<UndoItem> &list = undo ? undoList : redoList;
  kLog.d([&] { return QString(undo ? "actUndoCont - " : "actRedoCont - ") + QString::number(list.size()); });
  if (list.empty()) return std::nullopt;
  OptInt stepUid = list.back().uid;
  std::deque<UndoItem> &other = undo ? redoList : undoList;
  const size_t otherBefore = other.size();
  std::optional<ActionResult> result;
  try {
    // A step's records inside one table (a row of n cells is some 5n of them) prepare it once.
    DocPrepareBatch prepareOnce(*this);
    while (true) {
      std::optional<ActionResult> one = undo ? actUndo(caret) : actRedo(caret);
      // Entries without a caret (records a record issued) leave the step's caret as it is.
      if (!result || (one && one->offset)) result = one;
      if (!UndoHistory::continues(list, stepUid)) break;
      if (result && result->offset) caret = result->offset;
    }
  } catch (...) {
    // An entry refused: the entries of the step replayed so far are taken back, so that the
    // step is whole on its list and the note as it was.
    while (other.size() > otherBefore) entryReplay(!undo, caret);
    listsUpdate();
    notiLineEvent(nullptr, LineEvent::refresh);
    throw;
  }
  listsUpdate();
  notiLineEvent(nullptr, LineEvent::refresh);
  notiLineEvent(nullptr, LineEvent::tocChanged);
  testCheck();
  return result;
}

std::optional<ActionResult> VxeDoc::actUndoCont(OptInt caret) {
  return stepReplay(true, caret);
}

std::optional<ActionResult> VxeDoc::actRedoCont(OptInt caret) {
  return stepReplay(false, caret);
}
