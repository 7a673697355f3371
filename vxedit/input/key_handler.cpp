// The raw key handler: modifier state, mind-map navigation, tool-key sequences, the global
// shortcuts, caret keys, and Backspace and Delete.
#include <stdexcept>

#include "coui/cu.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/ops/cell_clear.h"
#include "vxdoc/records/char_op.h"
#include "vxdoc/stored/block_migrate.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"

namespace {
using namespace VxeKeys;

// What a Mac keyboard types for Option with R, T and B.
VxeLogicalKey macOptionLetter(VxeLogicalKey k) {
  switch (k.id) {
    case 0xAE:
      return letter('r');
    case 0x2020:
      return letter('t');
    case 0x222B:
      return letter('b');
  }
  return k;
}

bool clearsComposing(VxeLogicalKey k) {
  return isArrow(k) || k == pageUp || k == pageDown || k == home || k == end;
}

// Commands a document that may be selected but not edited still runs from its shortcuts.
bool readOnlyAllowed(VxeAction a) {
  return a == VxeAction::clipCopy || a == VxeAction::lineBegin || a == VxeAction::lineEnd;
}

// Main keys that the native plug-in also turns into an edit of the input value.
std::optional<QString> nativeEchoReason(const QString &keyName) {
  if (keyName == "left") return QStringLiteral("txt.left");
  if (keyName == "right") return QStringLiteral("txt.right");
  if (keyName == "backspace") return QStringLiteral("bs");
  if (keyName == "home") return QStringLiteral("home");
  if (keyName == "end") return QStringLiteral("end");
  return std::nullopt;
}
}  // namespace

void VxeController::inputIgnoreOnce(const QString &reason) {
  logger.d("do ignore input once - " + reason);
  ignoreInputOnce = true;
}

void VxeController::keyIgnoreOnce() {
  logger.d(QStringLiteral("do ignore key once - totSearch"));
  ignoreKeyOnce = true;
}

void VxeController::mindmapKey(VxeLogicalKey key) {
  VxeLine *line = focus().line;
  if (!line) return;
  auto caretTo = [this](VxeLine *target) {
    if (target) updateSelection(TextSelection::collapsed(target->docOffset()));
  };
  if (key == arrowLeft) return caretTo(line->parent() && line->parent()->parent() ? line->parent() : nullptr);
  if (key == arrowRight) return caretTo(line->first());
  if (key == arrowUp) return caretTo(line->siblingPrev());
  if (key == arrowDown) return caretTo(line->siblingNext());
  if (key == enter || key == tab) {
    VxeLine *parent = key == enter ? line->parent() : line;
    if (!parent) return;
    const qint64 pos = key == enter ? line->parentIndex() + 1 : parent->childrenCount();
    CharOp op =
        CharOp::addLine(parent->subDoc->id, std::nullopt, std::nullopt, parent->uid, pos, true, std::nullopt);
    const CharOpResult r = doc->charOpDo(OpFrom::local(), op, selection_.extent, doc->genUndoUid());
    // The caret move onto the new node resets the editing flag, so it is set after it: the
    // new node is edited at once.
    caretTo(r.addedLine);
    mindmapEdit = true;
    return;
  }
  if (key == space) {
    mindmapEdit = true;
    notiGroupRefresh(line);
    ignoreInputOnce = true;  // the space typed does not enter the text
  }
}

