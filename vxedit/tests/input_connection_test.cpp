// The input connection on both paths: Qt's key and input-method events, and the native channel
// client's reports. Every edit of the platform value arrives as one replacement; a composition
// stays apart until it is committed.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QKeyEvent>

#include "vxedit/input/input_connection.h"
#include "vxedit/tests/controller_fixture.h"
#include "vxedit/tests/vx_fake.h"

namespace {

struct Replace {
  DiffResult diff;
  TextSelection sel;
  bool composing;
};

class InputConnectionTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    make(kThreeLines);
    caret(3);  // the end of "abc": the value is "\nabc\n" with the caret at 4
  }
  void TearDown() override {
    conn.reset();
    ControllerTest::TearDown();
  }
  /// A connection whose replacements are recorded (or, with `toController`, go to replaceText).
  InputConnectionController &open(bool useVx = false, bool toController = false) {
    auto record = [this](const DiffResult &d, const TextSelection &s, bool c) {
      replaces.push_back({d, s, c});
    };
    conn = std::make_unique<InputConnectionController>(
        toController ? InputConnectionController::toController(controller.get()) : record, useVx,
        controller.get());
    conn->openConnection(controller->plainTextEditingValue());
    return *conn;
  }
  void key(Qt::Key k, const QString &text = {}, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent e(QEvent::KeyPress, k, mods, text);
    conn->keyEvent(&e);
  }
  void compose(const QString &preedit, const QString &commit = {}) {
    QInputMethodEvent e(preedit, {});
    if (!commit.isEmpty()) e.setCommitString(commit);
    conn->inputMethodEvent(&e);
  }

  std::unique_ptr<InputConnectionController> conn;
  std::vector<Replace> replaces;
};

TEST_F(InputConnectionTest, ATypedKeyIsOneReplacementAtTheCaret) {
  open();
  EXPECT_TRUE(conn->hasConnection());
  key(Qt::Key_X, "x");
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].diff, (DiffResult{4, "", "x"}));
  EXPECT_EQ(replaces[0].sel, TextSelection::collapsed(5));
  EXPECT_FALSE(replaces[0].composing);
  EXPECT_EQ(conn->remoteValue()->text, "\nabcx\n");

  key(Qt::Key_Return, "\r");
  key(Qt::Key_Backspace);
  key(Qt::Key_C, "\x03", Qt::ControlModifier);  // a shortcut, not text
  ASSERT_EQ(replaces.size(), 3u);
  EXPECT_EQ(replaces[1].diff, (DiffResult{5, "", "\n"}));
  EXPECT_EQ(replaces[2].diff, (DiffResult{5, "\n", ""}));
}

// A chord the shortcuts refused must not type its letter; AltGr characters still type, whether
// the platform reports AltGr as its own modifier or as Control with Alt.
TEST_F(InputConnectionTest, RefusedChordsTypeNothingButAltGrCharactersDo) {
  struct Case {
    const char *name;
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers mods;
    bool types;
  };
  const Case cases[] = {
      {"Alt+B", Qt::Key_B, "b", Qt::AltModifier, false},
      {"Alt+Shift+B", Qt::Key_B, "B", Qt::AltModifier | Qt::ShiftModifier, false},
      {"Ctrl+B", Qt::Key_B, "b", Qt::ControlModifier, false},
      {"Meta+B", Qt::Key_B, "b", Qt::MetaModifier, false},
      {"Ctrl+Alt+Meta+E", Qt::Key_E, QString::fromUtf8("\xE2\x82\xAC"),
       Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, false},
      {"AltGr+E as Ctrl+Alt", Qt::Key_E, QString::fromUtf8("\xE2\x82\xAC"),
       Qt::ControlModifier | Qt::AltModifier, true},
      {"AltGr+Q as its own modifier", Qt::Key_Q, "@", Qt::GroupSwitchModifier, true},
      {"Shift+B", Qt::Key_B, "B", Qt::ShiftModifier, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    replaces.clear();
    open();
    key(c.key, c.text, c.mods);
    if (!c.types) {
      EXPECT_TRUE(replaces.empty());
      EXPECT_EQ(conn->remoteValue()->text, "\nabc\n");
      continue;
    }
    ASSERT_EQ(replaces.size(), 1u);
    EXPECT_EQ(replaces[0].diff, (DiffResult{4, "", c.text}));
  }
}

TEST_F(InputConnectionTest, BackspaceTakesAWholeSurrogatePair) {
  open();
  key(Qt::Key_unknown, QString::fromUtf8("\xF0\x9F\x98\x80"));
  key(Qt::Key_Backspace);
  ASSERT_EQ(replaces.size(), 2u);
  EXPECT_EQ(replaces[1].diff, (DiffResult{4, QString::fromUtf8("\xF0\x9F\x98\x80"), ""}));
}

TEST_F(InputConnectionTest, APreeditStaysOutOfTheDocumentUntilItsCommit) {
  open();
  compose("n");
  compose("ni");
  EXPECT_TRUE(replaces.empty());
  EXPECT_EQ(conn->preedit(), "ni");
  EXPECT_EQ(conn->preeditAt(), 4);
  EXPECT_TRUE(controller->composing);
  EXPECT_EQ(conn->remoteValue()->text, "\nabc\n");

  compose("", QString::fromUtf8("\xE4\xBD\xA0"));  // 你
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].diff, (DiffResult{4, "", QString::fromUtf8("\xE4\xBD\xA0")}));
  EXPECT_FALSE(replaces[0].composing);
  EXPECT_FALSE(conn->composing());
  EXPECT_FALSE(controller->composing);
}

