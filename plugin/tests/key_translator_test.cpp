#include <gtest/gtest.h>

#include <QVariantMap>

#include "plugin/key_translator.h"

namespace {

// X11 key codes of the modifiers.
constexpr quint32 kXLShift = 50, kXRShift = 62, kXLCtrl = 37, kXRCtrl = 105, kXLAlt = 64, kXRAlt = 108;

VxEvent kd(int vk, int scan, int mods, bool down = true) {
  return {down ? "kd" : "ku", QVariantMap{{"mods", mods}, {"vk", vk}, {"scan", scan}, {"codePoint", 0}}};
}
VxEvent ch(const QString &t) {
  return {"ch", t};
}
VxEvent comp(const QString &t) {
  return {"c", t};
}

KeyInput press(int key, quint32 native = 0, QString text = {}, Qt::KeyboardModifiers mods = {}) {
  return {true, key, native, mods, std::move(text)};
}
KeyInput release(int key, quint32 native = 0, Qt::KeyboardModifiers mods = {}) {
  return {false, key, native, mods, {}};
}

TEST(KeyTranslator, KeysAndModifiers) {
  struct Step {
    KeyInput in;
    std::vector<VxEvent> out;
  };
  struct Case {
    const char *name;
    std::vector<Step> steps;
  };
  const auto Ctrl = Qt::ControlModifier, Alt = Qt::AltModifier, Shift = Qt::ShiftModifier;
  const std::vector<Case> cases{
      {"right Ctrl reads as the left key with the right bit",
       {{press(Qt::Key_Control, kXRCtrl), {kd(0xA2, 0x1D, 0x8 | 0x20)}},
        {release(Qt::Key_Control, kXRCtrl), {kd(0xA2, 0x1D, 0, false)}}}},
      {"right Alt", {{press(Qt::Key_Alt, kXRAlt), {kd(0xA4, 0x38, 0x40 | 0x100)}}}},
      {"AltGr is the right Alt", {{press(Qt::Key_AltGr), {kd(0xA4, 0x38, 0x40 | 0x100)}}}},
      {"right Shift has its own key", {{press(Qt::Key_Shift, kXRShift), {kd(0xA1, 0x36, 0x1 | 0x4)}}}},
      {"left Ctrl without a key code", {{press(Qt::Key_Control), {kd(0xA2, 0x1D, 0x8 | 0x10)}}}},
      {"Alt+F4 with the left Alt",
       {{press(Qt::Key_Alt, kXLAlt), {kd(0xA4, 0x38, 0xC0)}},
        {press(Qt::Key_F4, 0, {}, Alt), {kd(0x73, 0x3E, 0xC0)}}}},
      {"Enter types a line feed", {{press(Qt::Key_Return, 0, "\r"), {kd(13, 0x1C, 0), ch("\n")}}}},
      {"Tab types a tab", {{press(Qt::Key_Tab, 0, "\t"), {kd(9, 0x0F, 0), ch("\t")}}}},
      {"Backspace types nothing", {{press(Qt::Key_Backspace, 0, "\b"), {kd(8, 0x0E, 0)}}}},
      {"Escape types nothing", {{press(Qt::Key_Escape, 0, "\x1b"), {kd(0x1B, 0x01, 0)}}}},
      {"0x7F is dropped", {{press(Qt::Key_Delete, 0, "\x7f"), {kd(0x2E, 0x53, 0)}}}},
      {"Ctrl+A types nothing",
       {{press(Qt::Key_Control, kXLCtrl), {kd(0xA2, 0x1D, 0x18)}},
        {press(Qt::Key_A, 0, "\x01", Ctrl), {kd('A', 0x1E, 0x18)}}}},
      {"Ctrl+I and Ctrl+M type no tab and no line feed",
       {{press(Qt::Key_Control, kXLCtrl), {kd(0xA2, 0x1D, 0x18)}},
        {press(Qt::Key_I, 0, "\t", Ctrl), {kd('I', 0x17, 0x18)}},
        {press(Qt::Key_M, 0, "\r", Ctrl), {kd('M', 0x32, 0x18)}}}},
      {"Ctrl with a digit or Tab types nothing",
       {{press(Qt::Key_Control, kXLCtrl), {kd(0xA2, 0x1D, 0x18)}},
        {press(Qt::Key_1, 0, "1", Ctrl), {kd('1', 0x02, 0x18)}},
        {press(Qt::Key_Tab, 0, "\t", Ctrl), {kd(9, 0x0F, 0x18)}}}},
      {"Ctrl with Alt types its character (AltGr)",
       {{press(Qt::Key_Control, kXLCtrl), {kd(0xA2, 0x1D, 0x18)}},
        {press(Qt::Key_Alt, kXLAlt), {kd(0xA4, 0x38, 0x18 | 0xC0)}},
        {press(Qt::Key_E, 0, QString::fromUtf8("€"), Ctrl | Alt),
         {kd('E', 0x12, 0x18 | 0xC0), ch(QString::fromUtf8("€"))}}}},
      {"Alt+x types nothing, Alt+Enter a line feed",
       {{press(Qt::Key_Alt, kXLAlt), {kd(0xA4, 0x38, 0xC0)}},
        {press(Qt::Key_X, 0, "x", Alt), {kd('X', 0x2D, 0xC0)}},
        {press(Qt::Key_Return, 0, "\r", Alt), {kd(13, 0x1C, 0xC0), ch("\n")}}}},
      {"a shifted letter",
       {{press(Qt::Key_Shift, kXLShift), {kd(0xA0, 0x2A, 0x3)}},
        {press(Qt::Key_A, 0, "A", Shift), {kd('A', 0x1E, 0x3), ch("A")}}}},
      {"a missed release is dropped by the next key's modifiers",
       {{press(Qt::Key_Control, kXLCtrl), {kd(0xA2, 0x1D, 0x18)}},
        {press(Qt::Key_B, 0, "b"), {kd('B', 0x30, 0), ch("b")}}}},
      {"a character outside the basic plane in one event",
       {{press(0, 0, QString::fromUtf8("😀")), {ch(QString::fromUtf8("😀"))}}}},
      {"a character outside the basic plane in two events",
       {{press(0, 0, QString(QChar(0xD83D))), {}},
        {press(0, 0, QString(QChar(0xDE00))), {ch(QString::fromUtf8("😀"))}}}},
      {"a lone low surrogate is dropped and blocks nothing",
       {{press(0, 0, QString(QChar(0xDE00))), {}}, {press(Qt::Key_A, 0, "a"), {kd('A', 0x1E, 0), ch("a")}}}},
  };
  for (const Case &c : cases) {
    KeyTranslator t;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const auto got = t.key(c.steps[i].in);
      ASSERT_EQ(got.size(), c.steps[i].out.size()) << c.name << " step " << i;
      for (size_t j = 0; j < got.size(); ++j)
        EXPECT_EQ(got[j], c.steps[i].out[j])
            << c.name << " step " << i << ": " << got[j].method.toStdString();
    }
  }
}

