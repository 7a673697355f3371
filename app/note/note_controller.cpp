#include "app/note/note_controller.h"

#include <QTimer>

#include "app/guarded.h"
#include "app/note/note_data.h"
#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "app/note/share.h"
#include "cobase/ml.h"
#include "cobase/utils.h"
#include "cobase/while_alive.h"
#include "render/render_host.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/interchange/selection_export.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/editor.h"

namespace {

const ClLogger logger{QStringLiteral("myNote")};

void refresh(NoteViewKey &key) {
  if (NoteViewState *view = key.current()) view->uiRefresh();
}

}  // namespace

NoteDialogs &NoteDialogs::g() {
  static NoteDialogs dialogs;
  return dialogs;
}

NoteController::NoteController(NoteData *noteData, VxeDocUi *doc, const ControllerOpt &opt)
    : VxeController(doc, InterfaceMode::mouse, opt), noteData(noteData) {}

NoteEditState *NoteController::edit() const {
  return noteData ? noteData->edit : nullptr;
}

bool NoteController::blockDelete() {
  VxeLine *focusLine = focus().line;
  VxeLine *block = focusLine ? blockGetRoot(focusLine) : nullptr;
  if (!block) return true;
  VxeLine *parent = block->parent();
  int caret = selection().extent;
  std::optional<int> at = block->opDoDeleteGroup(caret, doc->genUndoUid());
  if (at) updateSelection(TextSelection::collapsed(*at));
  if (parent) notiGroupRefresh(parent);
  return true;
}

void NoteController::linkInsert() {
  const LinePos &pos = focus();
  if (!pos.line) return;
  int offset = int(pos.offset);
  QString initUrl;
  int delPt = 0;
  if (selection().isCollapsed()) {
    QRegularExpressionMatch m = urlRegExp().match(pos.line->text());
    if (m.hasMatch()) {
      initUrl = m.captured(0);
      offset = int(m.capturedStart(0));
      delPt = offset;
    }
  } else {
    QString selected = selectionText(*doc, selection().start(), selection().end());
    QRegularExpressionMatch m = urlRegExp().match(selected);
    if (!m.hasMatch()) {
      QString title = ml("Link"), text = ml("Invalid URL for a link.");
      NoteHost::g().warning(title, text);
      return;
    }
    initUrl = m.captured(0);
    delPt = offset;
  }
  if (!NoteDialogs::g().insertLink) return;
  appSpawn(linkDialog(NoteLineRef(noteData, pos.line), offset, selection().extent, initUrl, delPt));
}

bool NoteController::replaced() const {
  return noteData->controller() != this;
}

// The dialogs run as coroutines whose arguments live in their frames; the controller may go
// while a dialog is open, and the note may be read anew (its lines with it), so each follow-up
// runs only while the controller lives and looks its line up again.
QCoro::Task<> NoteController::linkDialog(NoteLineRef line, int offset, int caret, QString initUrl,
                                         int delPt) {
  auto dialog = NoteDialogs::g().insertLink;
  QCoro::Task<bool> shown = dialog(*this, line, offset, caret, initUrl, delPt);
  const bool inserted = co_await whileAlive(this, std::move(shown));
  if (replaced()) co_return;
  VxeLine *now = line.line();
  if (inserted && now && now->doc() == doc)
    updateSelection(TextSelection::collapsed(now->docOffset() + std::min(offset + 1, now->length())));
}

QCoro::Task<> NoteController::iconDialog() {
  auto picker = NoteDialogs::g().insertIcon;
  auto asked = picker();
  auto chosen = co_await whileAlive(this, std::move(asked));
  if (!chosen || replaced()) co_return;
  const LinePos &pos = focus();
  if (!pos.line) co_return;
  QString colour = chosen->second ? chosen->second->name(QColor::HexArgb) : QString();
  int at = int(pos.offset);
  pos.line->contentInsertIcon(selection().extent, at, chosen->first.toStdString(), colour.toStdString());
  UpdateSelOpt opt;
  opt.shouldUpdateRemote = true;
  updateSelection(TextSelection::collapsed(pos.line->docOffset() + at + 1), opt);
}

