// Every command that names a group, room, note, club, board, post, comment, publication, file or
// joint edit, sent by a second user with the first one's ids (and with ids of its own club mixed
// with the first one's): each is refused, and the first user's data stays as it was.
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

class RightsProbe : public CoreFixture {
 protected:
  // A's world: a note in its personal group, a room with a note and a message, a joint edit of
  // the note, a publication of it, a file, a club with a closed board, a post and a comment.
  void SetUp() override {
    a = signIn("a@x.org");
    b = signIn("b@x.org");
    personal = *store->personalGroup(store->userByEmail("a@x.org")->uid);
    aUid = store->userByEmail("a@x.org")->uid;
    note = add(a, 0, "na");
    room = ok({{"name", "room"}, {"type", "chatRoomMake"}}, a)["groupUid"];
    roomNote = add(a, room, "nr");
    ok({{"roomUid", room}, {"pid", 0}, {"attr", "{}"}, {"data", "{}"}, {"type", "actChatAd"}}, a);
    const Json joined = ok({{"nid", "na"}, {"join", true}, {"note", root()}, {"type", "joint"}}, a);
    ASSERT_EQ(joined.value("ok", false), true) << joined.dump();
    pubKey = ok({{"strId", "0." + std::to_string(note)},
                 {"enable", true},
                 {"pw", ""},
                 {"isDemo", false},
                 {"isWebPage", false},
                 {"isEdit", true},
                 {"type", "pubSet"}},
                a)["pubKey"];
    ASSERT_FALSE(pubKey.empty());
    const Json up = ok({{"groupUid", room},
                        {"referId", 0},
                        {"name", "f.txt"},
                        {"size", 3},
                        {"attr", "{}"},
                        {"grpT", "g"},
                        {"w", 0},
                        {"h", 0},
                        {"type", "fileUpload2"}},
                       a);
    fileKey = up["key"];
    club = ok({{"uid", 0}, {"name", "club"}, {"attr", "{}"}, {"type", "clubPut"}}, a)["uid"];
    board = putBoard(a, club);
    post = ok(postPutCmd(board), a)["nid"];
    comment = ok({{"boardUid", board},
                  {"postNid", post},
                  {"nid", 0},
                  {"pid", 0},
                  {"attr", "{}"},
                  {"data", "{}"},
                  {"type", "boardCmtPut2"}},
                 a)["nid"];
    // B's own club and board, for commands that mix B's ids with A's.
    bClub = ok({{"uid", 0}, {"name", "b's"}, {"attr", "{}"}, {"type", "clubPut"}}, b)["uid"];
    bBoard = putBoard(b, bClub);
  }

  // A reply that must not be an error.
  Json ok(const Json &cmd, const std::string &s) {
    const Json r = run(cmd, s);
    EXPECT_FALSE(r.contains("err")) << cmd.dump() << " -> " << r.dump();
    return r;
  }
  static Json root() { return Json{{"u", 1}, {"c", Json::array({"title"})}}; }
  int64_t add(const std::string &s, int64_t gid, const std::string &uid) {
    const int64_t last = store->group(gid ? gid : personal)->lastSyncId;
    const Json r = ok(noteAddCmd(last, gid, uid, root()), s);
    return r["dataId"];
  }
  int64_t putBoard(const std::string &s, int64_t clubUid) {
    return ok({{"clubUid", clubUid},
               {"uid", 0},
               {"name", "board"},
               {"attr", Json{{"readLevel", "user"}, {"writeLevel", "user"}}.dump()},
               {"type", "clubBoardPut"}},
              s)["uid"];
  }
  // What A's data looks like: its groups' sync ids, the room's head and messages, the club's
  // head, boards, posts and comments, the publication's settings.
  std::string snapshot() {
    Json all;
    for (int64_t gid : {personal, room}) {
      const GroupRow g = *store->group(gid);
      all["g" + std::to_string(gid)] = {g.lastSyncId, g.name, g.rev, store->members(gid)};
    }
    all["msgs"] = run({{"groupUid", room}, {"lastId", 0}, {"type", "chatSync"}}, a);
    all["club"] = run({{"uid", club}, {"type", "clubGet"}}, a);
    all["members"] = run({{"uid", club}, {"type", "clubMemberList"}}, a);
    all["posts"] = run({{"boardUid", board}, {"target", 0}, {"cnt", 100}, {"type", "boardPostList"}}, a);
    all["post"] = run({{"boardUid", board}, {"nid", post}, {"type", "postGet"}}, a);
    all["cmts"] = run({{"boardUid", board}, {"postNid", post}, {"type", "boardCmtList2"}}, a);
    all["pub"] = run({{"strId", "0." + std::to_string(note)}, {"type", "pubStatus"}}, a);
    all["share"] = run({{"gsId", "u.0." + std::to_string(note)}, {"type", "shareStatus"}}, a);
    all["joint"] = router->env().joint.document("na");
    return all.dump();
  }

