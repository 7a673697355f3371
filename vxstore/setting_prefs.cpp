// The typed preferences: reading them all from the settings table, and one setter per
// preference that writes only a changed value and logs the change (never a secret's value).
#include <QJsonDocument>

#include "cobase/utils.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

// How each kind of preference is stored in the table and shown in the log line.
void store(Db &db, Txn txn, const LConfigItem &key, bool v) {
  db.lconfigUpdateBool(txn, key, v);
}
void store(Db &db, Txn txn, const LConfigItem &key, qint64 v) {
  db.lconfigUpdateLong(txn, key, v);
}
void store(Db &db, Txn txn, const LConfigItem &key, double v) {
  db.lconfigUpdateDouble(txn, key, v);
}
void store(Db &db, Txn txn, const LConfigItem &key, const QString &v) {
  db.lconfigUpdateStr(txn, key, v);
}
void store(Db &db, Txn txn, const LConfigItem &key, const std::optional<QString> &v) {
  db.lconfigUpdateStr(txn, key, v);
}
template <class Code>
void store(Db &db, Txn txn, const LConfigItem &key, const CodeValue<Code> &v) {
  db.lconfigUpdateStr(txn, key, v.code());
}
void store(Db &db, Txn txn, const LConfigItem &key, const NoteListSortMode &v) {
  db.lconfigUpdateStr(txn, key, v.sort());
}
void store(Db &db, Txn txn, const LConfigItem &key, const HotKey &v) {
  db.lconfigUpdateStr(txn, key, QString::fromStdString(hotkey2map(v).dump()));
}

QString shown(bool v) {
  return v ? QStringLiteral("true") : QStringLiteral("false");
}
QString shown(qint64 v) {
  return QString::number(v);
}
QString shown(double v) {
  return realText(v);
}
QString shown(const QString &v) {
  return v;
}
QString shown(const std::optional<QString> &v) {
  return v.value_or(QStringLiteral("null"));
}
template <class Code>
QString shown(const CodeValue<Code> &v) {
  return v.code();
}
QString shown(const NoteListSortMode &v) {
  return v.sort();
}
QString shown(const HotKey &v) {
  return QString::fromStdString(hotkey2map(v).dump());
}

bool same(const HotKey &a, const HotKey &b) {
  return a.identifier == b.identifier;  // a newly built hot key is always a change
}
template <class T>
bool same(const T &a, const T &b) {
  return a == b;
}

}  // namespace

template <class T>
QCoro::Task<bool> Setting::updatePref(T &field, T value, const LConfigItem &key) {
  if (same(field, value)) co_return false;
  field = value;
  Db *db = Db::g();
  if (!db) throw std::runtime_error("the database is not open");
  const bool secret = key.isSecret();
  auto work = [&](Txn txn) -> QCoro::Task<> {
    if constexpr (std::is_same_v<T, QString>) {
      if (secret) {
        store(*db, txn, key, secrets().protect(value));
      } else {
        store(*db, txn, key, value);
      }
    } else {
      store(*db, txn, key, value);
    }
    logger.w(QStringLiteral("update %1 to %2")
                 .arg(key.toString(), secret ? QStringLiteral("********") : shown(value)));
    co_return;
  };
  co_await db->trans(work);
  co_return true;
}

