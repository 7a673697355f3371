// The editor bridge's side of the note tab: its side panels, the image context menu, opening
// another note or a publication, and the link dialog.
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "app/note/note_controller.h"
#include "app/note/note_host.h"
#include "app/note/vxedit_tunnel.h"
#include "cobase/ml.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/scope.h"
#include "vxedit/floating/widget_editor.h"
#include "vxedit/floating/widget_insert.h"
#include "vxedit/lines/doc_ui.h"
#include "vxnote/note.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

/// The panel switches when a panel may change now: in the main window with its note tab built.
NotePanels *panelsHere() {
  NoteHost &host = NoteHost::g();
  return host.isPopup() ? nullptr : host.panels();
}

QCoro::Task<NoteItem::Ptr> fileItemLoad(QString strId) {
  auto work = [&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    auto item = co_await Note::g()->loadSafeByStrId(t, strId);
    co_return item;
  };
  NoteItem::Ptr item = co_await Db::g()->trans(work);
  co_return item;
}

}  // namespace

bool VxeditTunnel::settingPanelShown() {
  NotePanels *p = panelsHere();
  return p && p->setting;
}

void VxeditTunnel::showToolbarPanel(bool show) {
  NotePanels *p = panelsHere();
  if (!p || p->toolbar == show) return;
  p->toolbar = show;
  p->setting = false;
  p->widget = false;
  NoteHost::g().noteTabRebuild();
}

void VxeditTunnel::showSettingPanel(bool show) {
  NotePanels *p = panelsHere();
  if (!p || p->setting == show) return;
  p->setting = show;
  p->toolbar = false;
  p->widget = false;
  NoteHost::g().noteTabRebuild();
}

void VxeditTunnel::showWidgetPanel(bool show, VxeLine *line) {
  // The edit overlay belongs to the editor that shows the line: it opens and closes whether or
  // not this tab draws side panels.
  vxeWidgetEditorShow(show, line);
  NotePanels *p = panelsHere();
  if (!p || p->widget == show) return;
  if (Setting *s = Setting::g()) s->objectPanelShown = show;
  p->widget = show;
  p->setting = false;  // the toolbar panel stays as it is
  NoteHost::g().noteTabRebuild();
  if (show) {
    p->widgetLine = line;
    // The panel's own view of the object is built with the next frame; the note tab is then
    // built again around it.
    QTimer::singleShot(0, [] {
      if (panelsHere()) NoteHost::g().noteTabRebuild();
    });
    return;
  }
  NoteHost::g().noteFocus();
}

QCoro::Task<> VxeditTunnel::imgPopupMenu(VxeViewContext context, VxeLine *line, Json item, int itemIndex,
                                         QPointF globalPos) {
  // The lookup and the menu wait, and the note may reload or close meanwhile: the line is found
  // again afterwards, by its sub-document and uid, while the editor that asked still lives.
  QPointer<VxeScope> scope = context ? VxeScope::of(context) : nullptr;
  VxeDoc *doc = line->doc();
  const qint64 subDocId = line->subDoc->id, uid = line->uid;
  const bool inBlock = blockGetRoot(line) != nullptr;
  LineItemFile file = LineItemFile::fromJson(item);
  QString fileStrId = QString::fromStdString(file.id);
  NoteItem::Ptr fileItem = co_await fileItemLoad(fileStrId);
  QString name = fileItem ? fileItem->getName() : QString();
  if (name.isEmpty()) name = QStringLiteral("< Deleted image >");
  QList<NoteMenuEntry> entries{{QStringLiteral("name"), name, QString()},
                               {QStringLiteral("del"), ml("Delete"), QStringLiteral("edit-delete")}};
  if (inBlock) entries.push_back({QStringLiteral("floating"), ml("Make floating"), QStringLiteral("flag")});
  std::optional<QString> chosen = co_await NoteHost::g().popupMenu(entries, globalPos);
  if (!chosen || (context && !scope)) co_return;
  VxeController *controller = scope ? scope->controller() : nullptr;
  if (controller) doc = controller->doc;
  VxeLine *target = nullptr;
  try {
    target = doc->subDocGet(subDocId)->lineByUid(uid);
  } catch (const std::exception &) {
    // The sub-document is gone (a day memo reloaded).
  }
  if (!target) co_return;
  imgMenuChosen(*chosen, controller ? controller->selection().extent : 0, target, item, itemIndex);
}

