#pragma once
// What the note editing core needs of the window it runs in and of the screens around it: the
// window kind (main window or note window), the channel to the main window, the main screen's
// context for dialogs, and the refreshes of the chrome around the editor. The shell installs
// its own host; the default is a main window with no chrome, which is what tests use.
#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>

#include "cobase/json.h"

class QWidget;
class VxeLine;

/// The note tab's side panels: which one shows, and the line of the floating object that the
/// widget panel edits (remembered from one opening to the next).
struct NotePanels {
  bool toolbar = false;
  bool setting = false;
  bool widget = false;
  VxeLine *widgetLine = nullptr;
};

/// One entry of a pop-up menu: the value a choice answers and the text shown.
struct NoteMenuEntry {
  QString value;
  QString text;
  QString icon;  // an icon name of the theme; empty: none
};

class NoteHost {
 public:
  virtual ~NoteHost() = default;
  static NoteHost &g();
  /// Replaces the host (null restores the default).
  static void install(std::unique_ptr<NoteHost> host);

  /// The window's name: "main" for the main window, another for a note window.
  virtual QString winName() const { return QStringLiteral("main"); }
  bool isPopup() const { return winName() != QLatin1String("main"); }

  /// A note window: sends a saved note record (its JSON text) to the main window, which stores it.
  virtual QCoro::Task<> mainKnowUpdate(QString record);
  /// A note window: sends a note's extra map (JSON text) to the main window.
  virtual QCoro::Task<> mainUpdateExtra(QString extra);

  /// Where dialogs of the note screen open; null: no screen (tests), dialogs are then skipped.
  virtual QWidget *context() const { return nullptr; }
  /// The main window's title row shows the saved name again.
  virtual void titleRefresh() {}
  /// Closes the current route with a result (none: without one).
  virtual void routeClose(std::optional<QString> result) { (void)result; }
  /// The application's current screen name ("main" lets files be dropped on a note).
  virtual QString currentScreen() const { return QStringLiteral("main"); }

  /// Shows a warning with one close button; the default records it (for tests and logs).
  virtual void warning(const QString &title, const QString &text);
  /// Shows a failure under a title; the default records it.
  virtual void failure(const QString &title, const QString &message, const std::exception &error);
  /// Whether the scripts of a note from someone else (another owner, a publication) may run;
  /// the default refuses, so that no foreign code runs without the user's yes.
  virtual QCoro::Task<bool> confirmForeignScripts(QString noteName);

  // ---- what the editor bridge needs of the note tab, the router and the desktop
  /// The note tab's panel switches; null when the note tab is not built (the default).
  virtual NotePanels *panels() { return nullptr; }
  /// Rebuilds the note tab after its panel switches changed.
  virtual void noteTabRebuild() {}
  /// Gives the keyboard focus back to the editor of the current open note.
  virtual void noteFocus() {}
  /// Shows the notes tab, then opens the note `strId` in it (none: the tab's own choice), at
  /// `lineId` and with `searchStr` marked. The default records it.
  virtual QCoro::Task<> openNote(std::optional<QString> strId, std::optional<qint64> lineId,
                                 std::optional<QString> searchStr);
  /// Pushes `path` on the main screen's router. The default records it.
  virtual QCoro::Task<> routePush(QString path);
  /// The user's downloads folder, where downloaded attachments are copied.
  virtual QString downloadsFolder() const;
  /// A pop-up menu at the global position `pos`: the chosen entry's value, none when dismissed.
  /// The default records the texts and answers none.
  virtual QCoro::Task<std::optional<QString>> popupMenu(QList<NoteMenuEntry> entries, QPointF pos);

  /// What the default host was told (tests read it).
  std::vector<QString> told;
};
