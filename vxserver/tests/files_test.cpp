// Files under a small quota and between users: the quota counts the bytes stored, not the
// sizes declared, and a file key opens a file only for those who may read it now.
#include <QTcpSocket>

#include "vxproto/msg_chat.h"
#include "vxproto/msg_data.h"
#include "vxserver/sqlite_store.h"
#include "vxserver/tests/proto_client.h"

namespace vxserver {
namespace {

constexpr int64_t kQuota = 100'000;

class Files : public ServerFixture {
 protected:
  explicit Files(Limits limits = Limits{.quotaBytes = kQuota}) : ServerFixture(limits) {
    a.signIn("a@example.org");
    b.signIn("b@example.org");
    c.signIn("c@example.org");
  }
  /// Asks for an upload of `declared` bytes in group kind `grpT`; the answer.
  ResFileUpload ask(ProtoClient &who, int64_t declared, const FileGroupType &grpT = FileGroupType::user,
                    qint64 groupUid = 0) {
    CmdFileUpload up;
    up.name = "f.bin";
    up.size = declared;
    up.attr = "";
    up.grpT = grpT;
    up.groupUid = groupUid;
    return who.send(up);
  }
  std::string downloadError(ProtoClient &who, const QString &key) {
    CmdFileDownload dl;
    dl.key = Json::parse(key.toStdString());
    return who.errorOf(dl);
  }
  bool downloads(ProtoClient &who, const QString &key, const QByteArray &bytes) {
    CmdFileDownload dl;
    dl.key = Json::parse(key.toStdString());
    const Json reply = who.postMap(dl.toJson());
    if (reply.contains("err")) return false;
    return who.get(QString::fromStdString(reply.value("url", ""))).body == bytes;
  }
  int64_t used(const char *email) {
    return server->store().usedBytes(server->store().userByEmail(email)->uid);
  }

