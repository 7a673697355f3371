// Two devices of one account as two processes (vxnote_device), each with its own data folder and
// its own note store, against the local server: what one device does reaches the other.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "cobase/json.h"
#include "testing/test_paths.h"
#include "vxnet/tests/local_server.h"

namespace {

class DeviceProcess {
 public:
  DeviceProcess(const QString &folder, const QString &base) {
    QDir().mkpath(folder + "/cwd");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LOCALAPPDATA", folder + "/local");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(folder + "/cwd");
    process_.start(QString::fromUtf8(vxTestPath("VXNOTE_DEVICE_PATH")), {base});
    if (!process_.waitForStarted(10'000)) throw std::runtime_error("vxnote_device did not start");
    answer();  // "ready"
  }
  ~DeviceProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.write("quit\n");
    if (process_.waitForFinished(10'000)) return;
    const qint64 pid = process_.processId();  // stopped by its own id only
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
    process_.waitForFinished(5'000);
  }
  /// Runs one command (its words joined by tabs); its result, or the device's error thrown.
  QString operator()(const QStringList &words) {
    last_ = words.join(' ');
    process_.write((words.join('\t') + "\n").toUtf8());
    return answer();
  }
  Json notes() { return Json::parse((*this)({"notes"}).toStdString()); }

 private:
  QString answer() {
    if (!waitFor([&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, 60'000))
      throw std::runtime_error("vxnote_device gave no answer");
    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
    if (!line.startsWith("ok"))
      throw std::runtime_error("vxnote_device [" + last_.toStdString() + "]: " + line.toStdString() +
                               " exit " + std::to_string(process_.exitCode()) + " " +
                               process_.readAllStandardError().right(2000).toStdString());
    return line.mid(3);
  }
  QProcess process_;
  QString last_ = QStringLiteral("start");
};

TEST(NoteTwoDevices, ANoteItsEditAndItsDeletionTravelBetweenTwoProcesses) {
  LocalServer server;
  QTemporaryDir folders;
  DeviceProcess a(folders.filePath("a"), server.base);
  DeviceProcess b(folders.filePath("b"), server.base);
  const QString email = QStringLiteral("two%1@example.org").arg(QCoreApplication::applicationPid());
  a({"signup", email, "password-1"});
  b({"login", email, "password-1"});

  const QString local = a({"add", "n1", "hello"});
  EXPECT_LT(local.toLongLong(), 10000);
  QString reached = a({"sync"});
  const QString id = a({"id", "n1"});
  EXPECT_GE(id.toLongLong(), 10000);
  // The other device hears of it through its notice socket and pulls it.
  b({"wait", reached});
  EXPECT_EQ(b.notes(), (Json{{"n1", "hello"}}));
  EXPECT_EQ(b({"id", "n1"}), id);

  b({"edit", id, "n1 edited", "hello from b"});
  reached = b({"sync"});
  a({"wait", reached});
  EXPECT_EQ(a.notes(), (Json{{"n1 edited", "hello from b"}}));

  a({"delete", id});
  reached = a({"sync"});
  b({"wait", reached});
  EXPECT_EQ(b.notes(), Json::object());
  EXPECT_EQ(b({"id", "n1 edited"}), "") << "the deleted note is still listed";
  EXPECT_THROW(b({"edit", id, "gone", "gone"}), std::runtime_error);
}

// Both devices add a line to one note before either hears of the other's: the second upload
// meets the first in its pull and merges three ways, so both lines end on both devices.
TEST(NoteTwoDevices, TwoDevicesEditingOneNoteKeepBothSides) {
  LocalServer server;
  QTemporaryDir folders;
  DeviceProcess a(folders.filePath("a"), server.base);
  DeviceProcess b(folders.filePath("b"), server.base);
  const QString email = QStringLiteral("both%1@example.org").arg(QCoreApplication::applicationPid());
  a({"signup", email, "password-1"});
  b({"login", email, "password-1"});
  a({"add", "n1", "base"});
  QString reached = a({"sync"});
  const QString id = a({"id", "n1"});
  b({"wait", reached});

  a({"addLine", id, "from a"});
  b({"addLine", id, "from b"});
  reached = a({"sync"});
  b({"wait", reached});
  reached = b({"sync"});
  a({"wait", reached});
  for (DeviceProcess *device : {&a, &b}) {
    const QStringList lines = (*device)({"lines", id}).split('|');
    EXPECT_TRUE(lines.contains("base")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains("from a")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains("from b")) << lines.join('|').toStdString();
  }
}

}  // namespace
