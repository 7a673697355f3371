#pragma once
// What the note editing core needs of the window it runs in and of the screens around it: the
// window kind (main window or note window), the channel to the main window, the main screen's
// context for dialogs, and the refreshes of the chrome around the editor. The shell installs
// its own host; the default is a main window with no chrome, which is what tests use.
#include <qcoro/qcorotask.h>
#include <QString>
#include <memory>
#include <optional>

#include "cobase/json.h"

class QWidget;
class VxeLine;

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

  /// What the default host was told (tests read it).
  std::vector<QString> told;
};