QCoro::Task<> NoteController::lineDialog(VxeAction action, NoteLineRef line, int caret, int inLine) {
  NoteDialogs dialogs = NoteDialogs::g();
  NoteData *data = noteData;
  QCoro::Task<> shown = [&] {
    switch (action) {
      case VxeAction::insertDoc:
        return dialogs.insertDoc(*this, line, caret, inLine);
      case VxeAction::alarm:
        return dialogs.insertAlarm(*this, line, caret, inLine);
      case VxeAction::script:
        return dialogs.insertScript(*data, line);
      default:
        return dialogs.lineTag(*data);
    }
  }();
  co_await whileAlive(this, std::move(shown));
  if (replaced()) co_return;
  if (action == VxeAction::lineTag) {
    if (edit()) edit()->uiRefresh();
    co_return;
  }
  VxeLine *now = line.line();
  if (!now || now->doc() != doc) co_return;
  notiLineRefresh(now);
  if (action == VxeAction::script) {
    now->initLine();
    if (NoteViewState *toc = data->tocKey.current()) toc->refreshAll();
  }
}

void NoteController::iconInsert() {
  if (NoteDialogs::g().insertIcon) appSpawn(iconDialog());
}

bool NoteController::handleAction(VxeAction action, VxeViewContext context) {
  logger.w("_handleAction - " + toString(action));
  bool handled = true;
  NoteDialogs &dialogs = NoteDialogs::g();
  VxeLine *line = focus().line;
  int caret = selection().extent;
  int inLine = int(focus().offset);
  switch (action) {
    case VxeAction::paperDelete:
    case VxeAction::gridDelete:
    case VxeAction::tableDelete:
    case VxeAction::boxDelete:
    case VxeAction::msDelete:
      handled = blockDelete();
      break;
    case VxeAction::paperUnwrap:
    case VxeAction::gridUnwrap:
    case VxeAction::boxUnwrap:
    case VxeAction::msUnwrap:
    case VxeAction::msColDel:
      if (VxeOverlayView *overlay = selOverlay()) overlay->editToolHide();
      handled = VxeController::handleAction(action, context);
      notiToolbarRefresh();
      break;
    case VxeAction::comment:
      if (line) line->commentAdd();
      if (edit()) edit()->uiRefresh();
      break;
    case VxeAction::qna:
      if (VxeController::handleAction(action, context) && noteData)
        noteData->item->attrSetBool(FieldDefBool::qna, true);
      break;
    case VxeAction::insertObject:
      iconInsert();
      break;
    case VxeAction::insertDoc:
      if (dialogs.insertDoc && line) appSpawn(lineDialog(action, NoteLineRef(noteData, line), caret, inLine));
      break;
    case VxeAction::link:
      linkInsert();
      break;
    case VxeAction::alarm:
      if (dialogs.insertAlarm && line)
        appSpawn(lineDialog(action, NoteLineRef(noteData, line), caret, inLine));
      break;
    case VxeAction::script:
      if (dialogs.insertScript && line && noteData)
        appSpawn(lineDialog(action, NoteLineRef(noteData, line), caret, inLine));
      break;
    case VxeAction::showToc:
      break;
    case VxeAction::lineTag:
      if (doc->pubKey) {
        handled = false;
        break;
      }
      if (Share *share = Share::g()) share->tagLine = NoteLineRef(noteData, line);
      if (dialogs.lineTag && line && noteData)
        appSpawn(lineDialog(action, NoteLineRef(noteData, line), caret, inLine));
      break;
    case VxeAction::tableCopy:
      VxeController::handleAction(action, context);
      break;
    default:
      handled = VxeController::handleAction(action, context);
      notiToolbarRefresh();
  }
  doc->testCheck();
  return handled;
}

