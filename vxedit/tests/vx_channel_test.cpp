// The native channel client against a transport that records what it sends.
#include <gtest/gtest.h>

#include "render/render_host.h"
#include "testing/run_task.h"
#include "vxedit/tests/vx_fake.h"

namespace {

QVariantMap key(int vk, int mods = 0, int codePoint = 0) {
  return {{"vk", vk}, {"scan", 30}, {"mods", mods}, {"codePoint", codePoint}};
}

constexpr int kLeft = 37, kRight = 39, kHome = 36, kEnd = 35, kBack = 8, kDelete = 46, kPageUp = 33;

struct VxTest : ::testing::Test {
  FakeVxTransport transport;
  Vx vx{&transport};
  std::vector<EditingValue> reports;
  int owner = 0;

  void SetUp() override {
    vx.init();
    vx.primaryFocus = [] { return nullptr; };
    vx.addEditingNoti([this](const EditingValue &v) { reports.push_back(v); }, &owner);
    transport.calls.clear();
  }
  void mirror(const QString &text, int base, int extent) {
    vx.setEditingState(EditingValue{text, TextSelection{base, extent}, std::nullopt});
  }
  void call(const QString &method, const QVariant &arg) { transport.incoming(method, arg); }
};

TEST_F(VxTest, OutgoingCallsCarryTheirArgumentLists) {
  transport.answer = QString("C:/Users/u/AppData/Local");
  runTask(vx.winInit("popup-3"));
  runTask(vx.winActiveInit());
  runTask(vx.keyEnable(false));
  runTask(vx.winForeground());
  runTask(vx.setMoveBar(32, 272, 40));
  EXPECT_EQ(runTask(vx.getPath()), "C:/Users/u/AppData/Local");
  runTask(vx.appExit());
  EXPECT_EQ(transport.calls,
            (QStringList{"winInit [popup-3]", "winActiveInit none", "keyEnable [0]", "winForeground none",
                         "setMoveBar [32,272,40]", "getPath [appDataLocal]", "appExit none"}));
}

TEST_F(VxTest, AFailedCallFailsItsFuture) {
  transport.fail = "Bad arguments";
  EXPECT_EQ(errorOf(vx.setMoveBar(32, 272, 40)), "Bad arguments");
}

TEST_F(VxTest, EditingCallbackSwitchesCaptureAndOnlyItsOwnerClearsIt) {
  int other = 0;
  vx.addEditingNoti(nullptr, &other);  // a connection that closes late
  EXPECT_TRUE(vx.hasEditingCallback());
  EXPECT_TRUE(transport.calls.isEmpty());
  vx.addEditingNoti(nullptr, &owner);
  EXPECT_FALSE(vx.hasEditingCallback());
  vx.addEditingNoti([](const EditingValue &) {}, &other);
  EXPECT_EQ(transport.calls, (QStringList{"keyEnable [0]", "keyEnable [1]"}));
}

// Key-downs edit the mirror; each row: text, base, extent, key, mods -> text, base, extent,
// affinity upstream, reported.
struct MirrorCase {
  const char *name;
  QString text;
  int base, extent, vk, mods;
  QString outText;
  int outBase, outExtent;
  bool upstream, reported;
};

TEST_F(VxTest, KeyDownsEditTheMirror) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one surrogate pair
  const MirrorCase cases[] = {
      {"left", "abcd", 2, 2, kLeft, 0, "abcd", 1, 1, false, true},
      {"shift left keeps the base", "abcd", 2, 2, kLeft, 0x1 | 0x2, "abcd", 2, 1, false, true},
      {"left at 0", "abcd", 0, 0, kLeft, 0, "abcd", 0, 0, false, false},
      {"right", "abcd", 2, 2, kRight, 0, "abcd", 3, 3, true, true},
      {"right at the end", "ab", 2, 2, kRight, 0, "ab", 2, 2, false, false},
      {"home", "abcd", 3, 3, kHome, 0, "abcd", 0, 0, false, true},
      {"shift end", "abcd", 1, 1, kEnd, 0x1, "abcd", 1, 4, true, true},
      {"backspace", "abcd", 2, 2, kBack, 0, "acd", 1, 1, false, true},
      {"backspace after a pair", "a" + emoji, 3, 3, kBack, 0, "a", 1, 1, false, true},
      {"backspace at 0", "abcd", 0, 0, kBack, 0, "abcd", 0, 0, false, false},
      {"delete before a pair", "a" + emoji + "b", 1, 1, kDelete, 0, "ab", 1, 1, false, true},
      {"delete at the end", "ab", 2, 2, kDelete, 0, "ab", 2, 2, false, false},
      {"page up", "abcd", 2, 2, kPageUp, 0, "abcd", 2, 2, false, false},
  };
  for (const MirrorCase &c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    // The affinity stays from the previous key: start each case downstream.
    mirror("xx", 2, 2);
    call("kd", key(kLeft));
    reports.clear();
    mirror(c.text, c.base, c.extent);
    call("kd", key(c.vk, c.mods));
    EXPECT_EQ(vx.text(), c.outText);
    EXPECT_EQ(vx.base(), c.outBase);
    EXPECT_EQ(vx.extent(), c.outExtent);
    EXPECT_EQ(vx.upstream(), c.upstream);
    ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(reports[0].text, c.outText);
      EXPECT_EQ(reports[0].selection,
                (TextSelection{c.outBase, c.outExtent,
                               c.upstream ? TextAffinity::upstream : TextAffinity::downstream}));
      EXPECT_FALSE(reports[0].composing);
    }
  }
}

