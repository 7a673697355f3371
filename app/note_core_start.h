#pragma once
// What every start of the application core installs for the note editing core: the editor's
// host interface (`VxeditTunnel`), the application's `NoteHost` (main window or note window,
// dialogs over the current root), the script engine's start, the notes tab of the main screen
// and the note window's editor.
#include "app/note/note_host.h"

/// The note editing core's window in this application: its name from the window manager, the
/// dialogs through coui over the current root, the main window's title row, the route's close.
class AppNoteHost : public NoteHost {
 public:
  QString winName() const override;
  QCoro::Task<> mainKnowUpdate(QString record) override;
  QCoro::Task<> mainUpdateExtra(QString extra) override;
  QWidget *context() const override;
  void titleRefresh() override;
  void routeClose(std::optional<QString> result) override;
  QString currentScreen() const override;
  void warning(const QString &title, const QString &text) override;
  void failure(const QString &title, const QString &message, const std::exception &error) override;
  /// The notes tab of the main screen, then after the next frame the note in it.
  QCoro::Task<> openNote(std::optional<QString> strId, std::optional<qint64> lineId,
                         std::optional<QString> searchStr) override;
  QCoro::Task<> routePush(QString path) override;
  QCoro::Task<std::optional<QString>> popupMenu(QList<NoteMenuEntry> entries, QPointF pos) override;
  /// The notes tab's switches while the main screen shows it.
  NotePanels *panels() override;
  void noteTabRebuild() override;
  void noteFocus() override;
  /// Asks the user; no dialog context (no window yet) answers no.
  QCoro::Task<bool> confirmForeignScripts(QString noteName) override;
};

/// Installs a fresh tunnel and note host and sets the script engine's start (a new `MyLua`,
/// installed and initialised), the notes tab's hooks and the note window's. Called once per
/// core start, before the core runs.
void noteCoreInstall();
