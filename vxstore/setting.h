#pragma once
// The settings of one application core: the data folder and its files (pref.json, setting.yml,
// trans.yml, channel.use, noUpdateConfirm.flag, fonts/custom.font, app.id in the working folder),
// the work folders, the typed preferences kept in the settings table, the themes, the window
// frame and the title suffix. One instance at a time lives in the process-wide slot.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "cobase/cl.h"
#include "cobase/interface_mode.h"
#include "codb/co_sqlite.h"
#include "vxstore/cfg.h"
#include "vxstore/hotkey.h"
#include "vxstore/pref_codes.h"
#include "vxstore/secret_store.h"
#include "vxstore/setting_theme.h"

struct LConfigItem;

class Setting : public QObject {
  Q_OBJECT
 public:
  /// Makes the settings with every default and installs them in the slot.
  Setting();
  ~Setting() override;
  /// The installed settings, or null.
  static Setting *g();

  /// The start-up step: folders, pref.json, the file log, channel, flag, setting.yml, trans.yml.
  /// A damaged pref.json or trans.yml fails it with the file's name and the reason.
  QCoro::Task<> init();
  /// True once `init` has finished.
  bool initialised() const { return initDone_; }

  // Folders and files ---------------------------------------------------------------------------
  const QString &appDataPath() const;
  const QString &workPath() const;
  const QString &uploadPath() const;
  const QString &previewPath() const;
  const QString &tempPath() const;
  const QString &logPath() const { return logPath_; }
  const QString &appId() const { return appId_; }
  CfgInit &cfgInit();
  const CfgDev &cfgDev() const { return cfgDev_; }
  /// The server's test-device flag of the signed-in account, saved with cfgDevSave.
  void setTestDev(bool testDev) { cfgDev_.testDev = testDev; }
  /// The developer switches, saved with cfgDevSave.
  void setDevMode(const CfgDevMode &mode) { cfgDev_.mode = mode; }
  const std::optional<QString> &channel() const { return channel_; }
  bool noUpdateConfirm() const { return noUpdateConfirm_; }
  SecretStore &secrets();

  /// The environment variable LOCALAPPDATA, or the user's data location when it is not set.
  static QString exVxGetPath();
  QString settingPath() const;

  QCoro::Task<> cfgInitLoad();
  /// The "json" object of pref.json; none when there is no file. Throws naming the file.
  std::optional<Json> prefLoad();
  QCoro::Task<> cfgInitSave();
  QCoro::Task<> cfgDevLoad();
  QCoro::Task<> cfgDevSave();
  /// Hands isDevDebug to `onDevInit` (the dialogs' exception hook, installed by the shell).
  void devInit();
  std::function<void(bool devDebug)> onDevInit;
  QCoro::Task<> transLoad();
  void channelLoad();
  void channelSave(const std::optional<QString> &value);
  void noUpdateConfirmLoad();
  void noUpdateConfirmSave(bool flag);
  QByteArray fetchFont(const QString &file);

  /// Paths for file keys that arrive in synchronised data. A key is refused (std::runtime_error
  /// naming it) unless it is letters, digits, ".", "_" and "-" without a leading dot, and the path
  /// stays inside its folder.
  QString attachPath(const QString &key) const;
  QString getPreviewPath(const QString &id) const;
  QString getUploadPath(const QString &name) const;
  QString getTempPath() const;

