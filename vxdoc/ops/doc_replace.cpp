// The typing primitive: every text-input edit of the focus line (a typed character, Backspace,
// Delete, Enter, Tab, a pasted run) as one call, with the line rules of typing. Every change is
// a line operation, so an edit record under the step's undo id: one undo takes the whole key
// press back and peers replay it.
//
// A refused edit changes nothing in the document; its result asks the controller to re-send
// its own text state, which takes the refused keystroke back out of the platform input.
#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/block_lookup.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"

namespace {

DocReplaceResult plain(bool sync, bool select) {
  return DocReplaceResult{.syncInput = sync, .applySelection = select};
}

DocReplaceResult refused() {
  return plain(true, false);
}

// An edit that changed the lines around the caret: the platform input takes the text state
// again, and the caret goes to `caret` (none: where the controller puts it).
DocReplaceResult settled(std::optional<int> caret = {}) {
  return DocReplaceResult{.syncInput = true, .applySelection = true, .caretOffset = caret};
}

bool blockIn(const VxeLine *line, std::initializer_list<const BlockType *> kinds) {
  for (const BlockType *k : kinds)
    if (blockIs(line, *k)) return true;
  return false;
}

bool isFoldedMark(const VxeLine *line) {
  return line->attrGetInt(LineAttr::f) != -1;
}

// The cell holding a content line of a block; none for a line in no cell (a row, a division).
VxeLine *cellOf(VxeLine *line) {
  try {
    return cellGet(line);
  } catch (const std::runtime_error &) {
    return nullptr;
  }
}

// Joining the line after L into L. Mode A may instead remove an empty L (keeping its
// children); mode B only joins.
enum class JoinMode { a, b };

class Replace {
 public:
  Replace(VxeDoc &doc, VxeLine *line, int offset, OptInt caret, qint64 step, const DocReplaceOpt &opt)
      : doc_(doc), l_(line), o_(offset), caret_(caret), step_(step), opt_(opt) {}

  DocReplaceResult run(int delCount, const QString &text) {
    if (!opt_.undoing) doc_.redoList.clear();
    if (delCount == 0 && text.isEmpty()) {
      doc_.undoLine(l_, caret_, step_);
      return plain(false, true);
    }
    if (blockIn(l_, {&BlockType::ms, &BlockType::code, &BlockType::box, &BlockType::grid2, &BlockType::grid,
                     &BlockType::paper})) {
      if (delCount > 0 && l_->length() == 0 && opt_.inPos != 0) {
        if (!l_->opDoDeleteGroup(caret_, doc_.genUndoUid())) return refused();
        return settled();
      }
      if (text == QStringLiteral("\n") && o_ != 0) return refused();
    }
    if (delCount > 0 && text.isEmpty() && o_ == l_->length()) return joinAtEnd();
    if (text == QStringLiteral("\n")) return enter();
    return edit(delCount, text);
  }

 private:
  DocReplaceResult joinAtEnd() {
    if (l_->attrGetBool(LineAttr::qna) || isFoldedMark(l_)) return refused();
    if (l_->isLastLine()) return plain(true, true);
    VxeLine *block = blockGetRoot(l_);
    if (blockIn(block, {&BlockType::tbl, &BlockType::grid2, &BlockType::grid, &BlockType::paper})) {
      if (l_ == block) return refused();
      if (l_->parent() == block &&
          (!blockIs(block, BlockType::grid2) || grid2Type(block) == GridCellType::table)) {
        // A row of a table: Delete takes the empty line after the table, nothing else.
        VxeLine *after = block->siblingNext();
        if (!after || after->length() != 0 || !after->children().empty()) return refused();
        if (!after->opDelLine(caret_, step_)) return refused();
        return settled();
      }
      VxeLine *cell = cellOf(l_);
      if (!cell || l_ == cell) return refused();
      if (l_ != cell->lineLast()) return join(JoinMode::a);
      // Content does not flow across cells: only an empty line or a block may follow.
      VxeLine *next = l_->lineNext(true, true);
      if (!next || next->attrGetBlock()) return join(JoinMode::a);
      if (next->length() == 0) return join(JoinMode::b);
      return refused();
    }
    if (l_->length() > 0) {
      VxeLine *next = l_->lineNext(true, true);
      if (blockIn(next, {&BlockType::tbl, &BlockType::grid, &BlockType::paper, &BlockType::grid2}))
        return refused();
    }
    return join(JoinMode::a);
  }