bool NoteController::handleKey(const VxeKeyEvent &event) {
  if (VxeController::handleKey(event)) return true;
  if (event.isDown && event.key == VxeKeys::escape) {
    if (edit() && edit()->editor()) edit()->editor()->searchBarHide();
    return true;
  }
  return false;
}

void NoteController::onTap() {
  VxeController::onTap();
}

void NoteController::focusFollowUp() {
  if (!noteData) return;
  refresh(noteData->notePathKey);
  refresh(noteData->tocKey);
}

void NoteController::notiFocusLineChanged(VxeLine *previous, VxeLine *current) {
  VxeController::notiFocusLineChanged(previous, current);
  if (!VxeTunnel::isDefault()) {
    VxeTunnel::g().showSettingPanel(false);
    VxeTunnel::g().showWidgetPanel(false, current);
  }
  if (placingCaret) {
    QPointer<NoteController> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->focusFollowUp();
    });
  } else {
    focusFollowUp();
  }
}

void NoteController::notiPathUpdate() {
  if (noteData) refresh(noteData->notePathKey);
}

void NoteController::scriptRefresh() {
  if (noteData) noteData->scriptRunAll();
}

void NoteController::onToolbarShowFromEditor(bool) {
  QPointer<NoteController> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && self->noteData) refresh(self->noteData->titleKey);
  });
}

void NoteController::notiControlEvent() {
  if (!noteData) return;
  noteData->item->docEditModeSet(docEditMode.code());
  if (NoteEditState *view = noteData->edit) {
    NoteEdit config = view->config();
    config.editMode = bodyEditMode();
    view->setConfig(config);
  }
  refresh(noteData->editWrapKey);
}

VxeEditMode NoteController::bodyEditMode() const {
  const bool readOnly = (noteData && noteData->item && noteData->item->isReadOnly()) ||
                        docEditMode == DocEditMode::view || docEditMode == DocEditMode::study;
  return readOnly ? VxeEditMode::readOnly() : VxeEditMode::editable();
}

NoteTitleController::NoteTitleController(NoteData *noteData, VxeDocUi *titleDoc, InterfaceMode mode,
                                         bool useVx)
    : VxeController(titleDoc, mode, ControllerOpt{0, std::nullopt, 0, VxeOperMode::single, useVx}),
      noteData(noteData) {}

bool NoteTitleController::handleAction(VxeAction action, VxeViewContext context) {
  if (action == VxeAction::lineTag) {
    if (Share *share = Share::g()) share->tagLine = NoteLineRef(noteData, focus().line);
    return true;
  }
  return VxeController::handleAction(action, context);
}

bool NoteTitleController::handleKey(const VxeKeyEvent &event) {
  const bool tab = event.isDown && event.key == VxeKeys::tab && !ignoreKeyOnce;
  inTab_ = tab;
  const bool used = VxeController::handleKey(event);
  inTab_ = false;
  // Left unused, Qt would move the focus on along the widgets' tab chain.
  return used || tab;
}

void NoteTitleController::notiSingleNextFocus() {
  if (!noteData) return;
  if (!inTab_) {
    bodyFocus();
    return;
  }
  // The tab's own text, where it comes, reaches the title's input before the move runs: the
  // window's native key events are delivered in order, and this move is queued behind them.
  inputIgnoreOnce(QStringLiteral("tab"));
  QMetaObject::invokeMethod(
      this,
      [this] {
        ignoreInputOnce = false;
        bodyFocus();
      },
      Qt::QueuedConnection);
}

void NoteTitleController::bodyFocus() {
  // The body's focus node stays with the body's own view: the keyboard goes over to that view.
  if (RenderHost *host = noteData->editFocus.host()) {
    noteData->editFocus.requestFocus(host);
    host->setFocus(Qt::TabFocusReason);
  }
}

std::optional<VxeTextStyle> NoteTitleController::overrideTextStyle() const {
  if (!NoteHost::g().isPopup()) return std::nullopt;
  VxeTextStyle style;
  style.fontSize = 16;
  return style;
}
