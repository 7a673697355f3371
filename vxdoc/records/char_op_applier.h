#pragma once
// The applier of edit records, shared by the files that apply each kind of record
// (char_op_apply_text.cpp: add, del, styles and content nodes; char_op_apply_lines.cpp: lines
// added, deleted, split, joined and moved; char_op_apply_attrs.cpp: attributes;
// char_op_apply_snapshot.cpp: a whole line or child list). Only they include it.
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
#include "vxdoc/records/restore_window.h"
#include "vxdoc/stored/json_deep.h"
#include "vxdoc/stored/json_depth.h"
#include "vxdoc/stored/line_map.h"

namespace charop_apply {

inline const ClLogger kLog(QStringLiteral("charOp"));

inline QString optText(OptInt v) {
  return v ? QString::number(*v) : QStringLiteral("null");
}

inline std::string kindName(const CharOp &op) {
  return op.type == CharOpType::unknown ? op.ext().unknownKey : std::string(charOpTypeKey(op.type));
}

// The first character id of a line; -1 when it has no content.
inline qint64 firstCharId(const VxeLine *line) {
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
  // Without `exact`, the inverses need not give back the markers and runs exactly.
  Applier(VxeDoc &doc, VxeSubDoc &sd, CharOp &op, CharOpApplied &out, CharOpResult &res, bool exact)
      : doc_(doc), sd_(sd), op_(op), out_(out), res_(res), exact_(exact) {}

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
    Applier(doc_, *doc_.subDocGet(op.sid), op, out_, scratch, exact_).runInto();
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
    bool maps = false;
    for (const CNode &n : c)
      if (n.isMap()) {
        checkValue(n.map(), "content map");
        maps = true;
      }
    // The heading list reads the alarms of an alarm-marked line, and the reader refuses one
    // that does not read there: wherever the text goes, it must hold none.
    try {
      if (maps) VxeLine::alarmsOf(c);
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
    bool plain = line.empty() || (line.size() == 1 && line[0].isText() && line[0].width() > 0);
    return plain && (!inserted || std::all_of(inserted->begin(), inserted->end(),
                                              [](const CNode &n) { return n.isText(); }));
  }

  // A change inside one run, a single run typed or none, the run left on both sides of it: it
  // changes that run alone, and its plain inverse changes the run back, so neither needs a copy
  // of the content nor normalising. A line stored out of normal form keeps the rest of its
  // elements as they were stored: normalising the whole line would make the first keystroke
  // on it pay for the line and for a window of what normalising moved.
  static bool staysInRun(const Content &line, int at, int delCnt, const Content *inserted) {
    if (inserted && (inserted->size() != 1 || !(*inserted)[0].isText() || (*inserted)[0].text().isEmpty()))
      return false;
    return cnodeInsideRun(line, at, at + delCnt);
  }

  // `line` noted for the window of an exact inverse; null when the inverse needs none, as one
  // that `comesBack` plain does not, nor one no undo keeps.
  LineBefore *noteForWindow(const Content &line, bool comesBack) const {
    if (comesBack || !exact_) return nullptr;
    LineBefore &noted = LineBefore::scratch();
    noted.take(line);
    return &noted;
  }

  // The record's own copy of what `line` is to hold: taken when the record left the same
  // characters (a peer may have changed the line in between; its text then stays as it is).
  static void restoreInto(VxeLine *line, const std::optional<Content> &r) {
    if (r && *r != line->content() && cnodeSameChars(*r, line->content())) line->contentRestyle(*r);
  }
  void restoreInto(VxeLine *line) const { restoreInto(line, op_.ext().restore); }

  void checkRestore() const {
    const CharOpExt &x = op_.ext();
    if (x.restore) checkContent(*x.restore);
    if (x.restoreNew) checkContent(*x.restoreNew);
    if (x.restoreLead && *x.restoreLead < 0)
      fail("restoreLead[" + std::to_string(*x.restoreLead) + "] is negative");
  }

  // The record carries a window of the content (restore_window.h).
  bool restoresWindow() const { return op_.ext().restore && op_.ext().restoreLead; }

  // Whether the record's window fits the line once its change is made at `at` (`delCnt`
  // positions taken there, `inserted` put in): the characters the window is to hold, and the
  // runs that cross its ends, are those it says. The change then leaves the markers to the
  // window; otherwise (a peer changed the line meanwhile) the record applies as one without.
  bool windowFits(const VxeLine *line, int at, int delCnt, const Content *inserted) const {
    if (!restoresWindow()) return false;
    const CharOpExt &x = op_.ext();
    const Content &c = line->content();
    const int ins = inserted ? cnodeLength(*inserted) : 0;
    const int from = at - int(*x.restoreLead), to = from + cnodeLength(*x.restore) - ins + delCnt;
    // An end that the change touches could gain or lose a crossing run by it.
    if (from < 0 || to > line->length() || (from == at && from > 0) ||
        (to <= at + delCnt && to < line->length()))
      return false;
    const bool crossFrom = cnodeInsideRun(c, from), crossTo = cnodeInsideRun(c, to);
    if (!inserted) {
      const ContentStretch parts[] = {{&c, from, at}, {&c, at + delCnt, to}};
      return windowSays(parts, crossFrom, crossTo);
    }
    const ContentStretch parts[] = {{&c, from, at}, {inserted, 0, ins}, {&c, at + delCnt, to}};
    return windowSays(parts, crossFrom, crossTo);
  }

  // The same for a join at `at`, the end of `target`, with `joined` appended.
  bool windowFitsJoin(const VxeLine *target, const VxeLine *joined, int at) const {
    if (!restoresWindow()) return false;
    const CharOpExt &x = op_.ext();
    const int from = at - int(*x.restoreLead), to = from + cnodeLength(*x.restore),
              end = at + joined->length();
    if (from < 0 || to > end || (from == at && from > 0) || (to <= at && to < end)) return false;
    const ContentStretch parts[] = {{&target->content(), from, at}, {&joined->content(), 0, to - at}};
    return windowSays(parts, cnodeInsideRun(target->content(), from),
                      to > at && cnodeInsideRun(joined->content(), to - at));
  }

  // The same for the end of `line`, split at `at`: a window that ends there.
  bool windowFitsSplit(const VxeLine *line, int at) const {
    if (!restoresWindow()) return false;
    const CharOpExt &x = op_.ext();
    const int from = at - int(*x.restoreLead);
    if (from < 0 || from + cnodeLength(*x.restore) != at || at != line->length()) return false;
    const ContentStretch parts[] = {{&line->content(), from, at}};
    return windowSays(parts, cnodeInsideRun(line->content(), from), false);
  }

  // The window holds the characters of `parts`, and runs cross its ends as said.
  bool windowSays(std::span<const ContentStretch> parts, bool crossFrom, bool crossTo) const {
    const CharOpExt &x = op_.ext();
    const qint64 join = x.restoreJoin.value_or(0);
    return crossFrom == bool(join & 1) && crossTo == bool(join & 2) && cnodeSameCharsAs(*x.restore, parts);
  }

  // After the change, which starts at position `at`: the window put back.
  void windowInto(VxeLine *line, int at) const {
    const CharOpExt &x = op_.ext();
    qint64 join = x.restoreJoin.value_or(0);
    if (!line->contentSplice(at - int(*x.restoreLead), *x.restore, join & 1, join & 2))
      line->contentArrange();
  }

  // The window the inverse of a change starting at `at` carries (see LineBefore::window).
  static void windowTo(CharOp &inv, const LineBefore &noted, const Content &after, int at,
                       const QString &removed, int inserted) {
    windowSet(inv, noted.window(after, at, removed, inserted));
  }

  // The inverse carries the window `w`.
  static void windowSet(CharOp &inv, RestoreWindow w) {
    CharOpExt &x = inv.extMut();
    x.restore = std::move(w.items);
    x.restoreLead = w.lead;
    x.restoreJoin = (w.joinLeft ? 1 : 0) | (w.joinRight ? 2 : 0);
  }

  // ---- add and del

  Inverses addDel();

  // ---- addLine

  // Every uid a line map and its children would create; fails on one that repeats, or that
  // exists and is not among the uids of the lines making way (`leaving`). The top map's own
  // uid only with `topUid`.
  void checkNewUids(const Json &top, std::unordered_set<qint64> &seen,
                    const std::unordered_set<qint64> &leaving = {}, bool topUid = true) const;

  // A map the reader refuses fails the record before anything changes: the lines it names
  // again are re-read in place (kept lines, comment and floating-object lines), and could not
  // be put back as they were. The map is read once in a scratch document first.
  void checkReadable(const Json &lineMap) const;

  // Makes a line from a map with its children (appended, each paragraph by its own "p"), still
  // out of the tree, and writes the uids and character ids back into the maps so that a replay
  // of the same record reuses them. A line a record took out comes back as the same object.
  VxeLine *lineFromMap(Json &top, qint64 uid, std::vector<VxeLine *> &made);

  static void attach(VxeLine *parent, VxeLine *line, int pos, LineType type);

  Inverses addLine();

  // ---- delLine

  Inverses delLine();

  // A floating object leaves its host's list; undo appends it again.
  Inverses widgetDel(VxeLine *line);

  // Before a line goes without its children: they move next to it when the sibling before it
  // is folded, else under the nearest earlier paragraph sibling, else into its place.
  void handChildrenOver(VxeLine *line, VxeLine *parent, int index);

  // A deleted line: its parent, left without children, is unfolded; then lineDel.
  void lineDelNotice(VxeLine *line);

  // ---- sepLine and upLine

  Inverses sepLine();

  Inverses upLine();

  // The comment and floating-object lines of a line that is joined into another go with its
  // text, as records of their own (the two lines' maps), so that undo hands them back.
  void moveAttachedLines(VxeLine *joined, VxeLine *target);
  // Comment or floating-object lines hang on `line`.
  static bool holdsAttachedLines(const VxeLine *line);

  // ---- giveChildren

  Inverses giveChildren();

  // ---- attributes

  Inverses attrSet();

  Inverses attrSetFull();

  // ---- a whole line

  Inverses lineSet();

  // ---- a whole child list

  Inverses childrenSet();

  // ---- styles and content nodes

  Inverses styleApply();

  // A content node is a zero-width map: one that took a position would put the ids out of step.
  const Json &needNode() const;

  Inverses nodeInsert();

  Inverses nodeRemove();

  VxeDoc &doc_;
  VxeSubDoc &sd_;
  CharOp &op_;
  CharOpApplied &out_;
  CharOpResult &res_;
  const bool exact_;
  DocChange change_;  // what this record changed, apart from the records it issued
};

}  // namespace charop_apply