  DocReplaceResult join(JoinMode mode) {
    VxeLine *next = l_->lineNext(true, true);
    if (!next) return refused();
    if (msIsColLine(next) && next->parentIndex() == 0) return refused();
    if (next->isEndLine()) return refused();
    if (opt_.bs && next->children().empty() && next->length() == 0) {
      if (!next->opDelLine(caret_, step_)) return refused();
      return settled();
    }
    if (mode == JoinMode::a && l_->length() == 0 &&
        (!l_->children().empty() || l_->parent() == next->parent()))
      return doc_.opDoUpLineEmpty(l_, caret_, step_);
    if (next->attrGetInt(LineAttr::toc) == 1) return refused();
    next->opUpLine(caret_, step_, l_->uid);
    return settled();
  }

  DocReplaceResult edit(int delCount, const QString &text) {
    // A deletion never reaches past the line; a range goes through rangeDelete.
    if (int count = std::min(delCount, l_->length() - o_); count > 0) l_->opDel(o_, count, caret_, step_);
    if (!text.isEmpty()) {
      l_->opAddObjs(o_, Content{CNode(text)}, caret_, step_);
      l_->subDoc->endLineCorrect();
    }
    if (delCount == 0) {
      if (text == QStringLiteral("\t") && o_ == 0) {
        // Tab at a line start asks the host to indent the line; the tab itself does not stay.
        doc_.undoLine(l_, caret_ ? OptInt(*caret_ + 1) : OptInt(), step_);
        l_->opDel(0, 1, caret_, step_);
        doc_.notiLineEvent(l_, LineEvent::doIndentChange);
        return settled(l_->docOffset());
      }
      if (text == QStringLiteral(" ")) {
        if (std::optional<DocReplaceResult> r = lineStartShortcut()) return *r;
      }
    }
    l_->initLine();
    return DocReplaceResult{.applySelection = true};
  }

  // "- " and "1. " make the line an item of a bulleted or numbered group, "## " a heading.
  std::optional<DocReplaceResult> lineStartShortcut() {
    // Each is at most three characters: a longer line is not read.
    if (l_->length() > 3) return std::nullopt;
    QString whole = l_->text();
    if (l_->length() != whole.size()) return std::nullopt;  // an inline item is not the marker
    bool bullet = whole == QStringLiteral("- "), num = whole == QStringLiteral("1. ");
    if (!bullet && !num && whole != QStringLiteral("## ")) return std::nullopt;
    l_->opDel(0, l_->length(), caret_, step_);
    if (bullet || num) {
      l_->opGroupLevelDown(step_, opt_.undoing);
      l_->parent()->opGroupTypeSet(bullet ? GroupType::bullet : GroupType::num, step_);
    } else {
      l_->opTocToggle(step_);
    }
    return settled(l_->docOffset());
  }

