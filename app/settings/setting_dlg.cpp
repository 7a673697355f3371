#include "app/settings/setting_dlg.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_key.h"
#include "app/guarded.h"
#include "app/hot_key.h"
#include "app/my_app.h"
#include "app/my_core.h"
#include "app/notescreen/note_setting.h"
#include "app/pi_win_mng.h"
#include "app/routes.h"
#include "app/settings/hot_key_input.h"
#include "app/settings/shortcut_list_dlg.h"
#include "app/settings/trans_setting.h"
#include "cobase/ml.h"
#include "coui/con_list_tile.h"
#include "coui/cu.h"
#include "coui/dlg_helper.h"
#include "vxedit/items/icon_font.h"
#include "vxnet/net.h"
#include "vxnet/user.h"
#include "vxproto/msg_account.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

QString languageName(const std::optional<QString> &code) {
  if (code == u"en") return QStringLiteral("English");
  if (code == u"ko") return QStringLiteral("Korean");
  return QStringLiteral("System");
}

QString languageCode(const QString &name) {
  if (name == u"English") return QStringLiteral("en");
  if (name == u"Korean") return QStringLiteral("ko");
  return QString();
}

// A title with an optional grey subtitle below it.
QWidget *titled(const QString &title, const QString &subtitle) {
  auto *box = new QWidget;
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new QLabel(title, box));
  if (!subtitle.isEmpty()) {
    auto *sub = new QLabel(subtitle, box);
    sub->setStyleSheet(QStringLiteral("color:grey;"));
    column->addWidget(sub);
  }
  return box;
}

// The Material icon `name` as a label's text, so that it takes the page's text colour.
QLabel *iconLabel(const char *name) {
  const char32_t cp = materialGlyph(QLatin1String(name)).value_or(IconGlyph{}).codePoint;
  auto *label = new QLabel(QString::fromUcs4(&cp, 1));
  label->setObjectName(QStringLiteral("icon"));
  label->setFont(materialIconFont(24));
  return label;
}

// One tappable row: the icon in a 65 by 60 box, then the text.
QWidget *conRow(const QString &name, const char *icon, const QString &text, std::function<void()> action) {
  auto *content = new QWidget;
  auto *row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  QLabel *glyph = iconLabel(icon);
  glyph->setParent(content);
  glyph->setFixedSize(65, 60);
  glyph->setAlignment(Qt::AlignCenter);
  row->addWidget(glyph);
  row->addWidget(new QLabel(text, content), 1);
  return new ConListTile(content, ConListTile::Props{.onTap = std::move(action), .key = name});
}

}  // namespace

void appFrameRebuild() {
  if (MyApp *app = appRoot()) app->navigator()->setRoot(MyApp::initialRoute());
}

SettingDlg::SettingDlg(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settingDlg"));
  load();
  auto *column = new QVBoxLayout(this);
  auto *scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_ = scroll;
  column->addWidget(scroll, 1);
  auto *divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  save_ = new CuTextButton(QStringLiteral("btnSave"), ml("Save"), [this] { appSpawn(handleSave()); });
  auto *cancel = new CuTextButton(QStringLiteral("btnCancel"), ml("Cancel"), [this] {
    if (AppNavigator *nav = AppNavigator::of(this)) nav->pop();
  });
  buttons->addWidget(save_);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  rebuild();
}

void SettingDlg::load() {
  const Setting &s = *Setting::g();
  v_.language = languageName(s.language);
  v_.nick = nickAtOpen_ = User::g() ? User::g()->me.nick : QString();
  v_.channel = s.channel();
  v_.darkMode = Setting::g()->cfgInit().darkMode;
  v_.fontName = Setting::g()->cfgInit().fontName.value_or(QString());
  v_.devShowInfo = s.devShowInfo;
  v_.devDebug = s.isDevDebug();
  v_.rightLayout = s.rightLayout;
  v_.hideToc = s.hideToc;
  v_.dynamicDisplay = s.dynamicDisplay;
  v_.wheelAccel = s.wheelAccel;
  v_.noUpdateConfirm = s.noUpdateConfirm();
  v_.dailyMemo = s.dailyMemo;
  v_.noteTab = s.noteTab;
  v_.trayicon = s.trayicon;
  v_.useShortcutKey = s.useShortcutKey;
  v_.useToolbarKey = s.useToolbarKey;
  v_.hoverShowSideBar = s.hoverShowSideBar;
  v_.defaultOutliner = s.defaultOutliner;
  v_.foldingBox = s.foldingBox;
  v_.foldingCnt = s.foldingCnt;
  v_.fontSize = s.fontSize;
  v_.indentWidth = s.indentWidth;
}