void VxeditTunnel::imgMenuChosen(const QString &value, int caret, VxeLine *line, Json item, int itemIndex) {
  VxeDoc *doc = line->doc();
  if (value == QLatin1String("del")) {
    try {
      doc->doReplace(line->docOffset() + itemIndex, 1, QString(), caret, doc->genUndoUid());
      line->subDoc->changeMark();
    } catch (const std::exception &) {
      // The image may be gone already (another edit); its menu reports nothing.
    }
  } else if (value == QLatin1String("floating")) {
    auto *block = static_cast<VxeLineUi *>(blockGetRoot(line));
    if (!block) return;
    // The object shows the picture at the size the line shows it (the inline item's least
    // scale is a tenth).
    const LineItemFile file = LineItemFile::fromJson(item);
    widgetInsertImg(block, caret, QString::fromStdString(file.id), int(file.ow), int(file.oh),
                    std::max(file.scale, 0.1));
  } else if (value == QLatin1String("name")) {
    auto *ui = static_cast<VxeLineUi *>(line);
    if (ui->groupKey.current()) ui->groupRefresh();
  }
}

QCoro::Task<> VxeditTunnel::openNote(QString gsId, std::optional<qint64> lineId,
                                     std::optional<QString> noteGroupStrId,
                                     std::optional<QString> searchStr) {
  (void)noteGroupStrId;  // the note tab finds the note's folder itself
  std::optional<QString> strId;
  if (gsId == QLatin1String("u.dailyMemo")) {
    strId = QStringLiteral("dailyMemo");
  } else if (!gsId.isEmpty()) {
    NoteItem *item = Note::g() ? Note::g()->getByGsId(gsId) : nullptr;
    if (!item) throw std::runtime_error(("the linked note is not loaded: " + gsId).toStdString());
    strId = item->strId();
  }
  co_await NoteHost::g().openNote(strId, lineId, searchStr);
}

QCoro::Task<> VxeditTunnel::openPublish(QString pubKey) {
  // The key comes from a published page: encoded, it stays one query value.
  QString path = QStringLiteral("note?pubKey=") + QString::fromLatin1(QUrl::toPercentEncoding(pubKey));
  co_await NoteHost::g().routePush(path);
}

QCoro::Task<bool> VxeditTunnel::popupUrlLink(VxeController *controller) {
  if (controller) controller->handleAction(VxeAction::link, nullptr);
  co_return false;
}

QCoro::Task<std::optional<bool>> VxeditTunnel::popupUrlLinkModify(VxeViewContext, VxeLine *line,
                                                                  int itemIndex, int caret) {
  auto dialog = NoteDialogs::g().urlLinkModify;
  if (!dialog || !line) co_return std::nullopt;
  const NoteLineRef at = NoteLineRef::of(line);
  const bool changed = co_await dialog(at, itemIndex, caret);
  co_return changed;
}

QCoro::Task<bool> VxeditTunnel::popupDocLinkModify(int caret, QString gsId, VxeLine *line, Json item) {
  auto dialog = NoteDialogs::g().docLinkModify;
  if (!dialog || !line) co_return false;
  NoteItem *holder = Note::g() ? Note::g()->getByGsId(gsId) : nullptr;
  // Whether the item changed, so that the editor redraws the line.
  const NoteLineRef at = NoteLineRef::of(line);
  const bool changed = co_await dialog(at, caret, holder, item);
  co_return changed;
}

QCoro::Task<> VxeditTunnel::popupAlarmModify(VxeViewContext, QString gsId, VxeLine *line, int itemIndex,
                                             Json item, VxeController *controller) {
  auto dialog = NoteDialogs::g().alarmModify;
  if (!dialog || !line) co_return;
  const int caret = controller ? controller->selection().extent : 0;
  const NoteLineRef at = NoteLineRef::of(line);
  co_await dialog(gsId, at, itemIndex, item, caret);
}