  DocReplaceResult enter() {
    l_->subDoc->changeMark();
    VxeLine *parent = l_->parent();
    if (blockIs(parent, BlockType::tbl) || blockIs(parent, BlockType::grid)) {
      VxeLine *n = l_->descSeparate(o_, caret_);
      return settled(n->docOffset());
    }
    if (l_->length() == 2 && l_->text() == QStringLiteral("--")) {
      l_->opDel(0, 2, caret_, step_);
      l_->opAttrSet(LineAttr::sp, 1, step_);
      VxeLine *n =
          parent->opAddLine(l_->isPara(), caret_, step_, LineType::normal, {}, l_->parentIndex() + 1);
      return settled(n->docOffset());
    }
    if (parent->docGet() && l_->tocGet()) {
      VxeLine *n;
      if (o_ != 0) {
        n = l_->opSeparateLine(o_, caret_, step_);
        n->opChangeParent(l_, step_, 0);
      } else {
        n = parent->opAddLine(l_->isPara(), caret_, step_, LineType::normal, {}, l_->parentIndex());
      }
      doc_.notiLineEvent(n, LineEvent::lineNew);
      return settled(n->docOffset());
    }
    std::optional<bool> groupLine = opt_.forceNonGroup ? std::optional<bool>(false) : std::nullopt;
    VxeLine *n;
    bool caretOnNew = false;
    if (o_ != 0) {
      if (l_->attrGetBool(LineAttr::qna)) {
        n = l_->doSeparateLine(o_, caret_, true, false, groupLine, step_);
        caretOnNew = true;
      } else if (isFoldedMark(l_) && o_ == l_->length()) {
        // After a folded line the new line goes after its hidden children.
        VxeLine *following = l_->siblingNext();
        n = parent->opAddLine(l_->isPara(), caret_, step_, LineType::normal, {}, l_->parentIndex() + 1);
        if (following && following->attrGetInt(LineAttr::lc) != -1) n->opAttrSet(LineAttr::lc, 0, step_);
        caretOnNew = true;
      } else {
        n = l_->doSeparateLine(o_, caret_, true, true, groupLine, step_);
      }
    } else {
      n = parent->opAddLine(l_->isPara(), caret_, step_, LineType::normal, {}, l_->parentIndex());
      if (l_->attrGetInt(LineAttr::lc) != -1) n->opAttrSet(LineAttr::lc, 0, step_);
    }
    if (QString ha = l_->attrGetStr(LineAttr::ha); ha != n->attrGetStr(LineAttr::ha))
      n->opAttrSet(LineAttr::ha, ha.toStdString(), step_);
    doc_.notiLineEvent(n, LineEvent::lineNew);
    l_->subDoc->endLineCorrect();
    return settled(caretOnNew ? std::optional<int>(n->docOffset()) : std::nullopt);
  }

  VxeDoc &doc_;
  VxeLine *l_;
  int o_;
  OptInt caret_;
  qint64 step_;
  const DocReplaceOpt &opt_;
};

}  // namespace

DocReplaceResult VxeDoc::doReplace(int pos, int delCount, const QString &text, OptInt caret, OptInt undoUid,
                                   const DocReplaceOpt &opt) {
  Step oneStep(*this);
  DocReplaceResult result = refused();
  std::optional<LinePos> at = pos < 0 ? std::nullopt : lineByPos(pos);
  if (at) {
    VxeLine *line = at->line;
    int offset = int(at->offset);
    // Delete at the very end of the note has nothing to take.
    if (delCount == 1 && text.isEmpty() && offset == line->length() && line->isLastLine()) return refused();
    qint64 step = undoUid ? *undoUid : genUndoUid();
    result = Replace(*this, line, offset, caret, step, opt).run(std::max(delCount, 0), text);
  }
  testCheck();
  return result;
}

DocReplaceResult VxeDoc::opDoUpLineEmpty(VxeLine *line, OptInt caret, OptInt undoUid) {
  qint64 step = undoUid ? *undoUid : genUndoUid();
  VxeLine *parent = line->parent();
  if (VxeLine *first = line->first()) {
    if (first->isPara()) {
      line->opGiveChildren(parent, step, 0, std::nullopt, line->parentIndex());
    } else {
      // A plain first child cannot stand where a paragraph stood: it becomes one and takes its
      // siblings.
      first->opSetPara(true, step);
      first->opChangeParent(parent, step, line->parentIndex() + 1);
      line->opGiveChildren(first, step);
    }
  }
  if (!line->opDelLine(caret, step)) return refused();
  return DocReplaceResult{.syncInput = true, .applySelection = true};
}
