// The program itself: vxserverd on a free port, found by --print-port, stopped by its pid.
#include <QDirIterator>
#include <QProcess>

#include "testing/test_paths.h"
#include "vxproto/msg_account.h"
#include "vxserver/tests/proto_client.h"

namespace vxserver {
namespace {

TEST(Daemon, StartsOnAFreePortAnswersAndStopsOnSigterm) {
  QTemporaryDir dir;
  QProcess p;
  p.start(QString::fromUtf8(vxTestPath("VXSERVERD_PATH")),
          {"--listen", "127.0.0.1:0", "--print-port", "--data", dir.path() + "/data"});
  ASSERT_TRUE(p.waitForStarted());
  ASSERT_TRUE(waitFor([&] { return p.canReadLine(); })) << p.readAllStandardError().toStdString();
  const int port = p.readLine().trimmed().toInt();
  ASSERT_GT(port, 0);
  const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
  ProtoClient c(base);
  EXPECT_EQ(c.get(base + "/cmd").status, 200);
  EXPECT_FALSE(c.send(CmdHttpInit{}).session.isEmpty());
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(QFile::exists(dir.path() + "/data/server.db"));
  // Nothing the server wrote is readable by anyone else, the database and its journal among it.
  QDirIterator files(dir.path() + "/data", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  int seen = 0;
  while (files.hasNext()) {
    const QString path = files.next();
    ++seen;
    EXPECT_EQ(QFile::permissions(path) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions())
        << path.toStdString();
  }
  EXPECT_GE(seen, 2);  // server.db and secret.key at least
}

}  // namespace
}  // namespace vxserver