  std::string a, b;
  int64_t aUid = 0, personal = 0, note = 0, room = 0, roomNote = 0, club = 0, board = 0, post = 0,
          comment = 0, bClub = 0, bBoard = 0;
  std::string pubKey, fileKey;
};

TEST_F(RightsProbe, ASecondUserWithTheFirstOnesIdsIsRefusedEverywhere) {
  const std::string before = snapshot();
  const std::string noteRef = std::to_string(personal) + "." + std::to_string(note);
  const std::string roomRef = std::to_string(room) + "." + std::to_string(roomNote);
  const Json attr = Json{{"type", "kn"}, {"name", "x"}}.dump();
  const Json data = Json{{"root", root()}}.dump();
  struct Case {
    Json cmd;
    const char *key;
  } cases[] = {
      // Groups and their items.
      {{{"type", "dataSync"}, {"groupUid", personal}, {"syncId", 0}, {"firstSyncId", 0}}, "noRight"},
      {{{"type", "dataSync"}, {"groupUid", room}, {"syncId", 0}, {"firstSyncId", 0}}, "noRight"},
      {{{"type", "actAd"},
        {"lastSyncId", 99},
        {"d_groupUid", room},
        {"d_pid", 0},
        {"d_uid", "x"},
        {"d_puid", ""},
        {"d_type", "ki"},
        {"d_cts", 1},
        {"d_mts", 1},
        {"d_key", nullptr},
        {"d_attr", attr},
        {"d_data", data}},
       "noRight"},
      {{{"type", "actMd"},
        {"lastSyncId", 99},
        {"d_groupUid", personal},
        {"d_type", "ki"},
        {"d_dataId", note},
        {"d_pid", 0},
        {"d_uid", ""},
        {"d_puid", ""},
        {"d_mts", 2},
        {"d_attr", attr},
        {"d_data", data}},
       "noRight"},
      {{{"type", "actDt"},
        {"lastSyncId", 99},
        {"d_groupUid", room},
        {"d_type", "ki"},
        {"d_dataId", roomNote},
        {"d_uid", ""}},
       "noRight"},
      {{{"type", "historyFind"}, {"groupUid", personal}, {"dataId", note}, {"rev", -1}}, "noRight"},
      // The room and its messages.
      {{{"type", "chatRoomInvite"}, {"groupUid", room}, {"userEmail", "b@x.org"}}, "noRight"},
      {{{"type", "chatRoomUpdate"}, {"groupUid", room}, {"name", "mine"}}, "noRight"},
      {{{"type", "chatSync"}, {"groupUid", room}, {"lastId", 0}}, "noRight"},
      {{{"type", "actChatAd"}, {"roomUid", room}, {"pid", 0}, {"attr", "{}"}, {"data", "{}"}}, "noRight"},
      {{{"type", "friendQuery"}, {"uid", aUid}, {"roomUid", room}}, "noRight"},
      // The joint edit of A's note.
      {{{"type", "joint"}, {"nid", "na"}, {"join", true}, {"note", root()}}, "noRight"},
      {{{"type", "jointOp"}, {"nid", "na"}, {"ops", Json::array()}}, "noRight"},
      // Sharing and publishing A's notes.
      {{{"type", "shareStatus"}, {"gsId", "u." + noteRef}}, "noRight"},
      {{{"type", "shareSet"}, {"gsId", "u." + roomRef}, {"act", "ad"}, {"email", "b@x.org"}}, "noRight"},
      {{{"type", "pubStatus"}, {"strId", noteRef}}, "noRight"},
      {{{"type", "pubSet"},
        {"strId", roomRef},
        {"enable", true},
        {"pw", ""},
        {"isDemo", false},
        {"isWebPage", false},
        {"isEdit", true}},
       "noRight"},
      {{{"type", "pubDocName"}, {"pubKey", pubKey}, {"gsId", "u." + roomRef}}, "noRight"},
      {{{"type", "pubImg"}, {"pubKey", pubKey}, {"strId", noteRef}}, "noRight"},
      // Files.
      {{{"type", "fileUpload2"},
        {"groupUid", room},
        {"referId", 0},
        {"name", "f"},
        {"size", 1},
        {"attr", "{}"},
        {"grpT", "c"},
        {"w", 0},
        {"h", 0}},
       "noRight"},
      {{{"type", "fileUpload2"},
        {"groupUid", board},
        {"referId", 0},
        {"name", "f"},
        {"size", 1},
        {"attr", "{}"},
        {"grpT", "b"},
        {"w", 0},
        {"h", 0}},
       "noRight"},
      // A's club, its board, post and comment.
      {{{"type", "clubPut"}, {"uid", club}, {"name", "mine"}, {"attr", "{}"}}, "noRight"},
      {{{"type", "clubMemberList"}, {"uid", club}}, "noRight"},
      {{{"type", "clubMemberPut"},
        {"clubUid", club},
        {"email", "b@x.org"},
        {"status", "admin"},
        {"nick", ""}},
       "noRight"},
      {{{"type", "clubBoardPut"}, {"clubUid", club}, {"uid", board}, {"name", "mine"}, {"attr", "{}"}},
       "noRight"},
      {{{"type", "boardPostList"}, {"boardUid", board}, {"target", 0}, {"cnt", 10}}, "noRight"},
      {{{"type", "postGet"}, {"boardUid", board}, {"nid", post}}, "noRight"},
      {{{"type", "boardPostPut"},
        {"boardUid", board},
        {"nid", post},
        {"pid", 0},
        {"name", "x"},
        {"attr", "{}"},
        {"data", "{}"}},
       "noRight"},
      {{{"type", "boardPostSet"}, {"st", "d"}, {"boardUid", board}, {"nid", post}}, "noRight"},
      {{{"type", "boardCmtList2"}, {"boardUid", board}, {"postNid", post}}, "noRight"},
      {{{"type", "boardCmtPut2"},
        {"boardUid", board},
        {"postNid", post},
        {"nid", comment},
        {"pid", 0},
        {"attr", "{}"},
        {"data", "{}"}},
       "noRight"},
      {{{"type", "boardCmtSet"}, {"st", "d"}, {"boardUid", board}, {"postNid", post}, {"nid", comment}},
       "noRight"},
      // B's own club and board with A's board, post and comment.
      {{{"type", "clubBoardPut"}, {"clubUid", bClub}, {"uid", board}, {"name", "mine"}, {"attr", "{}"}},
       "noData"},
      {{{"type", "postGet"}, {"boardUid", bBoard}, {"nid", post}}, "noData"},
      {{{"type", "boardPostPut"},
        {"boardUid", bBoard},
        {"nid", post},
        {"pid", 0},
        {"name", "x"},
        {"attr", "{}"},
        {"data", "{}"}},
       "noData"},
      {{{"type", "boardPostPut"},
        {"boardUid", bBoard},
        {"nid", 0},
        {"pid", post},
        {"name", "x"},
        {"attr", "{}"},
        {"data", "{}"}},
       "noData"},
      {{{"type", "boardPostSet"}, {"st", "d"}, {"boardUid", bBoard}, {"nid", post}}, "noData"},
      {{{"type", "boardCmtList2"}, {"boardUid", bBoard}, {"postNid", post}}, "noData"},
      {{{"type", "boardCmtPut2"},
        {"boardUid", bBoard},
        {"postNid", post},
        {"nid", comment},
        {"pid", 0},
        {"attr", "{}"},
        {"data", "{}"}},
       "noData"},
      {{{"type", "boardCmtSet"}, {"st", "d"}, {"boardUid", bBoard}, {"postNid", post}, {"nid", comment}},
       "noData"},
  };
  for (const Case &c : cases) EXPECT_EQ(errKey(run(c.cmd, b)), c.key) << c.cmd.dump();
  // The file of A's room, by its key: named, but not B's to read.
  EXPECT_EQ(errKey(run({{"type", "fileDownload"}, {"groupUid", 0}, {"fType", "f"}, {"key", fileKey}}, b)),
            "fileNotFound");
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace vxserver
