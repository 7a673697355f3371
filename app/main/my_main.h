#pragma once
// MyMain: the screen of the route "main". It starts the application core, then finishes the main
// window's start (pin and transparency, the memo list, the notes tab, the note windows that were
// open at the last end); it shows the title bar over the selected tab's body with the drawer on
// the left, handles the main window's native events and keeps its frame, and runs the exit.
#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>

#include "cobase/cl.h"

class MainDrawer;
class MainTitleBar;
class NoteItem;
struct PopupNote;
class QLabel;
class QStackedWidget;
struct WinEvent;

class MyMain : public QWidget {
  Q_OBJECT
 public:
  enum Tab { notes = 0, todo = 1, chat = 2 };
  /// What builds a tab's body; the screen owns what it returns.
  using TabFactory = std::function<QWidget *(MyMain &main)>;

  explicit MyMain(QWidget *parent = nullptr);
  ~MyMain() override;

  /// The body of `tab` from now on (a placeholder stands in for a tab without one). A screen
  /// already built rebuilds the tab it shows.
  static void setTabFactory(int tab, TabFactory factory);
  /// Opens a note in the notes tab by its strId. Set by the notes tab.
  static inline std::function<QCoro::Task<>(QString strId)> openNote;
  /// Opens a chat room in the chat tab by its group uid. Set by the chat package.
  static inline std::function<QCoro::Task<>(qint64 groupUid)> openChatRoom;

  /// True once the core's start and this screen's own start have both finished.
  bool started() const;
  /// True while the start is about to open the note that was open when the application last
  /// ended: the notes tab made meanwhile leaves its list to that open.
  bool startOpensNote() const { return startOpensNote_; }
  int selectedTab() const { return selectedTab_; }
  QWidget *tabBody() const { return tabBody_; }
  MainTitleBar *titleBar() const { return titleBar_; }
  MainDrawer *drawer() const { return drawer_; }
  /// The notes tab's current note name, or none; the title row shows it (set by the notes tab).
  void setTitleNote(const QString &name);
  const QString &titleNote() const { return titleNote_; }

  /// Saves the open note, selects `tab`, rebuilds and stores "tab.index".
  QCoro::Task<> tabChange(int tab);
  /// Saves the open note of the notes tab; false on another tab or with nothing saved.
  QCoro::Task<bool> saveSyncFinish();
  /// Saves, synchronises the personal group when a note was saved, then hides to the tray
  /// (minimise-to-tray on, not `force`) or ends the application.
  QCoro::Task<> doExit(bool force = false);
  /// Hides the window to the tray; without a tray it is minimised, so it stays reachable.
  void hideToTray();
  /// The push message that opened the application: opens the chat room it names.
  QCoro::Task<> fcmProcClickMsg();
  /// Shows the chat tab for the room of `groupUid`; an unknown room changes nothing.
  QCoro::Task<> gotoChatRoom(qint64 groupUid);
  /// F3 and the search button: the note search.
  QCoro::Task<> handleSearchNotes();
  /// One window event of the main window ("activeWin", "deactiveWin", "mainClose", "mainSizeMove").
  QCoro::Task<> onVxEvent(QString name);
  QCoro::Task<> handleWinActive(bool active);
  QCoro::Task<> savePos(int x, int y, int w, int h);
  /// Rebuilds the title bar and the body.
  void uiRefresh();

  /// The console lines of the start ("popupList load - ...").
  QStringList startLog;

 signals:
  /// The screen finished its start and shows its layout.
  void startedChanged();

 private:
  QCoro::Task<> initCode();
  /// Opens the note windows listed in "popupList", one after another.
  QCoro::Task<> popupsRestore(QStringList list);
  void showTab();
  QWidget *tabWidget(int tab);

  ClLogger logger_{QStringLiteral("main")};
  bool startMarker_ = false;
  bool startOpensNote_ = false;
  int selectedTab_ = notes;
  bool winActive_ = true;
  QString titleNote_;
  MainTitleBar *titleBar_;
  MainDrawer *drawer_;
  QStackedWidget *body_;
  QLabel *progress_;
  QPointer<QWidget> tabBody_;
};

/// The note's JSON, bin state and extra map, as a note window is opened with them.
PopupNote popupNoteOf(NoteItem &item);
