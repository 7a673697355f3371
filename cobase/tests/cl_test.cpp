#include "cobase/cl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <thread>
#include <vector>

#include "cobase/clock.h"
#include "cobase/errormsg.h"
#include "testing/wait_for.h"

namespace {

// Captures what the logger would print, so tests see the console and the failure reports.
class TestCl : public Cl {
 public:
  QByteArray console;
  QStringList failures;

 protected:
  void writeConsole(const QByteArray &bytes) override { console += bytes; }
  void reportFailure(const QString &message) override { failures << message; }
};

// 14 December 2026, 09:05:07 local time: every line written in these tests carries this stamp.
const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 5, 7));
const QByteArray kStamp = "1214-0905.07: ";

class ClTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    CoClock::setManual(kNow.toMSecsSinceEpoch());
  }
  void TearDown() override { CoClock::setReal(); }

  QString dir() const { return tmp.path() + "/log"; }

  // Runs the event loop until the drain has finished.
  void drain() {
    waitFor([&] { return !cl.isWriting(); });
    ASSERT_FALSE(cl.isWriting());
  }

  static QByteArray read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  static void fill(const QString &path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
  }

  QTemporaryDir tmp;
  TestCl cl;
};

TEST(ClFormat, DfLogIsMonthDayHyphenHourMinutePointSecond) {
  struct Case {
    QDateTime time;
    const char *text;
  } cases[] = {
      {QDateTime(QDate(2014, 12, 13), QTime(20, 14, 8)), "1213-2014.08"},
      {QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), "0102-0304.05"},
      {QDateTime(QDate(2021, 7, 31), QTime(0, 0, 0)), "0731-0000.00"},
      {QDateTime(QDate(2021, 7, 31), QTime(23, 59, 59)), "0731-2359.59"},
  };
  for (const Case &c : cases) EXPECT_EQ(Cl::dfLog(c.time), c.text) << c.text;
}

TEST_F(ClTest, LogPathUsesSlashAndNumberedNames) {
  cl.initLogger(dir());
  struct Case {
    int n;
    QString path;
  } cases[] = {{0, dir() + "/app.log"}, {1, dir() + "/app.1.log"}, {3, dir() + "/app.3.log"}};
  for (const Case &c : cases) EXPECT_EQ(cl.logPath(c.n), c.path) << c.n;
}

TEST_F(ClTest, InitLoggerCreatesMissingParentsAndWritesNothing) {
  const QString deep = tmp.path() + "/a/b/log";
  cl.initLogger(deep);
  EXPECT_TRUE(QDir(deep).exists());
  EXPECT_FALSE(QFile::exists(cl.logPath()));
}

TEST_F(ClTest, ANewFolderTakesTheFollowingLines) {
  cl.initLogger(dir());
  cl.w("t", "first");
  drain();
  const QString other = tmp.path() + "/other";
  cl.initLogger(other);
  cl.w("t", "second");
  drain();
  EXPECT_EQ(read(dir() + "/app.log"), kStamp + "t: first\n");
  EXPECT_EQ(read(other + "/app.log"), kStamp + "t: second\n");
}

TEST_F(ClTest, ConstructedLoggerIsTheInstanceAndAFallbackFollowsIt) {
  EXPECT_EQ(&Cl::g(), &cl);
  {
    TestCl inner;
    EXPECT_EQ(&Cl::g(), &inner);
  }
  Cl &fallback = Cl::g();
  EXPECT_NE(&fallback, &cl);
  EXPECT_EQ(&Cl::g(), &fallback);
}