std::optional<bool> VxeController::toolKeys(VxeLogicalKey key, VxeViewContext context) {
  VxeOverlayView *overlay = selOverlay();
  if (!(overlay && overlay->editToolShown() && VxeTunnel::g().useToolbarKey())) {
    keySeq.clear();
    return std::nullopt;
  }
  if (keyStatus.alt || keyStatus.ctrl || keyStatus.meta) {
    keySeq.clear();
    return std::nullopt;
  }
  if (isArrow(key) || key == home) return std::nullopt;
  std::optional<QString> name = logicalKey2str(key);
  if (!name) return std::nullopt;
  keySeq += keyStatus.shift ? name->toUpper() : *name;
  const std::vector<HotKeySet> &rows = toolKeyTable();
  auto continues = [&](const QString &seq) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const HotKeySet &r) { return r.toolKey.startsWith(seq); });
  };
  for (const HotKeySet &row : rows) {
    if (row.toolKey != keySeq) continue;
    if (continues(keySeq + ",")) {
      // A longer sequence may still follow: the shorter one runs unless a key comes in time.
      keySeqTimer_ = std::make_unique<CoTimer>();
      keySeqTimer_->setSingleShot(true);
      const HotKeySet *match = &row;
      connect(keySeqTimer_.get(), &CoTimer::timeout, this, [this, match, context] {
        keySeqTimer_.release()->deleteLater();
        handleAction(match->action, context);
        keySeq.clear();
      });
      keySeqTimer_->start(kKeySeqMs);
      keySeq += ",";
    } else {
      handleAction(row.action, context);
      keySeq.clear();
    }
    return true;
  }
  if (continues(keySeq))
    keySeq += ",";
  else
    keySeq.clear();
  return std::nullopt;
}

std::optional<bool> VxeController::globalShortcuts(VxeLogicalKey key, VxeViewContext context) {
  const std::vector<const HotKeySet *> *rows = globalRowsOf(key);
  if (!rows) return std::nullopt;
  const VxeEditMode mode = editMode();
  const bool readOnly = !mode.canEdit && mode.canSelect;
  for (const HotKeySet *row : *rows) {  // rows listed under the key's name: only modifiers differ
    if (!row->matchModifiers(keyStatus)) continue;
    if (readOnly && !readOnlyAllowed(row->action)) continue;
    if (!handleAction(row->action, context)) return false;
    if (useVx)
      if (std::optional<QString> reason = nativeEchoReason(*logicalKey2str(key))) inputIgnoreOnce(*reason);
    return true;
  }
  return std::nullopt;
}

