// Two engines: the main one in this process, a note window's in a host process of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "engine/engine.h"
#include "host/note_windows.h"
#include "host/tests/long_temp_folder.h"
#include "host/vx_win_mng.h"
#include "testing/test_paths.h"

namespace {

// The main process of the host, with the test as the main engine's application.
struct MainProcess {
  WinMngCore core{[this](const QString &t, int x, int y, int w, int h) { return notes.open(t, x, y, w, h); },
                  [](const QByteArray &) {}};
  NoteWindows notes;
  Engine engine{engineCapabilities(true)};
  BinaryMessenger app{engine.messenger(Engine::Side::app)};
  MethodChannel channel{&app, "winMngPlugin"};

  std::function<void(const MethodCall &, std::unique_ptr<MethodResult>)> onCall;
  std::vector<MethodCall> calls;

  explicit MainProcess(const QString &hostProgram = vxTestPath("VX_HOST_PROGRAM"))
      : notes(core, hostProgram, vxTestPath("VX_NOTE_TEST_APP")) {
    EXPECT_TRUE(notes.listen());
    VxWinMng::registerWith(engine.registrar("VxWinMng"), core);
    channel.setMethodCallHandler([this](const MethodCall &c, std::unique_ptr<MethodResult> r) {
      calls.push_back(c);
      if (onCall)
        onCall(c, std::move(r));
      else
        r->success();
    });
  }
  MethodReply call(const QString &method, const QVariant &args = QVariantList()) {
    std::optional<MethodReply> reply;
    channel.invokeMethod(method, args, [&](const MethodReply &r) { reply = r; });
    while (!reply) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return *reply;
  }
  const MethodCall *received(const QString &method) const {
    for (const MethodCall &c : calls)
      if (c.method == method) return &c;
    return nullptr;
  }
};

constexpr int kWaitMs = 20000;

// A note window's process reads its arguments after Qt took its own out of them: on X11 that
// is "-geometry", "-title", "-display" and "-name" with one dash or two, on every platform the
// "-platform" and "-qwindow" options. None of the note window's options may be one of them.
TEST(NoteWindow, ItsArgumentsSurviveTheOptionsQtTakes) {
  const NoteWindowArgs args{"Shopping", QRect(1, 2, 3, 4), "server", "token", "app.so"};
  const QStringList taken{"-geometry",
                          "-title",
                          "-display",
                          "-name",
                          "-platform",
                          "-platformtheme",
                          "-platformpluginpath",
                          "-qwindowgeometry",
                          "-qwindowtitle",
                          "-qwindowicon",
                          "-icon",
                          "-plugin",
                          "-reverse",
                          "-session",
                          "-style",
                          "-stylesheet"};
  QStringList kept;
  const QStringList all = args.toArguments();
  for (int i = 0; i < all.size(); ++i) {
    const QString name = all[i].startsWith("--") ? all[i].mid(1) : all[i];
    if (taken.contains(name)) {
      ++i;  // Qt takes the option's value with it
      continue;
    }
    kept << all[i];
  }
  const std::optional<NoteWindowArgs> back = NoteWindowArgs::parse(kept);
  ASSERT_TRUE(back) << kept.join(' ').toStdString();
  EXPECT_EQ(back->geometry, QRect(1, 2, 3, 4));
  EXPECT_EQ(back->token, "token");
}

TEST(NoteWindow, SaveResultsReachTheNoteWindow) {
  struct Case {
    MethodReply mainAnswer;
    QString result;
  };
  const std::vector<Case> cases{
      {MethodReply::success(QString("stored")), "result:ok"},
      {MethodReply::error("E1", "no such note"), "result:[E1, no such note]"},
  };
  for (const Case &c : cases) {
    MainProcess m;
    m.onCall = [&](const MethodCall &, std::unique_ptr<MethodResult> r) { r->reply(c.mainAnswer); };
    EXPECT_EQ(m.call("winInit").value, "main");
    EXPECT_EQ(m.call("popupNew", QVariantList{"popup-1", "hello", 10, 10, 300, 200}).kind,
              MethodReply::Kind::success);
    QTRY_VERIFY_WITH_TIMEOUT(m.received("mainUpdateExtra"), kWaitMs);
    EXPECT_EQ(m.call("winReady").value, true);
    const MethodCall *save = m.received("mainKnowUpdate");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->arguments, (QVariantList{"popup-1", "hello!"}));
    EXPECT_EQ(m.received("mainUpdateExtra")->arguments, (QVariantList{"popup-1", c.result}));
    EXPECT_EQ(m.core.managers().size(), 2u);
  }
}

// The main process's server and the child's link where TMPDIR is too long for a socket there.
TEST(NoteWindow, LinksUpUnderATemporaryFolderTooLongForASocket) {
  const LongTmpdir tmp;
  MainProcess m;
  m.call("winInit");
  EXPECT_EQ(m.call("popupNew", QVariantList{"popup-3", "hello", 10, 10, 300, 200}).kind,
            MethodReply::Kind::success);
  QTRY_VERIFY_WITH_TIMEOUT(m.received("mainKnowUpdate"), kWaitMs);  // the child's save came over
  EXPECT_EQ(m.received("mainKnowUpdate")->arguments, (QVariantList{"popup-3", "hello!"}));
}

TEST(NoteWindow, ResultIsDroppedWhenTheSenderIsGone) {
  MainProcess m;
  std::unique_ptr<MethodResult> held;
  m.onCall = [&](const MethodCall &c, std::unique_ptr<MethodResult> r) {
    if (c.method == "mainKnowUpdate")
      held = std::move(r);
    else
      r->success();
  };
  m.call("winInit");
  m.call("popupNew", QVariantList{"popup-2", "close-after-save", 10, 10, 300, 200});
  QTRY_VERIFY_WITH_TIMEOUT(held != nullptr, kWaitMs);
  // The note window closed itself: the main window hears of it, and its manager leaves.
  QTRY_VERIFY_WITH_TIMEOUT(m.received("popupClose"), kWaitMs);
  EXPECT_EQ(m.received("popupClose")->arguments, "popup-2");
  QTRY_COMPARE_WITH_TIMEOUT(m.core.managers().size(), size_t(1), kWaitMs);
  held->success();
  held.reset();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(m.received("mainUpdateExtra"));
  EXPECT_EQ(m.notes.count(), 0);
}

TEST(NoteWindow, ChildThatCannotStartLeavesNothingPending) {
  MainProcess m("/nonexistent/vxhost");
  m.call("winInit");
  EXPECT_EQ(m.call("popupNew", QVariantList{"popup-3", "", 0, 0, 10, 10}).kind, MethodReply::Kind::success);
  QTRY_COMPARE_WITH_TIMEOUT(m.notes.count(), 0, kWaitMs);
  EXPECT_EQ(m.call("winReady").value, true);
  EXPECT_EQ(m.core.managers().size(), 1u);
}

}  // namespace
