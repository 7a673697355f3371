// The names of rooms, clubs, boards and posts: listed to every member and sent in every notice
// of their room or club, so each has a size limit.
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

using Names = CoreFixture;

TEST_F(Names, EveryNameHasASizeLimit) {
  const std::string a = signIn("a@x.org");
  const int64_t room = run({{"name", "room"}, {"type", "chatRoomMake"}}, a)["groupUid"];
  const int64_t club = run({{"uid", 0}, {"name", "club"}, {"attr", "{}"}, {"type", "clubPut"}}, a)["uid"];
  const int64_t board = run(
      {{"clubUid", club}, {"uid", 0}, {"name", "board"}, {"attr", "{}"}, {"type", "clubBoardPut"}}, a)["uid"];
  const std::function<Json(const std::string &)> commands[] = {
      [&](const std::string &name) {
        return Json{{"name", name}, {"type", "chatRoomMake"}};
      },
      [&](const std::string &name) {
        return Json{{"groupUid", room}, {"name", name}, {"type", "chatRoomUpdate"}};
      },
      [&](const std::string &name) {
        return Json{{"uid", 0}, {"name", name}, {"attr", "{}"}, {"type", "clubPut"}};
      },
      [&](const std::string &name) {
        return Json{{"uid", club}, {"name", name}, {"attr", "{}"}, {"type", "clubPut"}};
      },
      [&](const std::string &name) {
        return Json{
            {"clubUid", club}, {"uid", board}, {"name", name}, {"attr", "{}"}, {"type", "clubBoardPut"}};
      },
      [&](const std::string &name) {
        return Json{{"boardUid", board},     {"nid", 0},     {"pid", 0},
                    {"name", name},          {"attr", "{}"}, {"data", "{}"},
                    {"type", "boardPostPut"}};
      },
  };
  for (const auto &command : commands) {
    EXPECT_EQ(errKey(run(command(std::string(1025, 'n')), a)), "badCmd") << command("").dump();
    EXPECT_EQ(errKey(run(command(std::string(1024, 'n')), a)), "no error") << command("").dump();
  }
}

}  // namespace
}  // namespace vxserver