void Setting::dbLoad(Txn txn) {
  Db &db = *Db::g();
  auto b = [&](const LConfigItem &key, bool &field) { field = db.lconfigGetBool(txn, key, field); };
  auto i = [&](const LConfigItem &key, qint64 &field) { field = db.lconfigGetLong(txn, key, field); };
  auto r = [&](const LConfigItem &key, double &field) { field = db.lconfigGetDouble(txn, key, field); };
  auto t = [&](const LConfigItem &key, QString &field) {
    field = db.lconfigGetStr(txn, key, field).value_or(field);
  };
  auto secret = [&](const LConfigItem &key, QString &field) {
    const std::optional<QString> stored = db.lconfigGetStr(txn, key, std::nullopt);
    if (!stored) return;
    try {
      field = secrets().unprotect(*stored);
    } catch (const std::exception &e) {
      logger.w(QStringLiteral("%1 was dropped: %2").arg(key.toString(), QString::fromUtf8(e.what())));
      field.clear();
    }
  };
  auto sortMode = [&](const LConfigItem &key, NoteListSortMode &field) {
    field = NoteListSortMode::fromStr(*db.lconfigGetStr(txn, key, field.sort()));
  };
  auto viewMode = [&](const LConfigItem &key, NoteListViewMode &field) {
    field = NoteListViewMode::fromStr(*db.lconfigGetStr(txn, key, field.code()));
  };

  language = db.lconfigGetStr(txn, LConfigItem::appLanguage, QString());
  b(LConfigItem::appRightLayout, rightLayout);
  b(LConfigItem::appHideToc, hideToc);
  {
    const QString text = *db.lconfigGetStr(txn, LConfigItem::appHotkey, shown(hotkey));
    const Json map = Json::parse(text.toStdString(), nullptr, false);
    if (map.is_discarded()) throw std::runtime_error("lcfg-app.hotkey: not JSON");
    hotkey = map2hotkey(map);
  }
  b(LConfigItem::appMinimize, trayicon);
  b(LConfigItem::appUseShortcutKey, useShortcutKey);
  b(LConfigItem::winTopmost, winTopmost);
  b(LConfigItem::winTrans, winTrans);
  i(LConfigItem::winTransVal, winTransVal);
  b(LConfigItem::devShowInfo, devShowInfo);
  i(LConfigItem::clubActive, clubActive);
  b(LConfigItem::editTab, noteTab);
  b(LConfigItem::editDynamicDisplay, dynamicDisplay);
  b(LConfigItem::editUseToolbarKey, useToolbarKey);
  b(LConfigItem::editUseToolbarPanel, useToolbarPanel);
  b(LConfigItem::editFoldingBox, foldingBox);
  b(LConfigItem::editFoldingCnt, foldingCnt);
  i(LConfigItem::editFontSize, fontSize);
  i(LConfigItem::editIndentWidth, indentWidth);
  i(LConfigItem::editWheelAccel, wheelAccel);
  b(LConfigItem::editDesignMode, designMode);
  b(LConfigItem::editMarkToc, markToc);
  b(LConfigItem::editIndentPara, indentPara);
  noteId = db.lconfigGetStr(txn, LConfigItem::noteId, std::nullopt);
  b(LConfigItem::noteHoverShowSideBar, hoverShowSideBar);
  b(LConfigItem::noteDefaultOutliner, defaultOutliner);
  b(LConfigItem::noteAutoHideTree, noteAutoHideTree);
  viewMode(LConfigItem::noteListViewMode, listViewMode);
  viewMode(LConfigItem::noteChangeViewMode, changeViewMode);
  sortMode(LConfigItem::noteSortModeChange, sortModeChange);
  sortMode(LConfigItem::noteSortModeGroup, sortModeGroup);
  sortMode(LConfigItem::noteSortModeShared, sortModeShared);
  sortMode(LConfigItem::noteSortModeTrash, sortModeTrash);
  notePadding = DocPadding::fromStr(*db.lconfigGetStr(txn, LConfigItem::notePadding, notePadding.code()));
  noteWidth = DocWidth::fromStr(*db.lconfigGetStr(txn, LConfigItem::noteWidth, noteWidth.code()));
  r(LConfigItem::noteTreeWidth, treeWidth);
  r(LConfigItem::noteListWidth, listWidth);
  i(LConfigItem::noteListWeight, listWeight);
  i(LConfigItem::noteTocWeight, tocWeight);
  b(LConfigItem::memoDaily, dailyMemo);
  b(LConfigItem::memoHideClick, memoHideClick);
  memoHideClick = false;  // read, but every start begins with the tree shown
  b(LConfigItem::memoSidebar, memoSidebar);
  b(LConfigItem::memoSingleLine, memoSingleLine);
  b(LConfigItem::memoShowEmptyDaily, showEmptyDaily);
  dbLoaded = true;
  b(LConfigItem::searchShowLines, searchShowLines);
  b(LConfigItem::scrollModified, scrollModified);
  b(LConfigItem::scrollInprogress, scrollInprogress);
  t(LConfigItem::transEngine, transEngine);
  t(LConfigItem::transPapagoId, transPapagoId);
  secret(LConfigItem::transPapagoSecret, transPapagoSecret);
  secret(LConfigItem::transGoogleKey, transGoogleKey);
}

