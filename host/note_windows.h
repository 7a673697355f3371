#pragma once
// NoteWindows: the main process's side of the note windows, each a host process of its own.
//
// Opening a note window starts the host program again for it and adds its manager to the core at
// once, as an engine in the same process would; the child connects back over a local socket with
// the random token it was started with, and its manager's engine and window operations travel
// over that socket. A child that crashes, quits or never connects leaves the list; the main window
// goes on. Destroying NoteWindows (the main window closed) ends every child.
#include <QLocalServer>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <memory>
#include <vector>

#include "host/win_mng_core.h"

class LinkSocket;
class RemoteNote;

class NoteWindows : public QObject {
  Q_OBJECT
 public:
  /// `hostProgram` is the host to start for each note window, `appImage` the application library
  /// it runs.
  NoteWindows(WinMngCore &core, QString hostProgram, QString appImage, QObject *parent = nullptr);
  ~NoteWindows() override;

  /// Listens for the children; false when the server cannot start (note windows then fail).
  bool listen();
  /// Starts a note window; none when it cannot start.
  std::shared_ptr<WinOps> open(const QString &title, int x, int y, int width, int height);
  int count() const { return int(notes_.size()); }

 private:
  void onConnection();
  void drop(RemoteNote *note);

  WinMngCore &core_;
  QString hostProgram_;
  QString appImage_;
  QLocalServer server_;
  std::vector<std::shared_ptr<RemoteNote>> notes_;
};

/// The arguments a note window's process is started with.
struct NoteWindowArgs {
  QString title;
  QRect geometry;  // physical pixels
  QString server;
  QString token;
  QString appImage;

  QStringList toArguments() const;
  /// None when `arguments` (without the program) are not a note window's.
  static std::optional<NoteWindowArgs> parse(const QStringList &arguments);
};

/// The note window's side: connects to the main process and applies the window operations it
/// sends to `window`. The process ends when the link closes.
LinkSocket *connectNoteWindow(const NoteWindowArgs &args, std::shared_ptr<WinOps> window, QObject *parent);