  // Typed preferences (setting_prefs.cpp) -------------------------------------------------------
  std::optional<QString> language;
  bool rightLayout = false;
  bool hideToc = false;
  HotKey hotkey = HotKey::defaultKey();
  bool trayicon = false;
  bool useShortcutKey = true;
  bool winTopmost = false;
  bool winTrans = false;
  qint64 winTransVal = 220;
  bool devShowInfo = false;
  qint64 clubActive = 0;
  bool noteTab = false;
  bool dynamicDisplay = false;
  bool useToolbarKey = false;
  bool useToolbarPanel = false;
  bool foldingBox = false;
  bool foldingCnt = true;
  qint64 fontSize = 14;
  qint64 indentWidth = 14;
  qint64 wheelAccel = 5;
  bool designMode = false;
  bool markToc = true;
  bool indentPara = false;
  std::optional<QString> noteId;
  bool hoverShowSideBar = false;
  bool defaultOutliner = false;
  bool noteAutoHideTree = false;
  NoteListViewMode listViewMode = NoteListViewMode::preview;
  NoteListViewMode changeViewMode = NoteListViewMode::preview;
  NoteListSortMode sortModeChange = NoteListSortMode::modificationDesc;
  NoteListSortMode sortModeTrash = NoteListSortMode::modificationDesc;
  NoteListSortMode sortModeShared = NoteListSortMode::modificationDesc;
  NoteListSortMode sortModeGroup = NoteListSortMode::user;
  DocPadding notePadding = DocPadding::normal;
  DocWidth noteWidth = DocWidth::infinite;
  double treeWidth = 260.0;
  double listWidth = 290.0;
  qint64 listWeight = 1;
  qint64 tocWeight = 1;
  bool dailyMemo = false;
  bool showEmptyDaily = false;
  bool memoHideClick = false;
  bool memoSidebar = true;
  bool memoSingleLine = false;
  bool searchShowLines = true;
  bool scrollModified = true;
  bool scrollInprogress = true;
  QString transEngine = QStringLiteral("papago");
  QString transPapagoId;
  QString transPapagoSecret;  // clear text here; protected in the table
  QString transGoogleKey;     // clear text here; protected in the table

  // Run-time values, never stored.
  const LayoutMode layoutMode = LayoutMode::desktop;         // the mobile variants are never chosen
  const InterfaceMode interfaceMode = InterfaceMode::mouse;  // given to every editor controller
  bool useVx = true;
  std::optional<QString> systemLanguage;
  bool objectPanelShown = false;
  bool searchWholeWord = false;
  bool dbLoaded = false;
  /// The server the connection chose (none until it has).
  std::optional<QString> netServerName;

  bool isDev() const;
  bool isDevDebug() const;
  bool isDevOrPreview() const;
  QString displayLang() const;
  QString systemLangSafe() const;

  /// Reads every preference on `txn`, each with its current value as default.
  void dbLoad(Txn txn);