TEST_F(InputConnectionTest, FocusLossOrEscapeEndsACompositionWithoutText) {
  open();
  compose("ni");
  key(Qt::Key_Escape);
  EXPECT_FALSE(conn->composing());
  compose("ha");
  conn->closeConnection();
  EXPECT_FALSE(conn->composing());
  EXPECT_FALSE(conn->hasConnection());
  EXPECT_TRUE(replaces.empty());
  EXPECT_FALSE(controller->composing);
}

TEST_F(InputConnectionTest, CommittedTextReachesReplaceTextOnce) {
  open(false, true);
  const int pushesBefore = view.pushes;
  compose("x");
  EXPECT_EQ(view.pushes, pushesBefore);
  EXPECT_EQ(doc->root()->children()[0]->text(), "abc");  // a composition is not in the document
  const size_t undoBefore = doc->undoList.size();
  compose("", "x");
  EXPECT_EQ(doc->root()->children()[0]->text(), "abcx");
  EXPECT_EQ(doc->undoList.size(), undoBefore + 1);
}

TEST_F(InputConnectionTest, EchoesWithin100msAreDropped) {
  open();
  const EditingValue v2{"\nabcd\n", TextSelection::collapsed(5), std::nullopt};
  const EditingValue v3{"\nab\n", TextSelection::collapsed(3), std::nullopt};
  conn->updateRemoteValue(v2);
  conn->updateRemoteValue(v3);
  EXPECT_EQ(conn->remoteValue()->text, "\nab\n");
  conn->updateEditingValue(v2);  // our own value coming back
  EXPECT_TRUE(replaces.empty());
  CoClock::advance(150);
  conn->updateEditingValue(v2);  // too late for an echo: compared with the remote value
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].diff, (DiffResult{3, "", "cd"}));
  EXPECT_EQ(conn->sentCount(), 0u);
}

TEST_F(InputConnectionTest, TheInputMethodSeesTheLineAndTheCaret) {
  open();
  EXPECT_EQ(conn->inputMethodQuery(Qt::ImEnabled, {}).toBool(), true);
  EXPECT_EQ(conn->inputMethodQuery(Qt::ImSurroundingText, {}).toString(), "abc");
  EXPECT_EQ(conn->inputMethodQuery(Qt::ImCursorPosition, {}).toInt(), 3);
  EXPECT_EQ(conn->inputMethodQuery(Qt::ImCursorRectangle, QRectF(10, 20, 1, 16)).toRect(),
            QRect(10, 20, 1, 16));
  conn->closeConnection();
  EXPECT_EQ(conn->inputMethodQuery(Qt::ImEnabled, {}).toBool(), false);
}

TEST_F(InputConnectionTest, ALockedEditorOpensNoConnection) {
  scope->setEditMode(VxeEditMode::locked());
  open();
  EXPECT_FALSE(conn->hasConnection());
}

// The native path: Vx's mirror reports values, compositions included.
class NativeInputTest : public InputConnectionTest {
 protected:
  FakeVxTransport transport;
  Vx vx{&transport};
  void SetUp() override {
    InputConnectionTest::SetUp();
    vx.init();
    vx.primaryFocus = [] { return nullptr; };
  }
};

TEST_F(NativeInputTest, TheCompositionExampleCommitsOnce) {
  open(true);
  EXPECT_TRUE(nativeInputActive);
  EXPECT_EQ(transport.calls, QStringList{"keyEnable [1]"});
  vx.setEditingState({"abcd", TextSelection::collapsed(2), std::nullopt});
  conn->updateRemoteValue({"abcd", TextSelection::collapsed(2), std::nullopt});
  transport.incoming("c", QString("x"));  // Vx reports "abxcd", composing 2..3
  EXPECT_TRUE(replaces.empty());
  EXPECT_EQ(conn->preedit(), "x");
  EXPECT_EQ(conn->preeditAt(), 2);
  transport.incoming("ch", QString("x"));
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].diff, (DiffResult{2, "", "x"}));
  EXPECT_EQ(replaces[0].sel.extent, 3);
  EXPECT_FALSE(conn->composing());
}

TEST_F(NativeInputTest, ACompositionEndedWithoutResultLeavesNothing) {
  open(true);
  vx.setEditingState({"abcd", TextSelection::collapsed(2), std::nullopt});
  conn->updateRemoteValue({"abcd", TextSelection::collapsed(2), std::nullopt});
  transport.incoming("c", QString("x"));
  transport.incoming("c", QString());
  EXPECT_TRUE(replaces.empty());
  EXPECT_FALSE(conn->composing());
}

TEST_F(NativeInputTest, OnlyTheOwnerSwitchesCaptureOff) {
  open(true);
  InputConnectionController late([](const DiffResult &, const TextSelection &, bool) {}, true,
                                 controller.get());
  late.closeConnection();  // another connection closing late
  EXPECT_TRUE(vx.hasEditingCallback());
  EXPECT_FALSE(nativeInputActive);
  conn->closeConnection();
  EXPECT_FALSE(vx.hasEditingCallback());
  EXPECT_EQ(transport.calls, (QStringList{"keyEnable [1]", "keyEnable [0]"}));
}

}  // namespace