QCoro::Task<bool> Setting::dbUpdateLanguage(QString v) {
  std::optional<QString> value = v;
  auto result = co_await updatePref(language, value, LConfigItem::appLanguage);
  co_return result;
}
QCoro::Task<bool> Setting::dbUpdateRightLayout(bool v) {
  return updatePref(rightLayout, v, LConfigItem::appRightLayout);
}
QCoro::Task<bool> Setting::dbUpdateHideToc(bool v) {
  return updatePref(hideToc, v, LConfigItem::appHideToc);
}
QCoro::Task<bool> Setting::dbUpdateHotkey(HotKey v) {
  const bool changed = co_await updatePref(hotkey, v, LConfigItem::appHotkey);
  if (changed && onHotkeyChanged) onHotkeyChanged();
  co_return changed;
}
QCoro::Task<bool> Setting::dbUpdateTrayicon(bool v) {
  const bool changed = co_await updatePref(trayicon, v, LConfigItem::appMinimize);
  if (changed && onTrayiconChanged) onTrayiconChanged();
  co_return changed;
}
QCoro::Task<bool> Setting::dbUpdateUseShortcutKey(bool v) {
  return updatePref(useShortcutKey, v, LConfigItem::appUseShortcutKey);
}
QCoro::Task<bool> Setting::dbUpdateWinTopmost(bool v) {
  return updatePref(winTopmost, v, LConfigItem::winTopmost);
}
QCoro::Task<bool> Setting::dbUpdateWinTrans(bool v) {
  return updatePref(winTrans, v, LConfigItem::winTrans);
}
QCoro::Task<bool> Setting::dbUpdateWinTransVal(qint64 v) {
  return updatePref(winTransVal, v, LConfigItem::winTransVal);
}
QCoro::Task<bool> Setting::dbUpdateDevShowInfo(bool v) {
  return updatePref(devShowInfo, v, LConfigItem::devShowInfo);
}
QCoro::Task<> Setting::dbUpdateClubActive(qint64 v) {
  co_await updatePref(clubActive, v, LConfigItem::clubActive);
}
QCoro::Task<bool> Setting::dbUpdateNoteTab(bool v) {
  return updatePref(noteTab, v, LConfigItem::editTab);
}
QCoro::Task<bool> Setting::dbUpdateDynamicDisplay(bool v) {
  return updatePref(dynamicDisplay, v, LConfigItem::editDynamicDisplay);
}
QCoro::Task<bool> Setting::dbUpdateUseToolbarKey(bool v) {
  return updatePref(useToolbarKey, v, LConfigItem::editUseToolbarKey);
}
QCoro::Task<bool> Setting::dbUpdateUseToolbarPanel(bool v) {
  return updatePref(useToolbarPanel, v, LConfigItem::editUseToolbarPanel);
}
QCoro::Task<bool> Setting::dbUpdateFoldingBox(bool v) {
  return updatePref(foldingBox, v, LConfigItem::editFoldingBox);
}
QCoro::Task<bool> Setting::dbUpdateFoldingCnt(bool v) {
  return updatePref(foldingCnt, v, LConfigItem::editFoldingCnt);
}
QCoro::Task<bool> Setting::dbUpdateFontSize(qint64 v) {
  return updatePref(fontSize, v, LConfigItem::editFontSize);
}
QCoro::Task<bool> Setting::dbUpdateIndentWidth(qint64 v) {
  return updatePref(indentWidth, v, LConfigItem::editIndentWidth);
}
QCoro::Task<> Setting::dbUpdateWheelAccel(qint64 v) {
  co_await updatePref(wheelAccel, v, LConfigItem::editWheelAccel);
}
QCoro::Task<> Setting::dbUpdateDesignMode(bool v) {
  co_await updatePref(designMode, v, LConfigItem::editDesignMode);
}
QCoro::Task<> Setting::dbUpdateMarkToc(bool v) {
  co_await updatePref(markToc, v, LConfigItem::editMarkToc);
}
QCoro::Task<> Setting::dbUpdateIndentPara(bool v) {
  co_await updatePref(indentPara, v, LConfigItem::editIndentPara);
}
QCoro::Task<> Setting::dbUpdateNoteId(std::optional<QString> v) {
  co_await updatePref(noteId, v, LConfigItem::noteId);
}
QCoro::Task<bool> Setting::dbUpdateHoverShowSideBar(bool v) {
  return updatePref(hoverShowSideBar, v, LConfigItem::noteHoverShowSideBar);
}
QCoro::Task<bool> Setting::dbUpdateDefaultOutliner(bool v) {
  return updatePref(defaultOutliner, v, LConfigItem::noteDefaultOutliner);
}
QCoro::Task<bool> Setting::dbUpdateNoteAutoHideTree(bool v) {
  return updatePref(noteAutoHideTree, v, LConfigItem::noteAutoHideTree);
}
QCoro::Task<> Setting::dbUpdateNoteViewMode(TreeGroupType kind, NoteListViewMode v) {
  if (kind == TreeGroupType::all)
    co_await updatePref(changeViewMode, v, LConfigItem::noteChangeViewMode);
  else
    co_await updatePref(listViewMode, v, LConfigItem::noteListViewMode);
}
QCoro::Task<> Setting::dbUpdateNoteSortMode(TreeGroupType kind, NoteListSortMode v) {
  switch (kind) {
    case TreeGroupType::all:
      co_await updatePref(sortModeChange, v, LConfigItem::noteSortModeChange);
      break;
    case TreeGroupType::trash:
      co_await updatePref(sortModeTrash, v, LConfigItem::noteSortModeTrash);
      break;
    case TreeGroupType::sharedList:
      co_await updatePref(sortModeShared, v, LConfigItem::noteSortModeShared);
      break;
    case TreeGroupType::root:
    case TreeGroupType::group:
      co_await updatePref(sortModeGroup, v, LConfigItem::noteSortModeGroup);
      break;
  }
}
QCoro::Task<bool> Setting::dbUpdateNotePadding(DocPadding v) {
  return updatePref(notePadding, v, LConfigItem::notePadding);
}
QCoro::Task<bool> Setting::dbUpdateNoteWidth(DocWidth v) {
  return updatePref(noteWidth, v, LConfigItem::noteWidth);
}
QCoro::Task<bool> Setting::dbUpdateTreeWidth(double v) {
  return updatePref(treeWidth, v, LConfigItem::noteTreeWidth);
}
QCoro::Task<bool> Setting::dbUpdateListWidth(double v) {
  return updatePref(listWidth, v, LConfigItem::noteListWidth);
}
QCoro::Task<bool> Setting::dbUpdateListWeight(qint64 v) {
  return updatePref(listWeight, v, LConfigItem::noteListWeight);
}
QCoro::Task<bool> Setting::dbUpdateTocWeight(qint64 v) {
  return updatePref(tocWeight, v, LConfigItem::noteTocWeight);
}
QCoro::Task<bool> Setting::dbUpdateDailyMemo(bool v) {
  return updatePref(dailyMemo, v, LConfigItem::memoDaily);
}
QCoro::Task<> Setting::dbUpdateShowEmptyDaily(bool v) {
  co_await updatePref(showEmptyDaily, v, LConfigItem::memoShowEmptyDaily);
}
QCoro::Task<> Setting::dbUpdateMemoHideClick(bool v) {
  co_await updatePref(memoHideClick, v, LConfigItem::memoHideClick);
}
QCoro::Task<bool> Setting::dbUpdateMemoSidebar(bool v) {
  return updatePref(memoSidebar, v, LConfigItem::memoSidebar);
}
QCoro::Task<> Setting::dbUpdateSearchShowLines(bool v) {
  co_await updatePref(searchShowLines, v, LConfigItem::searchShowLines);
}
QCoro::Task<> Setting::dbUpdateScrollModified(bool v) {
  co_await updatePref(scrollModified, v, LConfigItem::scrollModified);
}
QCoro::Task<> Setting::dbUpdateScrollInprogress(bool v) {
  co_await updatePref(scrollInprogress, v, LConfigItem::scrollInprogress);
}
QCoro::Task<bool> Setting::dbUpdateTransEngine(QString v) {
  return updatePref(transEngine, v, LConfigItem::transEngine);
}
QCoro::Task<bool> Setting::dbUpdateTransPapagoId(QString v) {
  return updatePref(transPapagoId, v, LConfigItem::transPapagoId);
}
QCoro::Task<bool> Setting::dbUpdateTransPapagoSecret(QString v) {
  return updatePref(transPapagoSecret, v, LConfigItem::transPapagoSecret);
}
QCoro::Task<bool> Setting::dbUpdateTransGoogleKey(QString v) {
  return updatePref(transGoogleKey, v, LConfigItem::transGoogleKey);
}
