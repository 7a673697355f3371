// Files of club posts over the real server: only those who may write on a board upload its
// files, and every reader of the board's posts downloads them by the key a post carries.
#include "vxproto/msg_account.h"
#include "vxproto/msg_club.h"
#include "vxproto/msg_data.h"
#include "vxserver/tests/proto_client.h"

namespace vxserver {
namespace {

class BoardFiles : public ServerFixture {
 protected:
  BoardFiles() {
    owner.signIn("owner@example.org");
    member.signIn("member@example.org");
    guest.signIn("guest@example.org");
    clubUid = owner.send(CmdClubPut{.uid = 0, .name = "Club", .attr = {}}).uid;
    owner.send(
        CmdClubMemberPut{.clubUid = clubUid, .email = "member@example.org", .status = UserLevel::user});
  }
  qint64 board(const UserLevel &read, const UserLevel &write) {
    CmdBoardPut b;
    b.clubUid = clubUid;
    b.name = "board";
    b.attr.setReadLevel(read);
    b.attr.setWriteLevel(write);
    return owner.send(b).uid;
  }
  static CmdFileUpload upload(qint64 boardUid, qint64 size, qint64 referId = 0) {
    CmdFileUpload up;
    up.groupUid = boardUid;
    up.referId = referId;
    up.name = QStringLiteral("picture.png");
    up.size = size;
    up.grpT = FileGroupType::board;
    up.w = 4;
    up.h = 3;
    return up;
  }
  /// The bytes `reader` gets for `key`, by the signature alone, as a post's reader sends it.
  static HttpAnswer download(ProtoClient &reader, const FileKey &key) {
    CmdFileDownload dl;
    dl.groupUid = 0;
    dl.fType = FileGroupType::board;
    dl.key = key.toJson();
    const ResFileDownload d = reader.send(dl);
    return reader.get(d.url);
  }
  ProtoClient owner{base}, member{base}, guest{base};
  qint64 clubUid = 0;
};

TEST_F(BoardFiles, AWriterUploadsAndEveryReaderOfThePostDownloads) {
  const qint64 b = board(UserLevel::guest, UserLevel::user);
  const QByteArray bytes = QByteArray("\x89PNG\r\n--x\r\n", 11) + QByteArray(50'000, 'p');
  const ResFileUpload u = member.send(upload(b, bytes.size()));
  ASSERT_EQ(member.upload(u.url, "picture.png", bytes).status, 200);
  const FileKey key = FileKey::fromJson(Json::parse(u.key.toStdString()));
  EXPECT_EQ(key.grpT, FileGroupType::board);
  EXPECT_EQ(key.groupUid, b);
  EXPECT_EQ(key.w, 4);
  EXPECT_EQ(key.h, 3);

  // The key travels in the post; whoever reads the post reads the file, a guest included.
  CmdBoardPostPut post;
  post.boardUid = b;
  post.name = "with a file";
  post.data = Json{{"root",
                    {{"u", 1},
                     {"c", Json::array({Json{{"ty", "im"},
                                             {"itype", "fileKey"},
                                             {"key", key.toJson().dump()},
                                             {"ow", 4},
                                             {"oh", 3},
                                             {"scale", 0.3}}})}}}};
  const qint64 nid = member.send(post).nid;
  const ResBoardPostGet read = guest.send(CmdBoardPostGet{.boardUid = b, .nid = nid});
  const Json item = read.data["root"]["c"][0];
  const FileKey readKey = FileKey::fromJson(Json::parse(item["key"].get<std::string>()));
  for (ProtoClient *reader : {&guest, &owner, &member}) {
    const HttpAnswer got = download(*reader, readKey);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, bytes);
  }
}

TEST_F(BoardFiles, OnlyThoseWhoMayWriteOnTheBoardUploadItsFiles) {
  const qint64 membersOnly = board(UserLevel::user, UserLevel::user);
  const qint64 guestBook = board(UserLevel::guest, UserLevel::guest);
  const qint64 adminsWrite = board(UserLevel::guest, UserLevel::admin);
  struct Case {
    const char *what;
    ProtoClient *who;
    qint64 board;
    qint64 size;
    const char *error;  // none: accepted
  };
  const qint64 limit = 10'485'760;
  const Case cases[] = {
      {"a guest on a members-only board", &guest, membersOnly, 10, "noRight"},
      {"a member on a members-only board", &member, membersOnly, 10, nullptr},
      {"a guest on a guest book", &guest, guestBook, 10, nullptr},
      {"a member where only admins write", &member, adminsWrite, 10, "noRight"},
      {"the owner where only admins write", &owner, adminsWrite, 10, nullptr},
      {"a board that does not exist", &owner, membersOnly + 1000, 10, "noData"},
      {"exactly 10 MiB", &member, membersOnly, limit, nullptr},
      {"one byte over 10 MiB", &member, membersOnly, limit + 1, "fileTooLarge"},
      {"one byte over 10 MiB, the owner", &owner, guestBook, limit + 1, "fileTooLarge"},
  };
  for (const Case &c : cases) {
    if (c.error)
      EXPECT_EQ(c.who->errorOf(upload(c.board, c.size)), c.error) << c.what;
    else
      EXPECT_NO_THROW(c.who->send(upload(c.board, c.size))) << c.what;
  }

  // A blocked member loses even the guest's right.
  for (const ClubMemberItem &m : owner.send(CmdClubMemberList{.uid = clubUid}).members)
    if (m.email == "member@example.org")
      owner.send(
          CmdClubMemberPut{.clubUid = clubUid, .userUid = m.uid, .status = UserLevel::block, .nick = m.nick});
  EXPECT_EQ(member.errorOf(upload(guestBook, 10)), "noRight");
}

TEST_F(BoardFiles, AnUploadOverTheLimitIsRefusedAtTheEndpointToo) {
  const qint64 b = board(UserLevel::user, UserLevel::user);
  const ResFileUpload u = member.send(upload(b, 10));
  // The announced size is small; the body is not.
  EXPECT_EQ(member.upload(u.url, "picture.png", QByteArray(10'485'761, 'x')).status, 413);
}

}  // namespace
}  // namespace vxserver