void SettingDlg::change(const std::function<void(Values &)> &edit) {
  edit(v_);
  changed_ = true;
  rebuild();
}

void SettingDlg::rebuild() {
  // The rows go later: the control whose change asked for this is still in its handler.
  if (QWidget *old = scroll_->takeWidget()) old->deleteLater();
  auto *rows = new QWidget;
  auto *list = new QVBoxLayout(rows);
  nickField_ = nullptr;
  conRows(list);
  list->addStretch(1);
  scroll_->setWidget(rows);
  save_->setEnabled(changed_);
}

QCoro::Task<> SettingDlg::devSwitch(std::function<void(CfgDevMode &)> edit, bool restart) {
  Setting &s = *Setting::g();
  CfgDevMode mode = s.cfgDev().switches();
  edit(mode);
  s.setDevMode(mode);
  co_await s.cfgDevSave();
  if (restart) {
    appRestartLater();
    co_return;
  }
  rebuild();
}

QCoro::Task<> SettingDlg::noteDefaultSetting() {
  Setting &s = *Setting::g();
  const QStringList facts;
  const std::optional<ResultNoteSetting> chosen =
      co_await popupNoteSetting(this, facts, s.notePadding, s.noteWidth);
  if (!chosen) co_return;
  co_await s.dbUpdateNotePadding(chosen->padding);
  co_await s.dbUpdateNoteWidth(chosen->width);
}

QCoro::Task<> SettingDlg::handleSave() {
  QPointer<SettingDlg> self(this);
  const QString title = ml("Save");
  const QString question = ml("Do you want to save the setting?");
  const bool yes = co_await cuQuestion(this, title, question);
  if (!yes || !self) co_return;
  // The values as they stand when the user said yes: the page may go while a step waits.
  const Values v = v_;
  Setting &s = *Setting::g();

  if (v.nick != nickAtOpen_) {
    if (v.nick.isEmpty()) {
      const QString errorTitle = ml("Error");
      const QString message = ml("The changed nick name should not be empty");
      co_await cuError(this, errorTitle, message);
      co_return;
    }
    CmdUserModify modify;
    modify.nick = v.nick;
    co_await Net::g()->sendCmdR(modify);
    const QString nick = v.nick;
    auto store = [&nick](Txn txn) -> QCoro::Task<> {
      User::g()->meUpdateNick(txn, nick);
      co_return;
    };
    co_await Db::g()->trans(store);
  }

  CfgInit &init = s.cfgInit();
  const std::optional<QString> font(v.fontName);
  const bool themeChanged = init.darkMode != v.darkMode || init.fontName != font;
  if (themeChanged) {
    init.darkMode = v.darkMode;
    init.fontName = font;
    co_await s.cfgInitSave();
    if (PiWinMng *winMng = PiWinMng::g()) {
      const int top = s.win32TopColor(false);
      co_await winMng->doWinInitPost(top);
      co_await winMng->winRefresh();
    }
    s.cfgRefresh();
  }

  if (CfgDevMode mode = s.cfgDev().switches(); s.cfgDev().mode && mode.debug != v.devDebug) {
    mode.debug = v.devDebug;
    s.setDevMode(mode);
    co_await s.cfgDevSave();
  }
  s.channelSave(v.channel);
  const QString code = languageCode(v.language);
  const bool languageChanged = co_await s.dbUpdateLanguage(code);
  if (languageChanged)
    if (MyCore *core = MyCore::g()) core->mlRefresh();
  s.noUpdateConfirmSave(v.noUpdateConfirm);

  co_await s.dbUpdateRightLayout(v.rightLayout);
  co_await s.dbUpdateHideToc(v.hideToc);
  co_await s.dbUpdateDevShowInfo(v.devShowInfo);
  co_await s.dbUpdateDailyMemo(v.dailyMemo);
  co_await s.dbUpdateNoteTab(v.noteTab);
  co_await s.dbUpdateDynamicDisplay(v.dynamicDisplay);
  co_await s.dbUpdateTrayicon(v.trayicon);
  co_await s.dbUpdateUseShortcutKey(v.useShortcutKey);
  co_await s.dbUpdateUseToolbarKey(v.useToolbarKey);
  co_await s.dbUpdateHoverShowSideBar(v.hoverShowSideBar);
  co_await s.dbUpdateDefaultOutliner(v.defaultOutliner);
  co_await s.dbUpdateFoldingBox(v.foldingBox);
  co_await s.dbUpdateFoldingCnt(v.foldingCnt);
  co_await s.dbUpdateWheelAccel(v.wheelAccel);
  const qint64 fontSize = std::clamp<qint64>(v.fontSize, 10, 20);
  const qint64 indentWidth = std::clamp<qint64>(v.indentWidth, 10, 30);
  co_await s.dbUpdateFontSize(fontSize);
  co_await s.dbUpdateIndentWidth(indentWidth);
  co_await AppKey::g().popupConfigSelf();

  if (self)
    if (AppNavigator *nav = AppNavigator::of(self)) nav->pop();
  // Every screen shows the new language at once. A new theme needs no new screens: they repaint
  // in its palette (cfgRefresh), and the open note stays as the user left it.
  if (languageChanged) appFrameRebuild();
}

