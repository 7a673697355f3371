#include <gtest/gtest.h>

#include <QKeyEvent>

#include "vxedit/input/key_match.h"

namespace {
using namespace VxeKeys;
HotKeySet row(const char *keys) {
  return HotKeySet("edit", VxeAction::clipCopy, keys, "", "");
}
std::string checkError(const char *keys) {
  try {
    row(keys).checkValid();
  } catch (const std::runtime_error &e) {
    return e.what();
  }
  return "valid";
}
}  // namespace

TEST(ShortcutTable, HasItsRowsAndPassesItsOwnCheck) {
  const std::vector<HotKeySet> &t = g_shortcutKey();
  ASSERT_EQ(t.size(), 72u);
  EXPECT_EQ(t[32].globalKey, "alt+ctrl+left");  // row 33
  EXPECT_EQ(t[69].action, VxeAction::attrDialog);
  EXPECT_TRUE(shortcutTableCheck().isEmpty());
  EXPECT_EQ(matchKeyGet(VxeAction::clipPaste), &t[2]);
  EXPECT_EQ(matchKeyGet(VxeAction::link), nullptr);
  EXPECT_EQ(t[17].getKey(), "");
}

TEST(ShortcutTable, IsSameIgnoresOrderAndTellsCmdFromNothing) {
  EXPECT_TRUE(row("alt+ctrl+left").isSame(row("ctrl+alt+left")));
  EXPECT_TRUE(row("meta+k").isSame(row("cmd+k")));
  EXPECT_FALSE(row("ctrl+c").isSame(row("ctrl+shift+c")));
  EXPECT_FALSE(row("ctrl+c").isSame(row("ctrl+v")));
}

TEST(ShortcutTable, CheckValidMessages) {
  EXPECT_EQ(checkError("ctrl+ctrl+c"), "no shortcut key[ctrl+ctrl+c]");
  EXPECT_EQ(checkError("alt"), "no shortcut key[alt]");
  EXPECT_EQ(checkError("ctrl+space"), "unknown the key[space] in the shortcut definition[ctrl+space]");
  EXPECT_EQ(checkError(""), "valid");
  EXPECT_EQ(checkError("shift+f12"), "valid");
}

TEST(ShortcutTable, StartUpCheckNamesBothRows) {
  const std::vector<HotKeySet> rows = {
      {"edit", VxeAction::clipCopy, "ctrl+c", "", "f,r"},
      {"edit", VxeAction::clipCut, "ctrl+ctrl+x", "", ""},
      {"edit", VxeAction::save, "c+ctrl", "", ""},
      {"text", VxeAction::fontRed, "", "", "f,r"},
  };
  EXPECT_EQ(shortcutTableCheck(rows), (QStringList{"globalKey: same definition(ctrl+c) - clipCopy and save",
                                                   "no shortcut key[ctrl+ctrl+x]"}));
  const std::vector<HotKeySet> tools = {{"edit", VxeAction::clipCopy, "", "", "f,r"},
                                        {"text", VxeAction::fontRed, "", "", "f,r"}};
  EXPECT_EQ(shortcutTableCheck(tools), QStringList{"toolKey: same definition(f,r) - clipCopy and fontRed"});
}

TEST(ShortcutTable, MatchGlobalWantsExactlyTheModifiers) {
  const HotKeySet &levelUp = g_shortcutKey()[30];  // "alt+left"
  EXPECT_TRUE(levelUp.matchGlobal({.alt = true}, arrowLeft));
  EXPECT_FALSE(levelUp.matchGlobal({.alt = true, .shift = true}, arrowLeft));
  EXPECT_FALSE(levelUp.matchGlobal({.alt = true, .ctrl = true}, arrowLeft));
  EXPECT_FALSE(levelUp.matchGlobal({.alt = true, .meta = true}, arrowLeft));
  const HotKeySet &esc = g_shortcutKey()[69];
  EXPECT_TRUE(esc.matchGlobal({}, escape));
  EXPECT_FALSE(esc.matchGlobal({.shift = true}, escape));
  // The Mac column is never matched: Command+C (meta) matches no row.
  EXPECT_TRUE(g_shortcutKey()[0].matchGlobal({.ctrl = true}, letter('c')));
  EXPECT_FALSE(g_shortcutKey()[0].matchGlobal({.meta = true}, letter('c')));
}

TEST(ShortcutTable, KeyNamesAndGlobalMap) {
  EXPECT_FALSE(logicalKey2str(shift));
  EXPECT_FALSE(logicalKey2str(shiftLeft));
  EXPECT_FALSE(logicalKey2str(space));
  EXPECT_EQ(logicalKey2str(escape), "esc");
  EXPECT_EQ(logicalKey2str(digit(0)), "0");
  EXPECT_EQ(logicalKey2str(function(12)), "f12");
  EXPECT_EQ(logicalKey2str(letter('z')), "z");
  keySetInit();
  const auto &map = g_globalMapKey();
  ASSERT_TRUE(map.contains("c"));
  EXPECT_EQ(map["c"].front()->globalKey, "ctrl+c");
  for (const auto &rows : map)
    for (const HotKeySet *r : rows) EXPECT_FALSE(r->globalKey.isEmpty());
}

TEST(KeyEvent, FromQt) {
  QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
  VxeKeyEvent k = vxeKeyEventFromQt(backtab);
  EXPECT_EQ(k.key, tab);
  EXPECT_TRUE(k.shift);
  EXPECT_TRUE(k.isDown);
  QKeyEvent pad(QEvent::KeyRelease, Qt::Key_1, Qt::KeypadModifier, "1", true);
  k = vxeKeyEventFromQt(pad);
  EXPECT_FALSE(logicalKey2str(k.key));  // the keypad has no key names
  EXPECT_FALSE(k.isDown);
  EXPECT_TRUE(k.repeat);
  QKeyEvent padHome(QEvent::KeyPress, Qt::Key_Home, Qt::KeypadModifier);
  EXPECT_EQ(vxeKeyEventFromQt(padHome).key, home);
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(logicalKey2str(vxeKeyEventFromQt(ret).key), "enter");
  QKeyEvent sh(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_TRUE(isShiftKey(vxeKeyEventFromQt(sh).key));
}