bool VxeController::handleKey(const VxeKeyEvent &event) {
  if (ignoreKeyOnce) {
    if (!event.isDown) ignoreKeyOnce = false;
    return true;
  }
  const VxeLogicalKey key = event.alt ? macOptionLetter(event.key) : event.key;
  bool &down = keysDown[key.id];
  keyFirstDown = !down;
  down = event.isDown;
  keyStatus = KeyStatus{event.alt, event.ctrl, event.shift, event.meta};
  const VxeViewContext context = textContext();

  if (keyMode == VxeKeyMode::mindmap && !mindmapEdit) {
    if (VxeOverlayView *o = selOverlay()) o->editToolHide();
    if (!event.isDown) return true;
    mindmapKey(key);
    return false;
  }
  if (!event.isDown) {
    if (isShiftKey(key)) {
      if (!selection_.isCollapsed())
        if (VxeOverlayView *o = selOverlay()) o->editToolShow();
      keyStatus.shift = false;
    } else if (isControlKey(key)) {
      keyStatus.ctrl = false;
    } else if (isAltKey(key)) {
      keyStatus.alt = false;
    }
    return false;
  }
  if (keyStatus.shift && !selection_.isCollapsed() && (isArrow(key) || key == home || key == end))
    if (VxeOverlayView *o = selOverlay()) o->editToolHide();

  try {
    // Never for a masked field: the dump would print what was typed into it.
    if (key == function(10) && VxeTunnel::g().isDevDebug() && !obscureText) {
      if (VxeLine *line = focus().line) {
        Cl::g().printLog("lineJson - " + QString::fromStdString(line->jsonGet().dump()));
        if (VxeLine *root = grids->blockGetRoot(line, true)) {
          Cl::g().printLog("original\n" +
                           QString::fromStdString(root->jsonGet(JsonGetOpt{.withChildren = true}).dump(2)) +
                           "\n");
          // The developer's migration of the block in place: what stands at its place after it.
          VxeLine *parent = root->parent();
          const int at = root->parentIndex();
          migrateBlock(root);
          updateFocusLine();  // the migration rebuilds the tree under the focus line
          if (VxeLine *now = parent->children()[size_t(at)])
            Cl::g().printLog(QString::fromStdString(now->jsonGet(JsonGetOpt{.withChildren = true}).dump()));
        }
      }
      docChangeNoti.notify();
    }
    keySeqTimer_.reset();
    // Escape first puts the floating edit toolbar away.
    if (key == escape && !keyStatus.alt && !keyStatus.ctrl && !keyStatus.shift && !keyStatus.meta)
      if (VxeOverlayView *o = selOverlay(); o && o->editToolShown()) {
        o->editToolHide();
        return true;
      }
    if (std::optional<bool> r = toolKeys(key, context)) return *r;
    if (std::optional<bool> r = globalShortcuts(key, context)) return *r;
    if (clearsComposing(key)) composing = false;
    if (key == arrowLeft) return keyArrowLeft(), true;
    if (key == arrowRight) return keyArrowRight(), true;
    if (key == arrowUp) return keyArrowUp(), true;
    if (key == arrowDown) return keyArrowDown(), true;
    if ((key == home || key == end) && keyFirstDown && !keyStatus.meta && !keyStatus.alt && !keyStatus.ctrl) {
      handleAction(key == home ? VxeAction::lineBegin : VxeAction::lineEnd, nullptr);
      if (useVx) inputIgnoreOnce(key == home ? QStringLiteral("home") : QStringLiteral("end"));
      return true;
    }
    // The text input holds the focus line only, its value wrapped in two line breaks: left to
    // it, Control with End would land past the line's break, at the next line's start.
    if ((key == home || key == end) && keyStatus.ctrl && !keyStatus.meta && !keyStatus.alt) {
      keyDocEdge(key == end, keyStatus.shift);
      if (useVx) inputIgnoreOnce(key == home ? QStringLiteral("home") : QStringLiteral("end"));
      return true;
    }
    constexpr int kVkPrior = 0x21, kVkNext = 0x22;
    if ((key == pageDown || event.windowsVk == kVkNext) && !keyStatus.ctrl && !keyStatus.alt)
      keyPageDown(keyStatus.shift);
    else if ((key == pageUp || event.windowsVk == kVkPrior) && !keyStatus.ctrl && !keyStatus.alt)
      keyPageUp(keyStatus.shift);
    if (key == tab && operMode == VxeOperMode::single) notiSingleNextFocus();
    if (!editMode().canEdit) return false;
    // In a table Tab goes from cell to cell (Shift+Tab back) and types nothing.
    if (key == tab && !keyStatus.ctrl && !keyStatus.alt && !keyStatus.meta && keyTabCell(keyStatus.shift))
      return true;
    if (key == del) return keyDelete();
    if (key == backspace) return keyBackspace();
    return false;
  } catch (const std::exception &e) {
    Cl::g().printLog("input error - " + QString::fromStdString(e.what()) + "\n\n");
    if (context)
      cuException(context, QStringLiteral("Input Error"), QString(), e);
    else
      logger.ex(QStringLiteral("Input Error"), e);
    return false;
  }
}

bool VxeController::keyBackspace() {
  return deleteKey(true);
}
bool VxeController::keyDelete() {
  return deleteKey(false);
}

bool VxeController::deleteKey(bool backspace) {
  if (keyStatus.ctrl || keyStatus.alt || keyStatus.shift) return false;
  VxeLine *line = focus().line;
  VxeLine *root = line ? grids->blockGetRoot(line, true) : nullptr;
  if (root && selCells && selCells->table == root) {
    const SelCells cells = *selCells;
    opCellsClear(doc, cells.firstCell, cells.lastCell, selection_.extent);
    updateFocusLine();  // the cells' later lines are gone
    notiBlockRefresh(root);
    VxeLine *first = cells.lastCell->first();
    updateSelection(TextSelection::collapsed(first ? first->docOffset() : cells.lastCell->docOffset()),
                    UpdateSelOpt{.source = ChangeSource::remote});
    inputIgnoreOnce(backspace ? QStringLiteral("bs-blkClear") : QStringLiteral("del-blkClear"));
    return true;
  }
  if (!selection_.isCollapsed()) {
    doSelectionDelete();
    inputIgnoreOnce(backspace ? QStringLiteral("bs") : QStringLiteral("del"));
    return true;
  }
  if (useVx || (backspace && composing)) return false;
  const int at = int(focus().offset) + (backspace ? 0 : 1);
  replaceText(at, 1, QString(), ReplaceOpt{.bs = backspace, .inSelection = TextSelection::collapsed(at)});
  return true;
}