TEST_F(ClTest, LevelsReachConsoleAndFileAsTheyShould) {
  cl.initLogger(dir());
  ClLogger log("note");
  log.d("only console");
  log.w("a warning");
  log.e("an error");
  log.ex("failed", ErrorMsg("Input comment"));
  log.ex("crashed", "boom", "#0 main\n#1 start");
  drain();
  EXPECT_EQ(cl.console, kStamp + "note: only console\n" + kStamp + "note: a warning\n" + kStamp +
                            "note: an error\n" + kStamp + "note: failed - Input comment\n" + kStamp +
                            "note: crashed - boom\n#0 main\n#1 start\n");
  EXPECT_EQ(read(cl.logPath()), kStamp + "note: a warning\n" + kStamp + "note: an error\n" + kStamp +
                                    "note: failed - Input comment\n" + kStamp +
                                    "note: crashed - boom\n#0 main\n#1 start\n");
}

// A logger that throws its console away builds no developer line; the other levels and a
// logger that shows its console are unchanged.
TEST_F(ClTest, DeveloperLinesAreBuiltOnlyWhenShown) {
  class BlindCl : public TestCl {
   public:
    bool debugShown() const override { return false; }
  };
  int built = 0;
  auto text = [&] { return ++built, QStringLiteral("costly ") + QString::number(built); };
  ClLogger log("note");
  log.d(text);
  EXPECT_EQ(cl.console, kStamp + "note: costly 1\n");
  {
    BlindCl blind;
    log.d(text);
    log.d("plain");
    log.w("a warning");
    EXPECT_EQ(blind.console, kStamp + "note: a warning\n");
  }
  EXPECT_EQ(built, 1);
}

TEST_F(ClTest, CallerReturnsBeforeTheFileIsWritten) {
  cl.initLogger(dir());
  cl.w("t", "queued");
  EXPECT_EQ(cl.pendingCount(), 1);
  EXPECT_FALSE(QFile::exists(cl.logPath()));
  drain();
  EXPECT_EQ(cl.pendingCount(), 0);
  EXPECT_EQ(read(cl.logPath()), kStamp + "t: queued\n");
}

