#include <gtest/gtest.h>

#include <QStringList>

#include "host/win_mng_core.h"

namespace {

struct FakeWin : WinOps {
  explicit FakeWin(QStringList &log, QString name) : log(log), name(std::move(name)) {}
  void enableStrip(quint32 c) override { log << name + " strip " + QString::number(c, 16); }
  void setStripColour(quint32 c) override { log << name + " colour " + QString::number(c, 16); }
  void forcedRefresh(int step, Placement p) override {
    log << name + QStringLiteral(" refresh %1 %2").arg(step).arg(int(p));
  }
  void setAlpha(int a) override { log << name + " alpha " + QString::number(a); }
  void postClose() override { log << name + " close"; }
  void bringToFront() override { log << name + " front"; }
  QPoint mousePos() override { return {7, 8}; }
  QStringList &log;
  QString name;
};

struct FakeEngine : EngineLink {
  struct Sent {
    QString method;
    QVariant args;
    std::function<void(const MethodReply &)> onReply;
  };
  void invoke(const QString &m, const QVariant &a, std::function<void(const MethodReply &)> r) override {
    sent.push_back({m, a, std::move(r)});
  }
  std::vector<Sent> sent;
};

// The core with a main engine, whose popupNew opens fake note windows with engines of their own.
struct Fixture {
  QStringList log;
  QList<QByteArray> traces;
  std::vector<std::unique_ptr<FakeEngine>> engines;
  std::vector<std::shared_ptr<FakeWin>> windows;
  std::vector<int> ids;
  bool failOpen = false;
  WinMngCore core{[this](const QString &title, int x, int y, int w, int h) -> std::shared_ptr<WinOps> {
                    log << QStringLiteral("open %1 %2,%3 %4x%5").arg(title).arg(x).arg(y).arg(w).arg(h);
                    if (failOpen) return nullptr;
                    addEngine(title);
                    return windows.back();
                  },
                  [this](const QByteArray &l) { traces << l; }};

