// vxhost: the desktop host. Started plainly it is the main window's process; started with the
// arguments of a note window (NoteWindowArgs) it runs that note window for the main process.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <cstdio>

#include "cobase/frame_fit.h"
#include "cobase/local_zone.h"
#include "host/app_id.h"
#include "host/engine_window.h"
#include "host/link_socket.h"
#include "host/note_windows.h"
#include "host/patchwell/patchwell.h"
#include "host/single_instance.h"
#include "host/vx_win_mng.h"

namespace {

int runNoteWindow(const NoteWindowArgs &args) {
  auto registerManager = [&args](Engine &engine, const std::shared_ptr<WinOps> &window) {
    LinkSocket *link = connectNoteWindow(args, window, &engine);
    VxWinMngRelay::registerWith(engine.registrar(QStringLiteral("VxWinMng")), link, window);
  };
  QString error;
  auto w = EngineWindow::open(args.title, args.geometry, false, args.appImage, registerManager, &error);
  if (!w) {
    std::fprintf(stderr, "vxhost: %s\n", qPrintable(error));
    return 1;
  }
  w->window->setQuitOnClose(true);
  QApplication::exec();
  return 0;
}

int runMainWindow() {
  const int appId = parseAppId(readAppIdFile(QDir::current().filePath(QStringLiteral("app.id"))));
  SingleInstance single(appId);
  if (single.bringRunningForward()) {
    // Without a word an exit of 0 looks like a crash to someone who started it from a terminal.
    std::fprintf(
        stderr,
        "vxhost: Vellumix is already running from this installation; brought its window to the front\n");
    return 0;
  }
  if (doServerUpdate(nullptr, u"vx", u"win") > 0) return 0;

  const QString appImage = QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so");
  // The core opens note windows through `notes`, which adds their managers to the core.
  NoteWindows *notes = nullptr;
  WinMngCore core([&notes](const QString &title, int x, int y, int width,
                           int height) { return notes->open(title, x, y, width, height); },
                  hostTrace);
  NoteWindows noteWindows(core, QCoreApplication::applicationFilePath(), appImage);
  notes = &noteWindows;
  noteWindows.listen();

  auto registerManager = [&core](Engine &engine, const std::shared_ptr<WinOps> &) {
    VxWinMng::registerWith(engine.registrar(QStringLiteral("VxWinMng")), core);
  };
  QString error;
  const QScreen *screen = QGuiApplication::primaryScreen();
  const QRect first = frameInside(QRect(300, 300, 1200, 800), screen ? screen->availableGeometry() : QRect());
  auto w = EngineWindow::open(QStringLiteral("Vellumix"), first, true, appImage, registerManager, &error);
  if (!w) {
    std::fprintf(stderr, "vxhost: %s\n", qPrintable(error));
    return 1;
  }
  w->window->setProperty("vxAppId", appId);
  w->window->setQuitOnClose(true);
  core.setLastCreated(w->ops);
  HostWindow *window = w->window.get();
  single.listen([window] { window->bringToFront(); });
  QApplication::exec();
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  // Trace lines of the window manager and the plug-in appear at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Changing the environment is safe only before the first thread starts.
  localZoneKeep();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (auto note = NoteWindowArgs::parse(QApplication::arguments().mid(1))) return runNoteWindow(*note);
  return runMainWindow();
}
