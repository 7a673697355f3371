#include "vxstore/lconfig_item.h"

const LConfigItem LConfigItem::appHideToc{"app.hideToc"};
const LConfigItem LConfigItem::appHotkey{"app.hotkey"};
const LConfigItem LConfigItem::appLanguage{"app.language"};
const LConfigItem LConfigItem::appMinimize{"app.minimize"};
const LConfigItem LConfigItem::appRightLayout{"app.rightLayout"};
const LConfigItem LConfigItem::appUseShortcutKey{"app.useShortcutKey"};
const LConfigItem LConfigItem::clubActive{"club.active"};
const LConfigItem LConfigItem::devShowInfo{"dev.showInfo"};
const LConfigItem LConfigItem::editDesignMode{"edit.designMode"};
const LConfigItem LConfigItem::editDynamicDisplay{"edit.dynamicDisplay"};
const LConfigItem LConfigItem::editFoldingBox{"edit.foldingBox"};
const LConfigItem LConfigItem::editFoldingCnt{"edit.foldingCnt"};
const LConfigItem LConfigItem::editFontSize{"edit.fontSize"};
const LConfigItem LConfigItem::editIndentPara{"edit.indentPara"};
const LConfigItem LConfigItem::editIndentWidth{"edit.indentWidth"};
const LConfigItem LConfigItem::editMarkToc{"edit.markToc"};
const LConfigItem LConfigItem::editTab{"edit.tab"};
const LConfigItem LConfigItem::editUseToolbarKey{"edit.useToolbarKey"};
const LConfigItem LConfigItem::editUseToolbarPanel{"edit.useToolbarPanel"};
const LConfigItem LConfigItem::editWheelAccel{"edit.wheelAccel"};
const LConfigItem LConfigItem::memoDaily{"memo.daily"};
const LConfigItem LConfigItem::memoHideClick{"memo.hideClick"};
const LConfigItem LConfigItem::memoShowEmptyDaily{"memo.showEmptyDaily"};
const LConfigItem LConfigItem::memoSidebar{"memo.sidebar"};
const LConfigItem LConfigItem::memoSingleLine{"memo.singleLine"};
const LConfigItem LConfigItem::noteAutoHideTree{"note.autoHideTree"};
const LConfigItem LConfigItem::noteChangeViewMode{"note.changeViewMode"};
const LConfigItem LConfigItem::noteDefaultOutliner{"note.defaultOutliner"};
const LConfigItem LConfigItem::noteHoverShowSideBar{"note.hoverShowSideBar"};
const LConfigItem LConfigItem::noteId{"note.id"};
const LConfigItem LConfigItem::noteListViewMode{"note.listViewMode"};
const LConfigItem LConfigItem::noteListWeight{"note.listWeight"};
const LConfigItem LConfigItem::noteListWidth{"note.listWidth"};
const LConfigItem LConfigItem::notePadding{"note.padding"};
const LConfigItem LConfigItem::noteSortModeChange{"note.sortMode.change"};
const LConfigItem LConfigItem::noteSortModeGroup{"note.sortMode.group"};
const LConfigItem LConfigItem::noteSortModeShared{"note.sortMode.shared"};
const LConfigItem LConfigItem::noteSortModeTrash{"note.sortMode.trash"};
const LConfigItem LConfigItem::noteTocWeight{"note.tocWeight"};
const LConfigItem LConfigItem::noteTreeWidth{"note.treeWidth"};
const LConfigItem LConfigItem::noteWidth{"note.width"};
const LConfigItem LConfigItem::scrollInprogress{"scroll.inprogress"};
const LConfigItem LConfigItem::scrollModified{"scroll.modified"};
const LConfigItem LConfigItem::searchShowLines{"search.showLines"};
const LConfigItem LConfigItem::transEngine{"trans.engine"};
const LConfigItem LConfigItem::transGoogleKey{"trans.googleKey"};
const LConfigItem LConfigItem::transPapagoId{"trans.papagoId"};
const LConfigItem LConfigItem::transPapagoSecret{"trans.papagoSecret"};
const LConfigItem LConfigItem::winTopmost{"win.topmost"};
const LConfigItem LConfigItem::winTrans{"win.trans"};
const LConfigItem LConfigItem::winTransVal{"win.transVal"};
const LConfigItem LConfigItem::bkMark{"bkMark"};
const LConfigItem LConfigItem::notesFolding{"notesFolding"};
const LConfigItem LConfigItem::dbTs{"dbTs"};
const LConfigItem LConfigItem::email{"email"};
const LConfigItem LConfigItem::syncId{"syncId"};
const LConfigItem LConfigItem::firstSync{"firstSync"};
const LConfigItem LConfigItem::userUid{"userUid"};
const LConfigItem LConfigItem::userName{"userName"};
const LConfigItem LConfigItem::userEmail{"userEmail"};
const LConfigItem LConfigItem::right{"right"};
const LConfigItem LConfigItem::winInfo{"winInfo"};
const LConfigItem LConfigItem::popupList{"popupList"};
const LConfigItem LConfigItem::tabIndex{"tab.index"};
const LConfigItem LConfigItem::alarmLastTs{"alarmLastTs"};
const LConfigItem LConfigItem::iconFavorite{"icon.favorite"};

bool LConfigItem::isSecret() const {
  const QLatin1String k(key);
  return k == QLatin1String(transPapagoSecret.key) || k == QLatin1String(transGoogleKey.key);
}

std::span<const char *const> lconfigBackupKeys() {
  // "edit.vline" and "note.autoHideList" belong to no preference; they are carried when a row exists.
  static constexpr const char *kKeys[] = {
      "dev.showInfo",         "app.language",      "app.rightLayout",    "app.hideToc",
      "app.minimize",         "app.hotkey",        "app.useShortcutKey", "note.hoverShowSideBar",
      "note.defaultOutliner", "edit.foldingBox",   "edit.foldingCnt",    "edit.vline",
      "edit.markToc",         "edit.indentPara",   "edit.wheelAccel",    "memo.sidebar",
      "memo.hideClick",       "memo.singleLine",   "note.listViewMode",  "note.changeViewMode",
      "memo.showEmptyDaily",  "note.autoHideList", "note.autoHideTree",  "memo.daily",
      "edit.dynamicDisplay",  "search.showLines",  "note.padding",       "note.width",
      "icon.favorite",        "note.treeWidth",    "note.listWidth",     "note.listWeight",
      "note.tocWeight",       "win.topmost",       "win.trans",          "win.transVal",
  };
  return kKeys;
}