TEST_F(ClTest, LinesBeforeInitReachTheFileInOrderWithTheWriteTime) {
  cl.w("t", "one");
  cl.e("t", "two");
  drain();
  EXPECT_EQ(cl.pendingCount(), 2);
  CoClock::advance(60'000);  // the file shows when the line was written, not logged
  cl.initLogger(dir());
  EXPECT_FALSE(QFile::exists(cl.logPath()));
  cl.w("t", "three");
  drain();
  EXPECT_EQ(read(cl.logPath()), "1214-0906.07: t: one\n1214-0906.07: t: two\n1214-0906.07: t: three\n");
}

TEST_F(ClTest, LinesLoggedDuringALongDrainFollowInOrder) {
  cl.initLogger(dir());
  const QString text(1000, 'x');
  for (int i = 0; i < 600; ++i) cl.w("t", text);  // more than one drain step
  QCoreApplication::processEvents();
  ASSERT_TRUE(cl.isWriting());
  cl.w("t", "last");
  drain();
  const QList<QByteArray> lines = read(cl.logPath()).split('\n');
  ASSERT_EQ(lines.size(), 602);
  EXPECT_EQ(lines[600], kStamp + "t: last");
}

TEST_F(ClTest, RotatesOnlyAboveTheSizeLimit) {
  const qint64 lineBytes = kStamp.size() + QByteArray("t: x\n").size();
  struct Case {
    qint64 finalSize;
    bool rotates;
  } cases[] = {{Cl::sizeLimit, false}, {Cl::sizeLimit + 1, true}};
  for (const Case &c : cases) {
    QDir(dir()).removeRecursively();
    TestCl fresh;
    fresh.initLogger(dir());
    fill(fresh.logPath(), c.finalSize - lineBytes);
    fresh.w("t", "x");
    waitFor([&] { return !fresh.isWriting(); });
    EXPECT_EQ(QFile::exists(fresh.logPath()), !c.rotates) << c.finalSize;
    EXPECT_EQ(QFileInfo(fresh.logPath(c.rotates ? 1 : 0)).size(), c.finalSize);
  }
}

TEST_F(ClTest, RotationShiftsTheSeriesAndDropsTheOldest) {
  cl.initLogger(dir());
  for (int n = 1; n <= Cl::rotateCount; ++n) {
    QFile f(cl.logPath(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old " + QByteArray::number(n));
  }
  fill(cl.logPath(), Cl::sizeLimit);
  cl.w("t", "x");
  drain();
  EXPECT_FALSE(QFile::exists(cl.logPath()));
  EXPECT_EQ(QFileInfo(cl.logPath(1)).size(), Cl::sizeLimit + kStamp.size() + 5);
  for (int n = 2; n <= Cl::rotateCount; ++n)
    EXPECT_EQ(read(cl.logPath(n)), "old " + QByteArray::number(n - 1));
  EXPECT_FALSE(QFile::exists(cl.logPath(Cl::rotateCount + 1)));

  cl.w("t", "next");
  drain();
  EXPECT_EQ(read(cl.logPath()), kStamp + "t: next\n");
}

TEST_F(ClTest, MissingFolderIsReportedOnceAndLoggingResumesWhenItReturns) {
  cl.initLogger(dir());
  ASSERT_TRUE(QDir(dir()).removeRecursively());
  cl.w("t", "one");
  drain();
  cl.w("t", "two");
  drain();
  EXPECT_EQ(cl.failures.size(), 1);
  EXPECT_TRUE(cl.failures.value(0).contains(cl.logPath())) << cl.failures.value(0).toStdString();
  EXPECT_EQ(cl.pendingCount(), 2);
  EXPECT_TRUE(cl.console.contains("t: two"));  // the console keeps working

  ASSERT_TRUE(QDir().mkpath(dir()));
  cl.w("t", "three");
  drain();
  EXPECT_EQ(read(cl.logPath()), kStamp + "t: one\n" + kStamp + "t: two\n" + kStamp + "t: three\n");
  EXPECT_EQ(cl.failures.size(), 1);
}

TEST_F(ClTest, RotationThatKeepsFailingIsReportedOnceAndLosesNothing) {
  cl.initLogger(dir());
  ASSERT_TRUE(QDir().mkpath(cl.logPath(Cl::rotateCount) + "/blocked"));  // cannot be deleted
  fill(cl.logPath(), Cl::sizeLimit);
  for (const char *text : {"one", "two", "three"}) {
    cl.w("t", text);
    drain();
  }
  EXPECT_EQ(cl.failures.size(), 1);
  EXPECT_EQ(cl.pendingCount(), 0);
  EXPECT_TRUE(read(cl.logPath()).endsWith(kStamp + "t: one\n" + kStamp + "t: two\n" + kStamp + "t: three\n"));

  ASSERT_TRUE(QDir(cl.logPath(Cl::rotateCount)).removeRecursively());
  cl.w("t", "four");
  drain();
  EXPECT_FALSE(QFile::exists(cl.logPath()));
  EXPECT_TRUE(read(cl.logPath(1)).endsWith(kStamp + "t: four\n"));
  EXPECT_EQ(cl.failures.size(), 1);
}

TEST_F(ClTest, FullDiskIsReportedOnceWithNothingLost) {
  if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  cl.initLogger(dir());
  ASSERT_TRUE(QFile::link("/dev/full", cl.logPath()));
  for (const char *text : {"one", "two", "three"}) {
    cl.w("t", text);
    drain();
  }
  EXPECT_EQ(cl.failures.size(), 1);
  EXPECT_EQ(cl.pendingCount(), 3);

  ASSERT_TRUE(QFile::remove(cl.logPath()));
  cl.w("t", "four");
  drain();
  EXPECT_EQ(read(cl.logPath()),
            kStamp + "t: one\n" + kStamp + "t: two\n" + kStamp + "t: three\n" + kStamp + "t: four\n");

  EXPECT_EQ(cl.failures.size(), 1);
}

// A logger whose console goes nowhere, safe to call from any thread.
class SilentCl : public Cl {
 protected:
  void writeConsole(const QByteArray &) override {}
  void reportFailure(const QString &) override {}
};

TEST_F(ClTest, ThreadsLoggingAtOnceLoseNothingAndKeepTheirOwnOrder) {
  SilentCl silent;
  silent.initLogger(dir());
  constexpr int kThreads = 4, kLines = 5000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const ClLogger log(QStringLiteral("thread%1").arg(t));
      for (int i = 0; i < kLines; ++i) {
        log.w(QString::number(i));
        if (i % 100 == 0) log.d(QStringLiteral("progress"));
      }
    });
  }
  for (std::thread &t : threads) t.join();
  waitFor([&] { return !silent.isWriting(); });
  ASSERT_FALSE(silent.isWriting());
  std::vector<int> next(kThreads, 0);
  int lines = 0;
  for (const QByteArray &line : read(silent.logPath()).split('\n')) {
    if (line.isEmpty()) continue;
    ++lines;
    const QList<QByteArray> parts = line.mid(kStamp.size()).split(':');
    ASSERT_EQ(parts.size(), 2) << line.toStdString();
    const int t = parts[0].mid(6).toInt();
    ASSERT_EQ(parts[1].trimmed().toInt(), next[t]) << line.toStdString();
    ++next[t];
  }
  EXPECT_EQ(lines, kThreads * kLines);
}

