// GoogleTest main that first pins what a test could otherwise read from the machine (the locale,
// the time zone, the generic font families, the home and XDG folders, the platform), then creates
// the Qt application object the code under test expects, and a quiet logger
// (testing/test_log.h). Processes the tests start (the host, the server, a second device)
// inherit the same environment.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

#include "testing/test_log.h"

#ifdef VX_TEST_GUI
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

namespace {

// The machine's own rules stay (so that CJK text still finds its fallback), and then the generic
// families are pinned to the fonts scripts/install-deps.sh installs, ahead of whatever the
// machine's rules put first (Noto Sans Mono, for instance, as soon as fonts-noto-mono is there).
constexpr char kFontsConf[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>serif</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>monospace</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>DejaVu Sans Mono</string></edit>
  </match>
</fontconfig>
)";

bool makeFolder(const QString &path, const char *variable) {
  if (!QDir().mkpath(path)) return false;
  qputenv(variable, QFile::encodeName(path));
  return true;
}

bool pinEnvironment(const QTemporaryDir &root) {
  qputenv("LC_ALL", "C.UTF-8");
  qputenv("LANG", "C.UTF-8");
  qunsetenv("LANGUAGE");
  qputenv("TZ", "UTC");
  ::tzset();
  if (!makeFolder(root.filePath("home"), "HOME") || !makeFolder(root.filePath("config"), "XDG_CONFIG_HOME") ||
      !makeFolder(root.filePath("data"), "XDG_DATA_HOME") ||
      !makeFolder(root.filePath("cache"), "XDG_CACHE_HOME") ||
      !makeFolder(root.filePath("state"), "XDG_STATE_HOME") ||
      !makeFolder(root.filePath("runtime"), "XDG_RUNTIME_DIR"))
    return false;
  // Qt refuses a runtime folder that others may read.
  QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile fonts(root.filePath("fonts.conf"));
  if (!fonts.open(QIODevice::WriteOnly) || fonts.write(kFontsConf) < 0) return false;
  fonts.close();
  qputenv("FONTCONFIG_FILE", QFile::encodeName(fonts.fileName()));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  const QTemporaryDir root;
  if (!root.isValid() || !pinEnvironment(root)) {
    std::fprintf(stderr, "test main: cannot make the test environment's folders\n");
    return 1;
  }
  TestApp app(argc, argv);
  QuietTestCl::install();
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  // A wait that ended because its object went (cobase/while_alive.h) resumes from the event loop,
  // and the last test's teardown is where most such objects go: the loop runs a few passes more,
  // each delivering what the one before posted, so that those coroutines unwind and free their
  // frames before the leak check at exit.
  for (int pass = 0; pass < 10; ++pass) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  return failed;
}