void SettingDlg::conRows(QVBoxLayout *list) {
  Setting &s = *Setting::g();
  const bool desktop = s.layoutMode == LayoutMode::desktop;
  const bool testDev = s.cfgDev().testDev;
  const bool dev = s.cfgDev().switches().dev;
  auto check = [&](const QString &name, const QString &title, const QString &subtitle, bool value,
                   std::function<void(Values &, bool)> set) {
    auto *tile = new ConCheckTile(ConCheckTile::Props{
        .children = {titled(title, subtitle)},
        .value = value,
        .onChanged = [this, set](bool on) { change([&](Values &v) { set(v, on); }); },
    });
    tile->setObjectName(name);
    list->addWidget(tile);
    return tile;
  };

  auto *language = new QComboBox;
  language->setObjectName(QStringLiteral("language"));
  language->addItems({QStringLiteral("System"), QStringLiteral("English"), QStringLiteral("Korean")});
  language->setCurrentText(v_.language);
  connect(language, &QComboBox::currentTextChanged, this,
          [this](const QString &name) { change([&](Values &v) { v.language = name; }); });
  auto *languageRow = new QHBoxLayout;
  languageRow->addWidget(new QLabel(ml("Language")));
  languageRow->addWidget(language);
  languageRow->addStretch(1);
  list->addLayout(languageRow);

  auto *nickRow = new QHBoxLayout;
  nickRow->addWidget(iconLabel("person"));
  nickField_ = new QLineEdit(v_.nick);
  nickField_->setObjectName(QStringLiteral("nick"));
  nickField_->setPlaceholderText(QStringLiteral("Default Nick name for club"));
  // Watched only now: filling the field on opening is no edit.
  connect(nickField_, &QLineEdit::textEdited, this, [this](const QString &text) {
    v_.nick = text;
    changed_ = true;
    save_->setEnabled(true);
  });
  nickRow->addWidget(nickField_, 1);
  list->addLayout(nickRow);

  check(QStringLiteral("usePreview"), ml("Use Preview version"),
        ml("You can experience the new features first."), v_.channel == u"beta", [](Values &v, bool on) {
          v.channel = on ? std::optional<QString>(QStringLiteral("beta")) : std::nullopt;
        });
  check(QStringLiteral("darkTheme"), ml("Dark Theme"), {}, v_.darkMode,
        [](Values &v, bool on) { v.darkMode = on; });
  if (testDev) {
    auto *devTile = new ConCheckTile(ConCheckTile::Props{
        .children = {new QLabel(QStringLiteral("_setting dev"))},
        .value = dev,
        .onChanged = [this](bool on) { appSpawn(devSwitch([on](CfgDevMode &m) { m.dev = on; }, false)); },
    });
    devTile->setObjectName(QStringLiteral("settingDev"));
    list->addWidget(devTile);
    auto *serverTile = new ConCheckTile(ConCheckTile::Props{
        .children = {new QLabel(QStringLiteral("_devServer"))},
        .value = s.cfgDev().switches().devServer,
        .onChanged =
            [this](bool on) { appSpawn(devSwitch([on](CfgDevMode &m) { m.devServer = on; }, true)); },
    });
    serverTile->setObjectName(QStringLiteral("devServer"));
    list->addWidget(serverTile);
    if (dev) {
      check(QStringLiteral("showDevInfo"), QStringLiteral("_showDevInfo"), {}, v_.devShowInfo,
            [](Values &v, bool on) { v.devShowInfo = on; });
      check(QStringLiteral("debugMode"), QStringLiteral("_debugMode"), {}, v_.devDebug,
            [](Values &v, bool on) { v.devDebug = on; })
          ->setToolTip(QStringLiteral("set debug mode"));
    }
  }
  if (desktop) {
    check(QStringLiteral("rightLayout"), ml("Right layout"),
          ml("Auto-hide note lists to allow you to use wide screen areas."), v_.rightLayout,
          [](Values &v, bool on) { v.rightLayout = on; });
    check(QStringLiteral("hideToc"), ml("Auto hide the panel of table of contents"),
          ml("Auto-hide table of content panel."), v_.hideToc, [](Values &v, bool on) { v.hideToc = on; });
  }
  if (s.isDevOrPreview())
    check(QStringLiteral("dynamicDisplay"), ml("Use dynamic display mode for large note"), {},
          v_.dynamicDisplay, [](Values &v, bool on) { v.dynamicDisplay = on; });
  check(QStringLiteral("wheelAccel"), ml("Wheel acceleration"), {}, v_.wheelAccel != 1,
        [](Values &v, bool on) { v.wheelAccel = on ? 5 : 1; });
  check(QStringLiteral("noUpdateConfirm"), ml("No update confirm message box"), {}, v_.noUpdateConfirm,
        [](Values &v, bool on) { v.noUpdateConfirm = on; });
  if (dev) {
    check(QStringLiteral("dailyMemo"), ml("Use daily memo list"), {}, v_.dailyMemo,
          [](Values &v, bool on) { v.dailyMemo = on; });
    check(QStringLiteral("noteTab"), ml("Use note tab"), {}, v_.noteTab,
          [](Values &v, bool on) { v.noteTab = on; });
  }
  if (desktop) {
    check(QStringLiteral("trayicon"), ml("Using tray-icon"), ml("Minimize the app when clicking X button."),
          v_.trayicon, [](Values &v, bool on) { v.trayicon = on; });
    auto *hotKeyRow = new QHBoxLayout;
    const QString title = ml("Using application shortcut key") + u'(' + GlobalHotKeys::text(s.hotkey) + u')';
    auto *useKey = new ConCheckTile(ConCheckTile::Props{
        .children = {titled(title,
                            ml("When you press the specified key when the window is minimized, the program "
                               "is called."))},
        .value = v_.useShortcutKey,
        .onChanged = [this](bool on) { change([&](Values &v) { v.useShortcutKey = on; }); },
    });
    useKey->setObjectName(QStringLiteral("useShortcutKey"));
    hotKeyRow->addWidget(useKey, 1);
    hotKeyRow->addWidget(new HotKeyInput([this] { rebuild(); }));
    list->addLayout(hotKeyRow);
    if (s.isDevOrPreview()) {
      list->addWidget(conRow(QStringLiteral("shortcutKeySetting"), "keyboard", ml("Shortcut Key Setting"),
                             [this] { appSpawn(popupShortcutKeySetting(this)); }));
      check(QStringLiteral("useToolbarKey"), ml("Using Toolbar Key"), {}, v_.useToolbarKey,
            [](Values &v, bool on) { v.useToolbarKey = on; });
    }
    if (s.isDev())
      list->addWidget(conRow(QStringLiteral("transSetting"), "translate", ml("Translation Setting"),
                             [this] { appSpawn(popupTransSetting(this)); }));
    check(QStringLiteral("hoverShowSideBar"), ml("Auto display SideBar when mouse is hovering"), {},
          v_.hoverShowSideBar, [](Values &v, bool on) { v.hoverShowSideBar = on; });
  }
  check(QStringLiteral("defaultOutliner"), ml("Default Outliner Note"),
        ml("New notes are always created in outliner mode."), v_.defaultOutliner,
        [](Values &v, bool on) { v.defaultOutliner = on; });
  check(QStringLiteral("foldingBox"), ml("Show box for folding group"), {}, v_.foldingBox,
        [](Values &v, bool on) { v.foldingBox = on; });
  check(QStringLiteral("foldingCnt"), ml("Show line count for folding group"), {}, v_.foldingCnt,
        [](Values &v, bool on) { v.foldingCnt = on; });
  if (s.isDevOrPreview())
    list->addWidget(conRow(QStringLiteral("noteDefaultSetting"), "edit", ml("Note Default Setting"),
                           [this] { appSpawn(noteDefaultSetting()); }));
}
