// The host program started from the build folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "host/tests/long_temp_folder.h"
#include "testing/test_paths.h"

namespace {

constexpr int kProcessWaitMs = 20000;

// A working folder with its own app.id, so parallel test runs never find each other.
struct Installation {
  QTemporaryDir dir;
  explicit Installation(int appId = QRandomGenerator::global()->bounded(100000, 2000000000)) {
    QFile f(dir.filePath("app.id"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(appId));
  }
  std::unique_ptr<QProcess> start(const QStringList &env = {}) const {
    auto p = std::make_unique<QProcess>();
    p->setWorkingDirectory(dir.path());
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString &kv : env) e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p->setProcessEnvironment(e);
    p->start(vxTestPath("VX_HOST_PROGRAM"), {});
    return p;
  }
};

bool waitForOutput(QProcess &p, const QByteArray &text, QByteArray &seen) {
  QElapsedTimer t;
  t.start();
  while (!seen.contains(text) && t.elapsed() < kProcessWaitMs) {
    p.waitForReadyRead(100);
    seen += p.readAllStandardOutput();
    if (p.state() == QProcess::NotRunning) break;
  }
  return seen.contains(text);
}

TEST(HostProcess, UpdaterResultEndsWithZeroAndNoWindow) {
  Installation inst;
  auto p = inst.start({"PATCHWELL_RESULT=1"});
  ASSERT_TRUE(p->waitForFinished(kProcessWaitMs));
  EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p->exitCode(), 0);
  const QByteArray out = p->readAllStandardOutput();
  EXPECT_FALSE(out.contains("methodCall")) << out.toStdString();
  EXPECT_FALSE(out.contains("first frame"));
}

TEST(HostProcess, SecondStartOfAnInstallationSaysSoAndEndsWithZero) {
  // In the machine's temporary folder, and in one too long for a socket's address.
  const LongTempFolder longFolder;
  for (const QStringList &tmp : {QStringList(), QStringList{"TMPDIR=" + longFolder.path}}) {
    SCOPED_TRACE(tmp.join(' ').toStdString());
    Installation inst;
    auto first = inst.start(QStringList{"PATCHWELL_RESULT=-1"} + tmp);  // a negative result goes on
    QByteArray seen;
    ASSERT_TRUE(waitForOutput(*first, "first frame", seen)) << seen.toStdString();
    EXPECT_TRUE(seen.contains("methodCall - winInit"));

    auto second = inst.start(tmp);
    ASSERT_TRUE(second->waitForFinished(kProcessWaitMs));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(second->readAllStandardOutput().contains("first frame"));
    EXPECT_TRUE(second->readAllStandardError().contains(
        "already running from this installation; brought its window to the front"));
    EXPECT_EQ(first->state(), QProcess::Running);

    // Another installation runs beside it.
    Installation other;
    auto third = other.start(tmp);
    QByteArray seen3;
    EXPECT_TRUE(waitForOutput(*third, "first frame", seen3));
    for (auto *p : {first.get(), third.get()}) {
      p->kill();
      p->waitForFinished(kProcessWaitMs);
    }
  }
}

}  // namespace

namespace {

TEST(HostProcess, TheApplicationAndItsAssetsLieInDataBesideTheProgram) {
  const QDir data(QFileInfo(vxTestPath("VX_HOST_PROGRAM")).dir().filePath("data"));
  for (const char *name : {"app.so", "main.ico", "ko.json", "sound/beebitong.mp3"})
    EXPECT_TRUE(QFileInfo(data.filePath(name)).isFile()) << name;
}

}  // namespace
