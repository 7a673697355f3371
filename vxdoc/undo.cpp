// Undo entries, the undo id counter, and undo and redo by user step.
#include <QDebug>
#include <algorithm>
#include <stdexcept>

#include "cobase/cl.h"
#include "vxdoc/doc.h"
#include "vxdoc/line.h"
#include "vxdoc/sub_doc.h"

namespace {

const ClLogger kLog(QStringLiteral("undo"));

constexpr const char *kUndoTypeNames[] = {"charOp", "line",          "newLine",   "tableNew",    "msSet",
                                          "boxSet", "groupMoveDown", "widgetAdd", "widgetRemove"};

const UndoSnapshot kNoSnap;

std::optional<std::vector<VxeLine *>> childrenCopy(const VxeLine *line) {
  if (!line || line->children().empty()) return std::nullopt;
  return line->children();
}

// A line's map as a snapshot keeps it: without children, with its character ids, so that the
// records of older entries still address the characters after it is restored.
Json snapshotOf(const VxeLine *line) {
  return line->jsonGet({.withCharId = true});
}

// Takes the floating object out of the host and returns the object taken (null: none). A line
// snapshot restored since the entry was made reads the host's floating objects anew, so the
// object is found by uid when the very object is no longer there.
VxeLine *removeFloating(VxeLine *host, VxeLine *floating) {
  if (!host->widgets) return nullptr;
  const std::vector<VxeLine *> &list = *host->widgets;
  auto it = std::find(list.begin(), list.end(), floating);
  if (it == list.end())
    it = std::find_if(list.begin(), list.end(), [&](const VxeLine *l) { return l->uid == floating->uid; });
  if (it == list.end()) return nullptr;
  VxeLine *taken = *it;
  host->widgetTake(taken);
  return taken;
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
  if (c != snap.end() && ids != snap.end() && ids->is_array() && !line->enc) {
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

// Restores a newLine entry's line and child lists, and keeps the present ones in the entry so
// that the entry, moved to the other list, restores them again.
void swapNewLine(UndoSnapshot &s, OptInt caret) {
  VxeLine *parent = s.line->parent();
  Json now = snapshotOf(s.line);
  auto children = childrenCopy(s.line);
  auto parentChildren = childrenCopy(parent);
  restoreThroughRecords(s.line, s.json, caret);
  s.line->childrenSetSafe(s.childrenCopy);
  if (parent) parent->childrenSetSafe(s.parentChildrenCopy);
  s.json = std::move(now);
  s.childrenCopy = std::move(children);
  s.parentChildrenCopy = std::move(parentChildren);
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
  if (!snap().json.is_null()) s += "json:" + QString::fromStdString(snap().json.dump()) + ",";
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
      charOpDo(OpFrom::local(), *item.op, caret, item.uid, undo);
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
    case UndoType::widgetRemove: {
      UndoSnapshot &s = item.snapMut();
      if ((item.kind == UndoType::widgetRemove) == undo)
        s.line->widgetAppend(s.otherLine);
      else if (VxeLine *taken = removeFloating(s.line, s.otherLine))
        s.otherLine = taken;  // putting it back restores the object as it was taken
      // Redoing changes the document as much as undoing does.
      s.line->subDoc->changeMark();
      toOtherList(std::move(item));
      break;
    }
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
  std::deque<UndoItem> &list = undo ? undoList : redoList;
  kLog.d([&] { return QString(undo ? "actUndoCont - " : "actRedoCont - ") + QString::number(list.size()); });
  if (list.empty()) return std::nullopt;
  OptInt stepUid = list.back().uid;
  std::optional<ActionResult> result;
  while (true) {
    std::optional<ActionResult> one = undo ? actUndo(caret) : actRedo(caret);
    // Entries without a caret (records a record issued) leave the step's caret as it is.
    if (!result || (one && one->offset)) result = one;
    if (!UndoHistory::continues(list, stepUid)) break;
    if (result && result->offset) caret = result->offset;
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