TEST_F(VxTest, KeyUpNeverTouchesTheMirror) {
  mirror("abcd", 2, 2);
  call("ku", key(kBack));
  EXPECT_EQ(vx.text(), "abcd");
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(vx.lastKey().vk, kBack);
  EXPECT_FALSE(vx.lastKey().down);
}

TEST_F(VxTest, CompositionShowsInsideTheValueUntilItEnds) {
  mirror("abcd", 2, 2);
  call("c", QString("x"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].text, "abxcd");
  EXPECT_EQ(reports[0].selection.extent, 3);
  EXPECT_EQ(reports[0].selection.base, 3);
  EXPECT_EQ(reports[0].composing, (TextRange{2, 3}));
  EXPECT_EQ(vx.text(), "abcd");  // the mirror itself holds no composition

  call("c", QString());
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].text, "abcd");
  EXPECT_EQ(reports[1].selection, (TextSelection{2, 2, TextAffinity::downstream}));
  EXPECT_FALSE(reports[1].composing);
}

TEST_F(VxTest, CommittedCharactersGoInAtTheExtent) {
  mirror("abcd", 2, 2);
  call("c", QString("x"));
  call("ch", QString("x"));
  EXPECT_EQ(vx.text(), "abxcd");
  EXPECT_EQ(vx.composing(), "");
  EXPECT_EQ(reports.back().text, "abxcd");
  EXPECT_EQ(reports.back().selection.extent, 3);
  call("ch", QString("\n"));
  EXPECT_EQ(vx.text(), "abx\ncd");
  EXPECT_EQ(vx.extent(), 4);
}

TEST_F(VxTest, MalformedCallsFailAndChangeNothing) {
  mirror("abcd", 2, 2);
  QVariantMap noScan = key(kBack);
  noScan.remove("scan");
  QVariantMap textVk = key(kBack);
  textVk["vk"] = QString("8");
  EXPECT_THROW(call("kd", noScan), std::invalid_argument);
  EXPECT_THROW(call("kd", textVk), std::invalid_argument);
  EXPECT_THROW(call("kd", QString("8")), std::invalid_argument);
  EXPECT_THROW(call("ch", 5), std::invalid_argument);
  EXPECT_EQ(vx.text(), "abcd");
  EXPECT_TRUE(reports.empty());
  call("somethingNew", QString());  // ignored
}

TEST_F(VxTest, KeysReachTheListenersOnTheFocusPath) {
  FocusNode editor, line(&editor), elsewhere;
  QStringList heard;
  auto a =
      vx.keyNotiAdd(&editor, [&](const VxRawKeyEvent &e) { heard << "editor " + QString::number(e.vk); });
  auto b = vx.keyNotiAdd(&elsewhere, [&](const VxRawKeyEvent &) { heard << "elsewhere"; });
  auto c = vx.keyNotiAdd(&line, [&](const VxRawKeyEvent &e) {
    heard << QString("line %1 %2 %3 %4").arg(e.vk).arg(e.scan).arg(e.mods).arg(e.codePoint);
  });
  vx.primaryFocus = [&] { return &line; };
  call("kd", key(65, 0x1, 'A'));
  EXPECT_EQ(heard, (QStringList{"editor 65", "line 65 30 1 65"}));
  vx.keyNotiRemove(a);
  heard.clear();
  call("ku", key(65));
  EXPECT_EQ(heard, QStringList{"line 65 30 0 0"});
}

TEST_F(VxTest, WindowEventsCarryOnlyTheirName) {
  QStringList events;
  call("activeWin", QString());  // no callback: dropped
  vx.winEventCb = [&](const WinEvent &e) { events << e.name; };
  for (const char *m : {"activeWin", "deactiveWin", "mainSizeMove", "mainClose"}) call(m, QString());
  EXPECT_EQ(events, (QStringList{"activeWin", "deactiveWin", "mainSizeMove", "mainClose"}));
}

TEST(VxKeys, RawKeysBecomeEditorKeys) {
  const VxeKeyEvent k = vxeKeyEventFromVx({true, 'C', 46, VxMods::control | VxMods::controlLeft, 0});
  EXPECT_EQ(k.key, VxeKeys::letter('c'));
  EXPECT_TRUE(k.ctrl);
  EXPECT_FALSE(k.shift);
  EXPECT_EQ(k.windowsVk, 'C');
  EXPECT_EQ(vxeKeyEventFromVx({false, 8, 14, 0, 0}).key, VxeKeys::backspace);
  EXPECT_FALSE(vxeKeyEventFromVx({false, 8, 14, 0, 0}).isDown);
  EXPECT_EQ(vxeKeyEventFromVx({true, 161, 54, VxMods::shift | VxMods::shiftRight, 0}).key,
            VxeKeys::shiftRight);
}

}  // namespace
