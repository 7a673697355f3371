#include "vxedit/controller/controller.h"

#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/controller/scope.h"
#include "vxedit/input/clip_reader.h"
#include "vxedit/lines/block_states.h"
#include "vxedit/lines/para_text.h"

VxeController::VxeController(VxeDocUi *doc, InterfaceMode interfaceMode, const ControllerOpt &opt)
    : gsId(opt.gsId),
      doc(doc),
      interfaceMode(interfaceMode),
      operMode(opt.operMode),
      scrollController(opt.initScrollOffset, QStringLiteral("vxeCtrl/edit")) {
  updateFocusLine();
  useVx = interfaceMode == InterfaceMode::mouse ? opt.useVx.value_or(true) : false;
  scrollConn_ = connect(&scrollController, &VxeScrollController::changed, this, [this] { onScroll(); });
  if (opt.caretOffset != 0)
    updateSelectionSilent(TextSelection::collapsed(opt.caretOffset), SilentSelOpt{.firstInit = true});
}

VxeController::~VxeController() {
  cleanup();
}

VxeEditMode VxeController::editMode() const {
  return scope ? scope->editMode() : VxeEditMode::locked();
}
VxeOverlayView *VxeController::selOverlay() const {
  return scope ? scope->selectionKey.current() : nullptr;
}
VxeDocView *VxeController::docView() const {
  return scope ? scope->textKey.current() : nullptr;
}
VxeViewContext VxeController::textContext() const {
  VxeDocView *v = docView();
  return v ? v->viewContext() : nullptr;
}

bool VxeController::lazyDisplay() const {
  if (operMode == VxeOperMode::single) return false;
  if (!longDocument_ && doc && doc->root() && doc->root()->visitCount() > kLongDocumentLines)
    longDocument_ = true;
  // A capture photographs every line: building them on the way would only move its pages.
  return dynamicMode || (longDocument_ && !captureView);
}

void VxeController::notiParaRefresh(VxeLine *line) {
  if (VxeDocView *v = docView()) v->paraRefresh(line);
}

void VxeController::notiLineRefresh(VxeLine *line) {
  if (VxeDocView *v = docView()) v->lineRefresh(line);
}

void VxeController::notiGroupRefresh(VxeLine *line) {
  if (VxeDocView *v = docView()) v->groupRefresh(line);
  lineBtnRefreshSoon();
}

void VxeController::notiLineBtnRefresh() {
  if (VxeOverlayView *o = selOverlay()) o->lineBtnHide();
  lineBtnRefreshSoon();
}

void VxeController::lineBtnRefreshSoon() {
  if (lineBtnRefreshPending_) return;
  // The rebuild reads the overlay's state when it runs: one per frame serves every refresh.
  lineBtnRefreshPending_ = true;
  vxeAfterFrame(this, [this] {
    lineBtnRefreshPending_ = false;
    if (VxeOverlayView *o = selOverlay()) o->lineBtnRefresh();
  });
}

void VxeController::notiBlockRefresh(VxeLine *block) {
  if (VxeDocView *v = docView()) v->blockRefresh(block);
}

void VxeController::notiBlockStateRefreshSafe(VxeLineViewState *state) {
  // The block views with margin or padding handles are exactly the paper and the two grids.
  if (dynamic_cast<VxeBlockHandles *>(state)) state->uiRefresh();
}

void VxeController::notiToolbarRefresh() {
  if (!scope) return;
  if (VxeToolbarView *t = scope->toolbarKey.current()) t->refresh();
}

void VxeController::notiFocusLineChanged(VxeLine *previous, VxeLine *current) {
  if (silent) return;
  focusLineNoti.notify();
  if (!noScroll)
    if (VxeDocView *v = docView()) v->scrollbarRefresh();
  VxeLine *before = previous ? grids->blockGetRoot(previous, false) : nullptr;
  VxeLine *after = current ? grids->blockGetRoot(current, false) : nullptr;
  if (before == after) return;
  for (VxeLine *block : {before, after}) {
    const std::optional<BlockType> kind = block ? block->attrGetBlock() : std::nullopt;
    if (kind && *kind == BlockType::grid) notiBlockRefresh(block);
  }
}

void VxeController::notiUpdateSelection(bool openKeyboard) {
  if (scope) scope->onUpdateSelection(openKeyboard);
}

void VxeController::notiUpdateRemoteValue() {
  composing = false;
  remoteValueNoti.notifyListeners(false);
}

void VxeController::postUpdate(const VxeStepChange &step) {
  const int undoCount = int(doc->undoList.size());
  const int redoCount = int(doc->redoList.size());
  if ((undoCount != undoCountLast && undoCount <= 1) || (redoCount != redoCountLast && redoCount <= 1))
    notiToolbarRefresh();
  // A step that changed no line (a refused key) or that asked for it rebuilds the whole editor;
  // the others have had their views rebuilt when they ended.
  const DocChange &c = step.change;
  if (step.whole || (c.content.empty() && c.parents.empty() && step.groups.empty())) {
    lastSource = ChangeSource::remote;
    noti();
  }
  undoCountLast = undoCount;
  redoCountLast = redoCount;
  docChangeNoti.notify();
}

void VxeController::hoverSet(VxeLine *line) {
  doc->hoverLine = line;
  VxeLine *block = line ? grids->blockGetRoot(line, true) : nullptr;
  if (block == hoverBlock) return;
  VxeLine *old = hoverBlock;
  vxeAfterFrame(this, [this, block, old] {
    if (block) notiGroupRefresh(block);
    if (old) notiGroupRefresh(old);
  });
  hoverBlock = block;
}

void VxeController::highlightSet(std::optional<QString> text) {
  highlight = std::move(text);
  lastSource = ChangeSource::remote;
  noti();
}

void VxeController::cleanup() {
  disconnect(scrollConn_);
  selectionScrollTimer_.reset();
  bringTimerCancel();
}

VxeClipReader &VxeController::clipReaderGet() {
  if (!clipReader) clipReader = std::make_unique<VxeClipReader>();
  return *clipReader;
}

void VxeController::clipReaderDrop() {
  clipReader.reset();
}
