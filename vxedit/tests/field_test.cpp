// The one-line and multi-line text controllers, and the field view around a one-line one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QVBoxLayout>

#include "cobase/clock.h"
#include "render/focus_node.h"
#include "render/render_host.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/scope.h"
#include "vxedit/editor/editor.h"
#include "vxedit/field/field.h"
#include "vxedit/field/text_controller.h"
#include "vxedit/input/key_match.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/tests/vx_fake.h"
#include "vxedit/views/editable_text.h"

TEST(LinesController, CutsTheTextIntoNumberedLines) {
  struct Case {
    QString text;
    std::vector<std::pair<qint64, QString>> lines;
    qint64 rootUid;
    QString back;
  };
  for (const Case &c : {Case{"", {{2, ""}}, 3, "\n"}, Case{"a\r\nb\n", {{2, "a"}, {3, "b"}}, 4, "a\nb\n"},
                        Case{"a\rb", {{2, "a"}, {3, "b"}}, 4, "a\nb\n"}}) {
    SCOPED_TRACE(c.text.toStdString());
    VxeLinesController lc(c.text);
    std::vector<std::pair<qint64, QString>> got;
    for (VxeLine *l : lc.doc->root()->children()) got.push_back({l->uid, l->text()});
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(lc.doc->root()->uid, c.rootUid);
    EXPECT_EQ(lc.doc->root()->attrGetStr(LineAttr::doc), "num");
    EXPECT_EQ(lc.text(), c.back);
    EXPECT_EQ(lc.operMode, VxeOperMode::group);
  }
}

TEST(TextController, SettingTheTextKeepsACaretInsideIt) {
  VxeTextController tc;
  FocusNode node;
  VxeScope scope(&tc, &node, nullptr, nullptr, VxeEditMode::editable());
  EXPECT_EQ(tc.operMode, VxeOperMode::single);
  EXPECT_TRUE(tc.tapped);
  tc.setText("abcdef");
  tc.updateSelection(TextSelection::collapsed(3));
  tc.setText("abcdxy");
  EXPECT_EQ(tc.selection(), TextSelection::collapsed(3));
  tc.setText("ab");
  EXPECT_EQ(tc.selection().extent, 2);
  EXPECT_TRUE(tc.selection().isCollapsed());
  EXPECT_EQ(tc.text(), "ab");
  EXPECT_EQ(int(tc.doc->root()->first()->ids().size()), 2);
}

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoClock::setManual(1'000'000);
    keySetInit();
  }
  void TearDown() override { CoClock::setReal(); }
  static bool key(VxeTextController &c, VxeLogicalKey k) {
    return c.handleKey(VxeKeyEvent{.key = k, .isDown = true});
  }
};

TEST_F(FieldTest, EnterSubmitsAndTabMovesOnWithoutATab) {
  VxeTextController first, second;
  FocusNode n1, n2;
  QWidget window;
  auto *column = new QVBoxLayout(&window);
  QStringList submitted;
  auto *f1 = new VxeField({.hint = "Name",
                           .controller = &first,
                           .focusNode = &n1,
                           .onSubmitted = [&](const QString &t) { submitted << t; }},
                          &window);
  auto *f2 = new VxeField({.controller = &second, .focusNode = &n2}, &window);
  column->addWidget(f1);
  column->addWidget(f2);
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(f1->hintShown());
  first.setText("joe");
  EXPECT_FALSE(f1->hintShown());
  key(first, VxeKeys::enter);
  EXPECT_EQ(submitted, QStringList{"joe"});
  ASSERT_TRUE(takeKeyboardFocus(*f1->editor()->textView()->host()));
  key(first, VxeKeys::tab);
  EXPECT_TRUE(first.ignoreInputOnce);  // the tab the platform types next is dropped
  QApplication::processEvents();
  QWidget *now = QApplication::focusWidget();
  ASSERT_TRUE(now);
  EXPECT_TRUE(f2->isAncestorOf(now));
  EXPECT_EQ(first.text(), "joe");
}

TEST_F(FieldTest, InputMethodTextTypesAndUndoes) {
  VxeTextController tc;
  tc.useVx = false;  // Qt's input method, not the native plug-in's channel
  FocusNode node;
  VxeField field({.controller = &tc, .focusNode = &node, .obscureText = true});
  field.show();
  QApplication::processEvents();
  RenderHost *host = field.editor()->textView()->host();
  ASSERT_TRUE(takeKeyboardFocus(*host));
  node.requestFocus(host);
  field.editor()->textView()->scopeDoKeyboardShow(true);
  tc.updateSelection(TextSelection::collapsed(0));
  QInputMethodEvent compose("hé", {});
  QApplication::sendEvent(host, &compose);
  EXPECT_EQ(tc.text(), "");  // a composition is not the text yet
  QInputMethodEvent commit;
  commit.setCommitString("héllo");
  QApplication::sendEvent(host, &commit);
  EXPECT_EQ(tc.text(), "héllo");
  EXPECT_TRUE(tc.obscureText);
  tc.actUndoRedo(true);
  EXPECT_EQ(tc.text(), "");
}

// On the native path keys come over the channel: Enter there submits, and the same keys arriving
// from Qt are taken by the field so the node above it (the dialog's) never sees them. Off the
// native path a key the editor leaves goes up to that node as before.
TEST_F(FieldTest, NativePathTakesQtKeysAndKeysComeOverTheChannel) {
  FakeVxTransport transport;
  Vx vx(&transport);
  vx.init();
  for (const bool native : {true, false}) {
    SCOPED_TRACE(native);
    VxeTextController tc;
    tc.useVx = native;
    FocusNode dialog;
    FocusNode node(&dialog);
    QStringList dialogKeys;
    dialog.onKey = [&](QKeyEvent *e) {
      if (e->type() == QEvent::KeyPress) dialogKeys << QKeySequence(e->key()).toString();
      return true;
    };
    vx.primaryFocus = [&node] { return &node; };
    QStringList submitted;
    VxeField field(
        {.controller = &tc, .focusNode = &node, .onSubmitted = [&](const QString &t) { submitted << t; }});
    field.show();
    QApplication::processEvents();
    RenderHost *host = field.editor()->textView()->host();
    ASSERT_TRUE(takeKeyboardFocus(*host));
    node.requestFocus(host);
    tc.setText("joe");
    for (const Qt::Key k : {Qt::Key_F2, Qt::Key_F5}) {
      QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
      QApplication::sendEvent(host, &press);
    }
    EXPECT_EQ(dialogKeys, (native ? QStringList{} : QStringList{"F2", "F5"}));
    transport.incoming("kd", QVariantMap{{"vk", 13}, {"scan", 28}, {"mods", 0}, {"codePoint", 0}});
    EXPECT_EQ(submitted, native ? QStringList{"joe"} : QStringList{});
    vx.primaryFocus = [] { return nullptr; };
  }
}