  ProtoClient a{base}, b{base}, c{base};
};

TEST_F(Files, TheQuotaHoldsForTheBytesStoredWhateverSizeWasDeclared) {
  const QByteArray bytes(60'000, 'x');
  const ResFileUpload first = ask(a, 0);
  ASSERT_EQ(a.upload(first.url, "f.bin", bytes).status, 200);
  EXPECT_EQ(used("a@example.org"), 60'000);
  // Declared empty again, filled past what the quota leaves: refused, nothing stored.
  const ResFileUpload second = ask(a, 0);
  EXPECT_EQ(a.upload(second.url, "f.bin", bytes).status, 413);
  EXPECT_EQ(used("a@example.org"), 60'000);
  EXPECT_EQ(downloadError(a, second.key), "fileNotFound");
  // What still fits is taken.
  const ResFileUpload third = ask(a, 0);
  EXPECT_EQ(a.upload(third.url, "f.bin", QByteArray(40'000, 'y')).status, 200);
  EXPECT_EQ(used("a@example.org"), 100'000);
  EXPECT_EQ(ask(b, 0).url.isEmpty(), false);  // another user's quota is their own
}

// A body the quota cannot take is refused on its head, before its bytes are read.
TEST_F(Files, AnUploadOverTheQuotaIsRefusedBeforeItsBody) {
  const ResFileUpload up = ask(a, 0);
  const QUrl url(up.url);
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, quint16(url.port()));
  ASSERT_TRUE(waitFor([&] { return s.state() == QAbstractSocket::ConnectedState; }));
  s.write("POST " + url.path().toUtf8() +
          " HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
          QByteArray::number(kQuota + 100 * 1024) + "\r\n\r\n");
  QByteArray got;
  EXPECT_TRUE(waitFor([&] {
    got += s.readAll();
    return got.contains("\r\n\r\n");
  }));
  EXPECT_TRUE(got.startsWith("HTTP/1.1 413")) << got.toStdString();
  // The token was not used up by the refusal: the file can still come.
  EXPECT_EQ(a.upload(up.url, "f.bin", QByteArray(10, 'z')).status, 200);
}

// A key handed out once is no lasting right: whoever asks must be able to read the file now.
TEST_F(Files, AFileKeyOpensTheFileOnlyForThoseWhoMayReadItNow) {
  const QByteArray bytes("shared bytes");
  const ResFileUpload own = ask(a, bytes.size());
  ASSERT_EQ(a.upload(own.url, "f.bin", bytes).status, 200);
  CmdChatMake make;
  make.name = "room";
  const qint64 room = a.send(make).groupUid;
  CmdChatInvite invite;
  invite.groupUid = room;
  invite.userEmail = "b@example.org";
  a.send(invite);
  const ResFileUpload inRoom = ask(a, bytes.size(), FileGroupType::group, room);
  ASSERT_EQ(a.upload(inRoom.url, "f.bin", bytes).status, 200);

  EXPECT_TRUE(downloads(a, own.key, bytes));
  EXPECT_TRUE(downloads(a, inRoom.key, bytes));
  // The room's member reads the room's file; a user who only holds the keys reads neither.
  EXPECT_TRUE(downloads(b, inRoom.key, bytes));
  EXPECT_EQ(downloadError(b, own.key), "noRight");
  EXPECT_EQ(downloadError(c, inRoom.key), "noRight");
  EXPECT_EQ(downloadError(c, own.key), "noRight");

  // While A shares a note with B, B reads A's own files; once the share ends, no more.
  CmdAdd add;
  add.d_type = DataType::ki;
  add.d_uid = "n1";
  add.d_cts = add.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  add.d_attr = Json{{"type", "kn"}, {"name", "Shared"}};
  add.d_data = Json::object();
  const qint64 note = a.send(add).dataId;
  CmdShareSet share;
  share.gsId = QStringLiteral("u.0.%1").arg(note);
  share.email = "b@example.org";
  a.send(share);
  EXPECT_TRUE(downloads(b, own.key, bytes));
  share.act = HistoryAct::dt;
  a.send(share);
  EXPECT_EQ(downloadError(b, own.key), "noRight");
}

// Bodies held in memory share one budget: a download or a body that does not fit beside those
// in flight is answered 503, and its address stays good for when the budget has room again.
class FilesBudget : public Files {
 protected:
  static constexpr int64_t kBudget = 128 * 1024;
  FilesBudget() : Files(Limits{.maxBodyBytesInFlight = kBudget, .quotaBytes = kQuota}) {}
};

TEST_F(FilesBudget, ABodyOrADownloadOverTheBudgetIsAnsweredBusyAndItsAddressStaysGood) {
  const QByteArray bytes(60'000, 'x');
  const ResFileUpload stored = ask(a, bytes.size());
  ASSERT_EQ(a.upload(stored.url, "f.bin", bytes).status, 200);
  CmdFileDownload dl;
  dl.key = Json::parse(stored.key.toStdString());
  const QString download = QString::fromStdString(a.postMap(dl.toJson()).value("url", ""));
  EXPECT_EQ(server->bodyBytesHeld(), 0);

  // An upload under way holds its declared 100 KB from its head on.
  const ResFileUpload pending = ask(b, 0);
  const QUrl url(pending.url);
  QTcpSocket slow;
  slow.connectToHost(QHostAddress::LocalHost, quint16(url.port()));
  ASSERT_TRUE(waitFor([&] { return slow.state() == QAbstractSocket::ConnectedState; }));
  slow.write("POST " + url.path().toUtf8() +
             " HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 100000\r\n\r\n" +
             QByteArray(10'000, 'y'));
  ASSERT_TRUE(waitFor([&] { return server->bodyBytesHeld() == 100'000; }));

  // Beside it, neither the 60 KB download nor another 60 KB upload fits.
  const HttpAnswer busy = a.get(download);
  EXPECT_EQ(busy.status, 503);
  EXPECT_TRUE(busy.body.contains("busy")) << busy.body.toStdString();
  const ResFileUpload refused = ask(c, bytes.size());
  EXPECT_EQ(c.upload(refused.url, "f.bin", bytes).status, 503);
  EXPECT_EQ(server->bodyBytesHeld(), 100'000);

  // Once the slow one is gone, the same addresses work.
  slow.abort();
  ASSERT_TRUE(waitFor([&] { return server->bodyBytesHeld() == 0; }));
  const HttpAnswer got = a.get(download);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, bytes);
  EXPECT_EQ(c.upload(refused.url, "f.bin", bytes).status, 200);
  EXPECT_TRUE(downloads(c, refused.key, bytes));
  EXPECT_TRUE(waitFor([&] { return server->bodyBytesHeld() == 0; }));
}

}  // namespace
}  // namespace vxserver
