// The application started as a program of its own, for the cold-start benchmark: a plain
// window in which `appRestart` runs the application as the host's view does.
//   first_note_app make DIR [NOTES]
//                              makes the known database (of NOTES notes, 10,000 when not given)
//                              in DIR against a local server, then ends
//   first_note_app start DIR   starts over that database without a server and prints
//                              "first note painted" when the open note's editor first paints
#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>

#include "app/my_core.h"
#include "bench/bench_util.h"
#include "bench/first_editor_paint.h"
#include "bench/known_app_database.h"

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  const bool make = args.size() >= 3 && args.size() <= 4 && args[1] == "make";
  if (!make && (args.size() != 3 || args[1] != "start")) {
    std::fputs("usage: first_note_app make DIR [NOTES] | start DIR\n", stderr);
    return 2;
  }
  const QDir dir(args[2]);
  qputenv("LOCALAPPDATA", dir.filePath("local").toUtf8());
  QDir().mkpath(dir.filePath("cwd"));
  QDir::setCurrent(dir.filePath("cwd"));
  QuietCl cl;
  // Left to the end of the process, as the host's view is.
  auto *view = new QWidget;
  view->resize(1200, 800);
  view->show();
  if (make) {
    LocalServer server;
    makeKnownDatabase(*view, server.base, args.size() == 4 ? args[3].toInt() : kKnownNotes);
    return 0;
  }
  // Nothing listens there: the connection retries in the background, as a start without a
  // network does.
  Net::bases().autoTest = QStringLiteral("http://127.0.0.1:9");
  Single::runType = RunType::autotest;
  MyCore::isTestRun = false;  // the known database is kept, not cleared
  FirstEditorPaint paint;
  paint.onPainted = [] {
    std::fputs("first note painted\n", stdout);
    std::fflush(stdout);
  };
  app.installEventFilter(&paint);
  appRestart(view);
  return QApplication::exec();
}
