// app_peer: a second instance of the application for the end-to-end tests, a process of its own
// over the data folder its environment names (LOCALAPPDATA, the working folder). It signs in to
// an existing account on the server, says "ready" on its standard output, then for each text it
// was given, in order, waits until a note holding it reaches its local database and the pull
// that brought it has ended, and says "seen N" (N from 1); after the last it says "seen" and
// ends with 0. Each dialog still open at the end is said as "told" and its texts, and the
// instance ends with it open.
//   app_peer <server base> <e-mail> <text> [<text> ...]
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdio>

#include "app/tests/app_session.h"
#include "coui/cu_dialog.h"
#include "testing/test_log.h"
#include "vxnet/net.h"

namespace {
void say(const char *line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QuietTestCl::install();
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::fputs("usage: app_peer <server base> <e-mail> <text> [<text> ...]\n", stderr);
    return 2;
  }
  Net::bases().autoTest = args[1];
  int result = 0;
  {
    QWidget view;
    view.resize(900, 700);
    appRestart(&view, RunType::autotest);
    QString failure;
    if (!signInToMainScreen(args[2], false, failure)) {
      std::fprintf(stderr, "%s\n", qPrintable(failure));
      result = 3;
    } else {
      say("ready");
      // Nothing but the server's notice makes this instance pull: it neither saves nor polls.
      for (qsizetype i = 3; i < args.size() && result == 0; ++i) {
        if (!waitFor([&] { return storedRowsHolding(args[i]) > 0; }))
          result = 4;
        else if (!waitUntilIdle())
          result = 5;
        else
          say(QStringLiteral("seen %1").arg(i - 2).toUtf8().constData());
      }
      if (result == 0) say("seen");
      // What the instance told its user is still on its screen as it ends.
      for (const CuDialog *dialog : view.findChildren<CuDialog *>()) {
        if (dialog->isClosed()) continue;
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>()) texts << label->text();
        say(("told " + texts.join(QStringLiteral(" / ")).replace(u'\n', u' ')).toUtf8().constData());
      }
    }
    delete appRoot();
  }
  return result;
}
