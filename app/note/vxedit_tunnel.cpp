#include "app/note/vxedit_tunnel.h"

#include "app/guarded.h"
#include "app/note/note_host.h"
#include "app/note/note_translate.h"
#include "cobase/ml.h"
#include "vxnote/note.h"
#include "vxproto/msg_club.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

Setting *settings() {
  return Setting::g();
}

QCoro::Task<> toolbarPanelStore(Setting *s, bool use) {
  co_await s->dbUpdateUseToolbarPanel(use);
}

template <class T>
T pref(T Setting::*field, T fallback) {
  Setting *s = settings();
  return s ? s->*field : fallback;
}

}  // namespace

bool VxeditTunnel::isDark() {
  Setting *s = settings();
  return s && s->themeData.dark;
}
bool VxeditTunnel::isDesignMode() {
  Setting *s = settings();
  return s && (s->designMode || s->objectPanelShown);
}
bool VxeditTunnel::isDev() {
  return settings() && settings()->isDev();
}
bool VxeditTunnel::isDevOrPreview() {
  return settings() && settings()->isDevOrPreview();
}
bool VxeditTunnel::isDevDebug() {
  return settings() && settings()->isDevDebug();
}
bool VxeditTunnel::isDevInfo() {
  return pref(&Setting::devShowInfo, false);
}
bool VxeditTunnel::useToolbarKey() {
  return pref(&Setting::useToolbarKey, false);
}
bool VxeditTunnel::useToolbarPanel() {
  return pref(&Setting::useToolbarPanel, false);
}
bool VxeditTunnel::foldingCnt() {
  return pref(&Setting::foldingCnt, true);
}
bool VxeditTunnel::foldingBox() {
  return pref(&Setting::foldingBox, false);
}
bool VxeditTunnel::indentPara() {
  return pref(&Setting::indentPara, false);
}
bool VxeditTunnel::markToc() {
  return pref(&Setting::markToc, true);
}
int VxeditTunnel::fontSize() {
  return int(pref(&Setting::fontSize, qint64(14)));
}
int VxeditTunnel::wheelAccel() {
  return int(pref(&Setting::wheelAccel, qint64(5)));
}
bool VxeditTunnel::scrollModified() {
  return pref(&Setting::scrollModified, true);
}
bool VxeditTunnel::scrollInprogress() {
  return pref(&Setting::scrollInprogress, true);
}
bool VxeditTunnel::hasTransKey() {
  return TransSettings::fromSetting().hasKey();
}
VxeViewContext VxeditTunnel::appContext() {
  return NoteHost::g().context();
}

std::optional<QString> VxeditTunnel::docName(const QString &gsId) {
  if (NoteHost::g().isPopup()) return QStringLiteral("< DocLink(not supported on popups) >");
  NoteItem *item = Note::g() ? Note::g()->getByGsId(gsId) : nullptr;
  if (!item) return std::nullopt;
  return item->getName();
}

QString VxeditTunnel::docPreview(const QString &gsId, std::optional<qint64> lineUid) {
  if (NoteHost::g().isPopup()) return ml("Document Link is not supported in popups");
  NoteItem *item = Note::g() ? Note::g()->getByGsId(gsId) : nullptr;
  if (!item) return QString();
  if (lineUid) return item->contentLines(*lineUid).join('\n');
  return item->contentString(20).mid(1).join('\n');
}

std::optional<TunnelPubDocName> VxeditTunnel::pubDocNameCache(const QString &pubKey, const QString &gsId) {
  for (const TunnelPubDocName &e : pubNames_)
    if (e.gsId == gsId && e.pubKey == pubKey) return e;
  return std::nullopt;
}

void VxeditTunnel::setToolbarPanel(bool use) {
  if (Setting *s = settings()) appSpawn(toolbarPanelStore(s, use));
}

QCoro::Task<QString> VxeditTunnel::fileNameGet(QString fileId) {
  if (NoteHost::g().isPopup()) throw std::runtime_error("Not implemented");
  auto work = [&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    auto result = co_await Note::g()->loadSafeByStrId(t, fileId);
    co_return result;
  };
  NoteItem::Ptr item = co_await Db::g()->trans(work);
  if (!item) throw std::runtime_error("Deleted File");
  QString name = item->getName();
  co_return name;
}

QCoro::Task<QString> VxeditTunnel::pubDocName(QString pubKey, QString gsId) {
  CmdPubDocName cmd;
  cmd.pubKey = pubKey;
  cmd.gsId = gsId;
  ResPubDocName res = co_await sendCmdR(Note::g()->env(), cmd);
  pubNames_.push_back(TunnelPubDocName{pubKey, gsId, res.name});
  QString name = res.name;
  co_return name;
}

QCoro::Task<QString> VxeditTunnel::iconFavoriteGet() {
  auto work = [&](Txn t) -> QCoro::Task<QString> {
    co_return Db::g()->lconfigGetStr(t, LConfigItem::iconFavorite, QString()).value_or(QString());
  };
  QString icons = co_await Db::g()->trans(work);
  co_return icons;
}

QCoro::Task<> VxeditTunnel::iconFavoriteSet(QString icons) {
  auto work = [&](Txn t) -> QCoro::Task<> {
    Db::g()->lconfigUpdateStr(t, LConfigItem::iconFavorite, icons);
    co_return;
  };
  co_await Db::g()->trans(work);
}

void VxeditTunnel::spawn(QCoro::Task<> task) {
  appSpawn(std::move(task));
}

QCoro::Task<QString> VxeditTunnel::transDo(QString text) {
  TransSettings settings = TransSettings::fromSetting();
  TransEndpoints endpoints = TransEndpoints::g();
  QString result = co_await ::transDo(text, settings, endpoints);
  co_return result;
}
