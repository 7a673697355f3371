#pragma once
// The keys of the local settings table `lconfig`: one constant per key the program uses.
#include <QString>
#include <span>

struct LConfigItem {
  const char *key;

  QString name() const { return QString::fromLatin1(key); }
  /// "lcfg-" followed by the key: how log lines name it.
  QString toString() const { return QStringLiteral("lcfg-") + name(); }
  /// True for the keys whose values are the user's secrets: never logged.
  bool isSecret() const;

  // The preferences of Setting.
  static const LConfigItem appHideToc, appHotkey, appLanguage, appMinimize, appRightLayout, appUseShortcutKey,
      clubActive, devShowInfo, editDesignMode, editDynamicDisplay, editFoldingBox, editFoldingCnt,
      editFontSize, editIndentPara, editIndentWidth, editMarkToc, editTab, editUseToolbarKey,
      editUseToolbarPanel, editWheelAccel, memoDaily, memoHideClick, memoShowEmptyDaily, memoSidebar,
      memoSingleLine, noteAutoHideTree, noteChangeViewMode, noteDefaultOutliner, noteHoverShowSideBar, noteId,
      noteListViewMode, noteListWeight, noteListWidth, notePadding, noteSortModeChange, noteSortModeGroup,
      noteSortModeShared, noteSortModeTrash, noteTocWeight, noteTreeWidth, noteWidth, scrollInprogress,
      scrollModified, searchShowLines, transEngine, transGoogleKey, transPapagoId, transPapagoSecret,
      winTopmost, winTrans, winTransVal;
  // The other keys.
  static const LConfigItem bkMark, notesFolding, dbTs, email, syncId, firstSync, userUid, userName, userEmail,
      right, winInfo, popupList, tabIndex, alarmLastTs, iconFavorite;
};

/// The keys copied to "lcfg.json", in the file's order.
std::span<const char *const> lconfigBackupKeys();