  Fixture() {
    addEngine("mainwin");
    core.setLastCreated(windows.back());
  }
  void addEngine(const QString &winName) {
    engines.push_back(std::make_unique<FakeEngine>());
    windows.push_back(std::make_shared<FakeWin>(log, winName));
    ids.push_back(core.addManager(engines.back().get()));
  }
  MethodReply call(int engine, const QString &method, const QVariant &args = {}) {
    MethodReply out;
    core.methodCall(ids[engine], {method, args},
                    std::make_unique<MethodResult>([&](const MethodReply &r) { out = r; }));
    return out;
  }
  // Opens note window `name` and lets its engine claim it; returns its engine's index.
  int openNote(const QString &name, const QString &note = "{}") {
    call(0, "popupNew", QVariantList{name, note, 1, 2, 3, 4});
    const int e = int(engines.size()) - 1;
    call(e, "winInit");
    return e;
  }
};

TEST(WinMngCore, HandshakeOfMainAndNoteWindow) {
  Fixture f;
  MethodReply r = f.call(0, "winInit");
  EXPECT_EQ(r.value, "main");
  EXPECT_EQ(f.call(0, "winReady").value, true);

  EXPECT_EQ(f.call(0, "popupNew", QVariantList{"popup-17", "note text", 300, 310, 700, 500}).kind,
            MethodReply::Kind::success);
  EXPECT_EQ(f.log.last(), "open popup-17 300,310 700x500");
  EXPECT_EQ(f.call(0, "winReady").value, false);
  EXPECT_EQ(f.call(1, "winInit").value, "popup-17");
  EXPECT_EQ(f.call(0, "winReady").value, true);
  EXPECT_EQ(f.call(1, "mainKnowQuery").value, "note text");
  EXPECT_EQ(f.call(0, "mainKnowQuery").value, "");
  EXPECT_EQ(f.traces.first(), "methodCall - winInit\n");
}

TEST(WinMngCore, FailedCreationLeavesNothingPending) {
  Fixture f;
  f.call(0, "winInit");
  f.failOpen = true;
  EXPECT_EQ(f.call(0, "popupNew", QVariantList{"popup-1", "", 0, 0, 10, 10}).kind,
            MethodReply::Kind::success);
  EXPECT_EQ(f.call(0, "winReady").value, true);
  EXPECT_EQ(f.core.pendingName(), "popup-1");
}

TEST(WinMngCore, ArgumentChecks) {
  struct Case {
    const char *method;
    QVariant args;
    const char *message;
  };
  const std::vector<Case> cases{
      {"popupNew", QVariantList{"a", "b", 1, 2, 3}, "Expected 6-element list"},
      {"popupNew", QVariantList{"a", "b", 1, 2, 3, qlonglong(4)}, "Expected 6-element list"},
      {"popupUpdate", QVariantList{"a"}, "Expected 2-element list"},
      {"popupConfig", QVariant(), "Expected 1-element list"},
      {"winPinTop", QVariantList{1}, "Expected 1-element list"},
      {"winSetTrans", QString("x"), "Expected 1-element list"},
      {"popupClose", QVariantList{}, "Expected 1-element list"},
      {"mainKnowUpdate", QVariantList{"a", "b"}, "Expected 1-element list"},
  };
  for (const Case &c : cases) {
    Fixture f;
    const MethodReply r = f.call(0, c.method, c.args);
    EXPECT_EQ(r.kind, MethodReply::Kind::error) << c.method;
    EXPECT_EQ(r.code, "Bad arguments") << c.method;
    EXPECT_EQ(r.message, c.message) << c.method;
    EXPECT_EQ(f.engines.size(), 1u) << "no window for a refused call";
    EXPECT_TRUE(f.engines[0]->sent.empty());
  }
  Fixture f;
  EXPECT_EQ(f.call(0, "noSuchMethod").kind, MethodReply::Kind::notImplemented);
}

TEST(WinMngCore, WindowOperations) {
  Fixture f;
  f.call(0, "winInit");
  f.log.clear();
  f.call(0, "winInitPost", QVariantList{0x112233});
  f.call(0, "winSetTopColor", QVariantList{0x445566});
  f.call(0, "winPinTop", QVariantList{true});
  f.call(0, "winPinTop", QVariantList{true});
  f.call(0, "winRefresh");
  f.call(0, "winSetTrans", QVariantList{511});
  f.call(0, "winSetTrans", QVariantList{128});
  EXPECT_EQ(f.log, (QStringList{"mainwin strip 112233", "mainwin colour 445566", "mainwin refresh 1 0",
                                "mainwin refresh -1 2", "mainwin refresh 1 2", "mainwin refresh -1 1",
                                "mainwin alpha 255", "mainwin alpha 128"}));
  EXPECT_EQ(f.call(0, "getMousePos").value, (QVariantList{7, 8}));
}

TEST(WinMngCore, WindowMethodsBeforeWinInitFindNoWindow) {
  Fixture f;
  f.log.clear();
  EXPECT_EQ(f.call(0, "winRefresh").kind, MethodReply::Kind::success);
  EXPECT_EQ(f.call(0, "getMousePos").value, (QVariantList{-1, -1}));
  EXPECT_TRUE(f.log.isEmpty());
}

TEST(WinMngCore, SearchesByNameSeeOnlyNoteWindows) {
  Fixture f;
  f.call(0, "winInit");
  f.openNote("twin");
  f.openNote("twin");
  f.log.clear();
  f.call(0, "popupBring", QVariantList{"twin"});
  f.call(0, "popupClose", QVariantList{"twin"});
  f.call(0, "popupBring", QVariantList{"main"});
  f.call(0, "popupClose", QVariantList{"main"});
  EXPECT_EQ(f.log, (QStringList{"twin front", "twin front", "twin close"}));

  f.call(0, "popupUpdate", QVariantList{"main", "x"});
  EXPECT_TRUE(f.engines[0]->sent.empty());
  f.call(0, "popupUpdate", QVariantList{"twin", "new note"});
  ASSERT_EQ(f.engines[1]->sent.size(), 1u);
  EXPECT_EQ(f.engines[1]->sent[0].method, "docUpdate");
  EXPECT_EQ(f.engines[1]->sent[0].args, "new note");
  EXPECT_TRUE(f.engines[2]->sent.empty());
  EXPECT_EQ(f.call(1, "mainKnowQuery").value, "new note");

  // After a note window's engine left, its name finds nothing.
  f.core.removeManager(f.ids[1]);
  f.core.removeManager(f.ids[2]);
  f.log.clear();
  f.call(0, "popupBring", QVariantList{"twin"});
  EXPECT_TRUE(f.log.isEmpty());
}

TEST(WinMngCore, EventGoesToEveryNoteWindowNeverTheMain) {
  Fixture f;
  f.call(0, "winInit");
  const int a = f.openNote("a"), b = f.openNote("b");
  f.call(a, "event", QVariantList{"hello"});
  EXPECT_TRUE(f.engines[0]->sent.empty());
  ASSERT_EQ(f.engines[a]->sent.size(), 1u);
  ASSERT_EQ(f.engines[b]->sent.size(), 1u);
  EXPECT_EQ(f.engines[b]->sent[0].args, "hello");
}

TEST(WinMngCore, RelaysToTheMainWindow) {
  Fixture f;
  f.call(0, "winInit");
  const int n = f.openNote("popup-3");
  f.call(n, "mainUpdateExtra", QVariantList{"{\"stPtX\":1}"});
  f.call(0, "mainUpdateExtra", QVariantList{"own"});
  f.call(n, "winClose");
  auto &main = f.engines[0]->sent;
  ASSERT_EQ(main.size(), 3u);
  EXPECT_EQ(main[0].method, "mainUpdateExtra");
  EXPECT_EQ(main[0].args, (QVariantList{"popup-3", "{\"stPtX\":1}"}));
  EXPECT_EQ(main[1].args, (QVariantList{"main", "own"}));
  EXPECT_EQ(main[2].method, "popupClose");
  EXPECT_EQ(main[2].args, "popup-3");
  EXPECT_EQ(f.log.last(), "popup-3 close");
}

TEST(WinMngCore, KnowUpdateResults) {
  struct Case {
    MethodReply mainAnswer;
    QVariant result;  // invalid: nothing sent back
    const char *trace;
  };
  const std::vector<Case> cases{
      {MethodReply::success("stored"), QString("ok"),
       "-------------------------------mainKnowUpdate ok\n\n\n\n"},
      {MethodReply::error("E1", "no such note", 3), QVariantList{"E1", "no such note"},
       "-----------------mainKnowUpdate error\n"},
      {MethodReply::notImplemented(), QVariant(), "mainKnowUpdate not implemtend\n"},
  };
  for (const Case &c : cases) {
    Fixture f;
    f.call(0, "winInit");
    const int n = f.openNote("popup-9");
    EXPECT_EQ(f.call(n, "mainKnowUpdate", QVariantList{"record"}).kind, MethodReply::Kind::success);
    auto &main = f.engines[0]->sent;
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].args, (QVariantList{"popup-9", "record"}));
    EXPECT_TRUE(f.engines[n]->sent.empty()) << "the result waits for the main window";
    main[0].onReply(c.mainAnswer);
    EXPECT_EQ(f.traces.last(), c.trace);
    if (c.result.isValid()) {
      ASSERT_EQ(f.engines[n]->sent.size(), 1u);
      EXPECT_EQ(f.engines[n]->sent[0].method, "knowUpdateResult");
      EXPECT_EQ(f.engines[n]->sent[0].args, c.result);
    } else {
      EXPECT_TRUE(f.engines[n]->sent.empty());
    }
  }
}

TEST(WinMngCore, KnowUpdateResultDroppedWhenTheSenderIsGone) {
  Fixture f;
  f.call(0, "winInit");
  const int n = f.openNote("popup-9");
  f.call(n, "mainKnowUpdate", QVariantList{"record"});
  f.core.removeManager(f.ids[n]);
  f.engines[0]->sent[0].onReply(MethodReply::success());
  EXPECT_TRUE(f.engines[n]->sent.empty());
}

TEST(WinMngCore, MousePosInWindow) {
  const QRect win(100, 100, 200, 100);  // 100..299 x 100..199
  const QPoint client(108, 130);
  struct Case {
    QPoint cursor, expect;
  };
  const std::vector<Case> cases{
      {{150, 150}, {42, 20}}, {{115, 115}, {7, -15}},   // on the shrunk rectangle's corner: inside
      {{114, 150}, {-1, -1}}, {{285, 185}, {177, 55}},  // right and bottom bounds of the shrunk rectangle
      {{286, 150}, {-1, -1}}, {{150, 186}, {-1, -1}},
  };
  for (const Case &c : cases) EXPECT_EQ(mousePosInWindow(c.cursor, win, client), c.expect) << c.cursor.x();
}

}  // namespace