// While the file cannot take lines the queue keeps a bounded amount; the count of what it turned
// away is written once there is room, and logging goes on normally after that.
struct BlockedFile {
  const char *what;
  std::function<void(TestCl &, const QString &dir)> block;  // before the flood of lines
  std::function<void(TestCl &, const QString &dir)> unblock;
};

TEST_F(ClTest, ABlockedFileKeepsABoundedQueueAndCountsWhatItDropped) {
  const std::vector<BlockedFile> cases = {
      {"before initLogger", [](TestCl &, const QString &) {},
       [](TestCl &c, const QString &d) { c.initLogger(d); }},
      {"event loop busy", [](TestCl &c, const QString &d) { c.initLogger(d); },
       [](TestCl &, const QString &) {}},
      {"folder missing",
       [](TestCl &c, const QString &d) {
         c.initLogger(d);
         QDir(d).removeRecursively();
       },
       [](TestCl &, const QString &d) { QDir().mkpath(d); }},
      {"disk full",
       [](TestCl &c, const QString &d) {
         c.initLogger(d);
         QFile::link("/dev/full", c.logPath());
       },
       [](TestCl &c, const QString &) { QFile::remove(c.logPath()); }},
  };
  const auto text = [](int i) { return QStringLiteral("%1").arg(i, 3, 10, QChar('0')) + QString(44, 'x'); };
  for (const BlockedFile &c : cases) {
    QDir(dir()).removeRecursively();
    TestCl fresh;
    fresh.setPendingLimit(1000);  // 20 lines of 50 characters
    c.block(fresh, dir());
    for (int i = 0; i < 100; ++i) fresh.w("t", text(i));
    EXPECT_EQ(fresh.pendingCount(), 20) << c.what;
    EXPECT_EQ(fresh.droppedCount(), 80) << c.what;
    if (std::string(c.what) != "event loop busy") {
      waitFor([&] { return !fresh.isWriting(); });
    }
    c.unblock(fresh, dir());
    fresh.w("t", "while the queue is still full");
    waitFor([&] { return !fresh.isWriting(); });
    fresh.w("t", "later");
    waitFor([&] { return !fresh.isWriting(); });
    QByteArray expected;
    for (int i = 0; i < 20; ++i) expected += kStamp + "t: " + text(i).toUtf8() + "\n";
    expected += kStamp + "81 log lines dropped\n" + kStamp + "t: later\n";
    EXPECT_EQ(read(fresh.logPath()), expected) << c.what;
    EXPECT_EQ(fresh.droppedCount(), 0) << c.what;
    EXPECT_TRUE(fresh.console.contains("t: " + text(99).toUtf8()))
        << c.what << ": the console shows every line";
  }
}

}  // namespace