TEST(KeyTranslator, InputMethod) {
  struct Step {
    QString commit, preedit;
    std::vector<VxEvent> out;
  };
  struct Case {
    const char *name;
    std::vector<Step> steps;
  };
  const QString ga = QString::fromUtf8("가"), gan = QString::fromUtf8("간"), na = QString::fromUtf8("나");
  const std::vector<Case> cases{
      {"composition then its result", {{{}, ga, {comp(ga)}}, {{}, gan, {comp(gan)}}, {gan, {}, {ch(gan)}}}},
      {"a composition emptied sends the empty text", {{{}, ga, {comp(ga)}}, {{}, {}, {comp("")}}}},
      {"an empty event with no composition sends nothing", {{{}, {}, {}}}},
      {"a two-unit result is two characters", {{ga + na, {}, {ch(ga), ch(na)}}}},
      {"a surrogate pair result is one character",
       {{QString::fromUtf8("😀"), {}, {ch(QString::fromUtf8("😀"))}}}},
      {"a three-unit result is one event", {{"abc", {}, {ch("abc")}}}},
      {"a result with the next composition", {{ga, na, {ch(ga), comp(na)}}}},
  };
  for (const Case &c : cases) {
    KeyTranslator t;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const auto got = t.inputMethod(c.steps[i].commit, c.steps[i].preedit);
      ASSERT_EQ(got.size(), c.steps[i].out.size()) << c.name << " step " << i;
      for (size_t j = 0; j < got.size(); ++j) EXPECT_EQ(got[j], c.steps[i].out[j]) << c.name << " step " << i;
    }
  }
}

}  // namespace