  QCoro::Task<bool> dbUpdateLanguage(QString v);
  QCoro::Task<bool> dbUpdateRightLayout(bool v);
  QCoro::Task<bool> dbUpdateHideToc(bool v);
  QCoro::Task<bool> dbUpdateHotkey(HotKey v);
  QCoro::Task<bool> dbUpdateTrayicon(bool v);
  QCoro::Task<bool> dbUpdateUseShortcutKey(bool v);
  QCoro::Task<bool> dbUpdateWinTopmost(bool v);
  QCoro::Task<bool> dbUpdateWinTrans(bool v);
  QCoro::Task<bool> dbUpdateWinTransVal(qint64 v);
  QCoro::Task<bool> dbUpdateDevShowInfo(bool v);
  QCoro::Task<> dbUpdateClubActive(qint64 v);
  QCoro::Task<bool> dbUpdateNoteTab(bool v);
  QCoro::Task<bool> dbUpdateDynamicDisplay(bool v);
  QCoro::Task<bool> dbUpdateUseToolbarKey(bool v);
  QCoro::Task<bool> dbUpdateUseToolbarPanel(bool v);
  QCoro::Task<bool> dbUpdateFoldingBox(bool v);
  QCoro::Task<bool> dbUpdateFoldingCnt(bool v);
  QCoro::Task<bool> dbUpdateFontSize(qint64 v);
  QCoro::Task<bool> dbUpdateIndentWidth(qint64 v);
  QCoro::Task<> dbUpdateWheelAccel(qint64 v);
  QCoro::Task<> dbUpdateDesignMode(bool v);
  QCoro::Task<> dbUpdateMarkToc(bool v);
  QCoro::Task<> dbUpdateIndentPara(bool v);
  QCoro::Task<> dbUpdateNoteId(std::optional<QString> v);
  QCoro::Task<bool> dbUpdateHoverShowSideBar(bool v);
  QCoro::Task<bool> dbUpdateDefaultOutliner(bool v);
  QCoro::Task<bool> dbUpdateNoteAutoHideTree(bool v);
  QCoro::Task<> dbUpdateNoteViewMode(TreeGroupType kind, NoteListViewMode v);
  QCoro::Task<> dbUpdateNoteSortMode(TreeGroupType kind, NoteListSortMode v);
  QCoro::Task<bool> dbUpdateNotePadding(DocPadding v);
  QCoro::Task<bool> dbUpdateNoteWidth(DocWidth v);
  QCoro::Task<bool> dbUpdateTreeWidth(double v);
  QCoro::Task<bool> dbUpdateListWidth(double v);
  QCoro::Task<bool> dbUpdateListWeight(qint64 v);
  QCoro::Task<bool> dbUpdateTocWeight(qint64 v);
  QCoro::Task<bool> dbUpdateDailyMemo(bool v);
  QCoro::Task<> dbUpdateShowEmptyDaily(bool v);
  QCoro::Task<> dbUpdateMemoHideClick(bool v);
  QCoro::Task<bool> dbUpdateMemoSidebar(bool v);
  QCoro::Task<> dbUpdateSearchShowLines(bool v);
  QCoro::Task<> dbUpdateScrollModified(bool v);
  QCoro::Task<> dbUpdateScrollInprogress(bool v);
  QCoro::Task<bool> dbUpdateTransEngine(QString v);
  QCoro::Task<bool> dbUpdateTransPapagoId(QString v);
  QCoro::Task<bool> dbUpdateTransPapagoSecret(QString v);
  QCoro::Task<bool> dbUpdateTransGoogleKey(QString v);

  /// Called after the hot key changed (registers it again) and after the tray-icon switch.
  std::function<void()> onHotkeyChanged;
  std::function<void()> onTrayiconChanged;

  // Themes, window frame, title (setting_theme.cpp) ---------------------------------------------
  AppThemeData themeData = themeGen(true, std::nullopt);
  EditorThemeValues vxeThemeData;
  std::optional<QColor> iconActiveColor;
  std::optional<QColor> iconInactiveColor;
  /// Rebuilds colours and themes, hands them to `onThemeChanged` at once, then calls
  /// `onAppRefresh` on the next event-loop turn.
  void cfgRefresh();
  /// Applies `themeData` to what the screens paint with (set by the application's root), so
  /// that nothing that reads the theme disagrees with what is painted.
  std::function<void()> onThemeChanged;
  std::function<void()> onAppRefresh;
  /// The top strip's colour of the main window, or of a note window with `inPopup`.
  int win32TopColor(bool inPopup) const;
  /// Reads "winInfo" in a transaction and places and shows the main window. With `keepPlaced`
  /// (the window was placed before, for the sign-in page) and nothing saved yet, the window
  /// only shows, where the user may have moved it meanwhile.
  QCoro::Task<> restoreWinFrameFromDb(WinFrameHost &host, bool keepPlaced = false);
  QString titleDesc() const;

  const ClLogger logger{QStringLiteral("setting")};

 private:
  template <class T>
  QCoro::Task<bool> updatePref(T &field, T value, const LConfigItem &key);
  void requireInit() const;

  bool initDone_ = false;
  QString appDataPath_, workPath_, uploadPath_, previewPath_, tempPath_, logPath_, appId_;
  CfgInit cfgInit_;
  CfgDev cfgDev_;
  std::optional<QString> channel_;
  bool noUpdateConfirm_ = false;
  std::optional<SecretStore> secrets_;
};
