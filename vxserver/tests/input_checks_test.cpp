// Texts that the server shows to other people: an e-mail address (to friends, room members,
// share recipients) and a file name (in a download's Content-Disposition, in every member's
// list) carry no control character and no direction control.
#include "vxserver/tests/core_fixture.h"

namespace vxserver {
namespace {

using InputChecks = CoreFixture;

TEST_F(InputChecks, SignUpRefusesAddressesWithControlsAndAnOlderOneStillSignsIn) {
  struct Case {
    const char *what;
    std::string email;
    const char *key;
  } cases[] = {
      {"a control byte",
       "a\x01"
       "b@x.org",
       "badCmd"},
      {"a tab inside", "a\tb@x.org", "badCmd"},
      {"a line break inside", "a\r\nb@x.org", "badCmd"},
      {"a space inside", "a b@x.org", "badCmd"},
      {"DEL", "ab\x7f@x.org", "badCmd"},
      {"a C1 control",
       "a\xc2\x85"
       "b@x.org",
       "badCmd"},
      {"a right-to-left override",
       "gro.x@\xe2\x80\xae"
       "ab",
       "badCmd"},
      {"a direction isolate",
       "a\xe2\x81\xa6"
       "b@x.org",
       "badCmd"},
      {"spaces around, trimmed", "  c@x.org \r\n", "no error"},
      {"letters beyond ASCII", "\xc3\xa9l\xc3\xa8ve@x.org", "no error"},
  };
  for (const Case &c : cases) {
    const Json r =
        run({{"email", c.email}, {"authen", "password1"}, {"phone", ""}, {"name", "n"}, {"type", "reg"}},
            newSession());
    EXPECT_EQ(errKey(r), c.key) << c.what;
  }
  // An account made before the check keeps signing in with its address as stored.
  store->transaction([&] {
    store->insertUser(
        {0, "old\x01@x.org", pwHash("password1", PwHashCost::minimum()), "old", "", "1", false, 1});
  });
  const Json login =
      run({{"email", "old\x01@x.org"}, {"authen", "password1"}, {"type", "login"}}, newSession());
  EXPECT_TRUE(login.contains("cookie")) << login.dump();
}

TEST_F(InputChecks, FileNamesWithControlsOrDirectionControlsAreRefused) {
  const std::string s = signIn("a@x.org");
  struct Case {
    const char *what;
    std::string name;
    const char *key;
  } cases[] = {
      {"an escape", "a\x1b[2J.txt", "badCmd"},
      {"a C1 control",
       "a\xc2\x9b"
       "1m.txt",
       "badCmd"},
      {"a right-to-left override", "invoice\xe2\x80\xaegpj.exe", "badCmd"},
      {"a right-to-left mark", "a\xe2\x80\x8f.txt", "badCmd"},
      {"an arabic letter mark", "a\xd8\x9c.txt", "badCmd"},
      {"a direction isolate", "a\xe2\x81\xa9.txt", "badCmd"},
      {"accented letters", "r\xc3\xa9sum\xc3\xa9.pdf", "no error"},
      {"a right-to-left script", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.txt", "no error"},
  };
  for (const Case &c : cases) {
    const Json r = run(uploadCmd(3, c.name), s);
    // The upload's answer has a "key" of its own: the file's.
    EXPECT_EQ(r.contains("err") ? errKey(r) : "no error", c.key) << c.what;
  }
}

}  // namespace
}  // namespace vxserver
