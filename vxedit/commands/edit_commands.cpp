// The editing commands of the dispatcher that work at the caret: one position left or right,
// the ends of the visual line, deletions of a line or a word, select all, splits, the level
// changes and expressions.
#include <algorithm>
#include <limits>
#include "vxdoc/core/group_type.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/core/txt_style.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/commands/commands.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/text_util.h"

namespace {

// The caret moved to `target`: collapsed, or with Shift only the extent.
void caretMove(VxeController &c, int target, TextAffinity affinity) {
  TextSelection sel = c.selection();
  if (c.keyShiftPressed()) {
    sel.extent = target;
    sel.affinity = affinity;
  } else {
    sel = TextSelection::collapsed(target, affinity);
  }
  c.updateSelection(sel);
}

// One line indented (or outdented) with the caret kept at its place in the line.
void levelSingle(VxeController &c, VxeLine *line, bool up) {
  const std::optional<LinePos> at = c.lineSelected();
  if (up)
    line->opGroupLevelUpBottom();
  else
    line->opGroupLevelDown();
  if (at) c.selectionCorrect(*at);
}

bool expression(VxeController &c, VxeActionCall &call) {
  if (c.selCells) return false;
  VxeLine *f = call.focus;
  if (c.selection().isCollapsed()) {
    const int at = f->docOffset();
    VxeCommands::silentSelection(c, TextSelection{at, at + f->length()});
  }
  const TextSelection sel = c.selection();
  const std::optional<LinePos> s = c.doc->lineByPos(sel.start());
  const std::optional<LinePos> e = c.doc->lineByPos(sel.end());
  if (!s || !e || s->line != e->line) return false;
  VxeLine *line = s->line;
  const int q = int(s->offset), len = sel.end() - sel.start();
  const qint64 u = call.undo();
  line->opAddObjs(q + len, contentFromJson(Json::array({"=RESULT"})), sel.extent, u);
  TextSelection wider = sel;
  (wider.extent < wider.base ? wider.base : wider.extent) += 7;
  c.setSelectionRaw(wider);
  c.formatSelection(TxtStyle::expression, "e", wider.extent, false, u);
  line->opAddObjs(q + len, contentFromJson(Json::array({Json{{"ty", "expression"}, {"v", "r"}}})), sel.extent,
                  u);
  VxeCommands::silentCaret(c, sel.start());
  line->opAttrSet(LineAttr::exp, true, u);
  line->initLine();
  return true;
}

}  // namespace

bool VxeController::deletePrevWord() {
  const LinePos &f = focus();
  const int o = int(f.offset);
  if (o == 0) {
    replaceText(0, 1, QString(), {.inSelection = TextSelection::collapsed(0)});
    return true;
  }
  const int p = textWordPrevPos(f.line->toPlainText(), o);
  replaceText(p + 1, o - p, QString(), {.inSelection = TextSelection::collapsed(p + 1)});
  return true;
}

void VxeController::selectionCorrect(const LinePos &pos, bool update) {
  const TextSelection sel = TextSelection::collapsed(pos.line->docOffset() + int(pos.offset));
  if (update)
    updateSelection(sel, {.source = ChangeSource::remote});
  else
    updateSelectionSilent(sel, {.source = ChangeSource::remote});
}

void VxeCommands::silentSelection(VxeController &c, const TextSelection &sel) {
  c.updateSelectionSilent(sel);
}

std::optional<bool> VxeCommands::editing(VxeController &c, VxeActionCall &call, VxeAction a) {
  using A = VxeAction;
  VxeLine *f = call.focus;
  const TextSelection sel = c.selection();
  switch (a) {
    case A::lineBegin:
    case A::lineEnd: {
      const TextRange row = c.focusInline();
      const bool begin = a == A::lineBegin;
      caretMove(c, f->docOffset() + (begin ? row.start : row.end),
                begin ? TextAffinity::downstream : TextAffinity::upstream);
      return true;
    }
    case A::left:
      if (sel.extent == 0) return false;
      caretMove(c, sel.extent - 1, sel.affinity);
      return true;
    case A::right:
      // The note's last position is its total length (as for select all).
      if (sel.extent >= c.doc->totalLength()) return false;
      caretMove(c, sel.extent + 1, sel.affinity);
      return true;
    case A::delLine:
      if (std::optional<DelLineResult> r = f->opDelLine(sel.extent, call.undo()))
        c.updateSelection(TextSelection::collapsed(r->caretOffset), {.refreshAll = true});
      return true;
    case A::deleteWord: {
      const int o = int(c.focus().offset);
      if (o == f->length())
        c.replaceText(o + 1, 1, QString());
      else
        c.replaceText(o + 1, textWordNextPos(f->text(), o) - o, QString());
      return true;
    }
    case A::deletePrevWord:
      return c.deletePrevWord();
    case A::selectAll:
      // The document's positions run from 0 to its total length, both included: the last line's
      // last character ends at the total length.
      c.updateSelection(TextSelection{0, std::max(0, c.doc->totalLength())});
      c.scrollController.jumpTo(std::numeric_limits<double>::max());
      if (VxeOverlayView *o = c.selOverlay()) o->editToolShow();
      return true;
    case A::expression:
      return expression(c, call);
    case A::levelUp:
    case A::levelDown: {
      const bool up = a == A::levelUp;
      std::optional<VxeTextRange> range;
      if (!sel.isCollapsed())
        range = up ? c.doc->opGroupLevelUpBottomLines(sel.start(), sel.end(), {})
                   : c.doc->opGroupLevelDownLines(sel.start(), sel.end(), {});
      if (range)
        c.updateSelection(TextSelection{range->start, range->end});
      else
        levelSingle(c, f, up);
      c.noti();
      c.notiLineBtnRefresh();
      return true;
    }
    case A::levelUpSibling:
    case A::levelDownSibling: {
      const std::optional<LinePos> at = c.lineSelected();
      if (a == A::levelUpSibling)
        f->opGroupLevelUpSibling(sel.end());
      else
        f->opGroupLevelDownSibling();
      if (at) c.selectionCorrect(*at);
      c.noti();
      c.notiLineBtnRefresh();
      return true;
    }
    case A::separateGroupLine:
    case A::separateNonGroupLine: {
      VxeLine *line =
          f->doSeparateLine(int(c.focus().offset), sel.extent, true, true, a == A::separateGroupLine);
      if (line) c.updateSelection(TextSelection::collapsed(line->docOffset()), {.refreshAll = true});
      return true;
    }
    default:
      return std::nullopt;
  }
}
