#pragma once
// The preferences page (route "setting"): the user's nick name, the interface language, the
// update channel, dark mode, the switches kept as preferences, the developer switches of
// setting.yml and the global hot key. Most values are collected and written together by "Save";
// the developer switches, the hot key and the note default setting act at once.
#include <qcoro/qcorotask.h>

#include <QWidget>
#include <functional>
#include <optional>

class CuTextButton;
class HotKeyInput;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
struct CfgDevMode;

class SettingDlg : public QWidget {
  Q_OBJECT
 public:
  /// What "Save" writes, as the page holds it.
  struct Values {
    QString language;  // "System", "English" or "Korean"
    QString nick;
    std::optional<QString> channel;
    bool darkMode = false;
    QString fontName;  // shown by no control, written back with dark mode
    bool devShowInfo = false, devDebug = false;
    bool rightLayout = false, hideToc = false, dynamicDisplay = false;
    qint64 wheelAccel = 1;
    bool noUpdateConfirm = false, dailyMemo = false, noteTab = false, trayicon = false;
    bool useShortcutKey = false, useToolbarKey = false, hoverShowSideBar = false;
    bool defaultOutliner = false, foldingBox = false, foldingCnt = false;
    qint64 fontSize = 14, indentWidth = 14;
  };

  explicit SettingDlg(QWidget *parent = nullptr);

  const Values &values() const { return v_; }
  bool changed() const { return changed_; }
  /// The page's own "Save": asks, then writes in order and closes the page.
  QCoro::Task<> handleSave();
  /// Rebuilds the list from the page's values (the developer rows may come or go).
  void rebuild();

 private:
  void load();
  void change(const std::function<void(Values &)> &edit);
  void conRows(QVBoxLayout *list);
  QCoro::Task<> noteDefaultSetting();
  /// Sets a developer switch at once and saves setting.yml; restarts the application or
  /// rebuilds the page.
  QCoro::Task<> devSwitch(std::function<void(CfgDevMode &)> edit, bool restart);

  Values v_;
  QString nickAtOpen_;
  bool changed_ = false;
  QScrollArea *scroll_ = nullptr;
  QLineEdit *nickField_ = nullptr;
  CuTextButton *save_;
};

/// The application frame shows its screens anew (after the language or the theme changed).
void appFrameRebuild();
