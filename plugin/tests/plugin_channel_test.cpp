// The plug-in registered on an engine whose view stands in an offscreen top-level window; the
// test plays the application on the engine's other side.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTemporaryFile>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "plugin/vx_plugin.h"
#include "testing/wait_for.h"

namespace {

// Offers the top-level window's events to the engine's delegates, as the host window does.
struct OfferToEngine : QObject {
  explicit OfferToEngine(Engine *e) : engine(e) {}
  bool eventFilter(QObject *, QEvent *e) override { return engine->offerTopLevelEvent(nullptr, e); }
  Engine *engine;
};

// A widget of the view that records the presses it gets.
struct Probe : QWidget {
  int presses = 0;
  void mousePressEvent(QMouseEvent *) override { ++presses; }
};

struct Fixture {
  QWidget top;
  Engine engine{VX_CAP_ALL};
  OfferToEngine offer{&engine};
  BinaryMessenger app{engine.messenger(Engine::Side::app)};
  MethodChannel vx{&app, "vx"};
  Probe *probe = new Probe;
  std::vector<MethodCall> events;

  Fixture() {
    auto *layout = new QVBoxLayout(&top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(engine.view());
    auto *inner = new QVBoxLayout(engine.view());
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(probe);
    probe->setFocusPolicy(Qt::StrongFocus);
    probe->setAttribute(Qt::WA_InputMethodEnabled);
    top.installEventFilter(&offer);
    top.setGeometry(100, 100, 1200, 400);
    top.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    engine.registerPlugin("VxPlugin", VxPluginRegisterWithRegistrar);
    vx.setMethodCallHandler([this](const MethodCall &c, std::unique_ptr<MethodResult> r) {
      events.push_back(c);
      r->success();
    });
    // Process-wide state from other tests: this instance handles the keys, events off.
    call("winActiveInit");
    call("keyEnable", QVariantList{0});
  }
  ~Fixture() { call("keyEnable", QVariantList{0}); }

  MethodReply call(const QString &method, const QVariant &args = {}) {
    std::optional<MethodReply> reply;
    vx.invokeMethod(method, args, [&](const MethodReply &r) { reply = r; });
    while (!reply) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return *reply;
  }
  void pump() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  QStringList names() const {
    QStringList n;
    for (const MethodCall &c : events) n << c.method;
    return n;
  }
};

TEST(VxPlugin, ArgumentsAreChecked) {
  Fixture f;
  struct Case {
    const char *method;
    QVariant args;
    const char *code;
    const char *message;
  };
  const std::vector<Case> cases{
      {"setMoveBar", QVariantList{32, 272}, "Bad arguments", "Expected 3-element list"},
      {"winInit", QVariantList{5}, "Bad arguments", "Expected 1-element list"},
      {"keyEnable", QVariantList{"1"}, "Bad arguments", "Expected 1-element list"},
      {"getPath", QVariantList{"Download"}, "Bad arguments", "Unknown paramter"},
      {"mainSize", QVariantList{10}, "Bad arguments", "Expected 2-element list"},
      {"regKey", QVariant(), "Bad arguments", "Expected 1-element list"},
      {"winNew", QVariantList{"a", "t", 1, 2, 3, 4}, "Bad arguments", "Expected 7-element list"},
      {"coverDup", QVariantList{QByteArray()}, "Bad arguments", "Expected 2-element list"},
      {"winRect", QVariantList{}, "Bad arguments", "Expected 1-element list"},
  };
  for (const Case &c : cases) {
    const MethodReply r = f.call(c.method, c.args);
    EXPECT_EQ(r.kind, MethodReply::Kind::error) << c.method;
    EXPECT_EQ(r.code, c.code) << c.method;
    EXPECT_EQ(r.message, c.message) << c.method;
  }
  EXPECT_EQ(f.call("noSuchMethod").kind, MethodReply::Kind::notImplemented);
  EXPECT_FALSE(f.call("getPath", QVariantList{"appDataLocal"}).value.toString().isEmpty());
  EXPECT_FALSE(f.call("getPath", QVariantList{"download"}).value.toString().isEmpty());
  // The key is grabbed on X11 and nowhere else.
  EXPECT_EQ(f.call("regHotKey").value, QGuiApplication::platformName() == "xcb" ? "1" : "0");
}

TEST(VxPlugin, KeysBecomeEventsWhileSwitchedOn) {
  Fixture f;
  QTest::keyClick(f.top.windowHandle(), Qt::Key_A, Qt::NoModifier);
  f.pump();
  EXPECT_TRUE(f.events.empty());

  f.call("keyEnable", QVariantList{2});
  QTest::keyClick(f.top.windowHandle(), Qt::Key_A, Qt::NoModifier);
  QTest::keyClick(f.top.windowHandle(), Qt::Key_Return, Qt::NoModifier);
  f.pump();
  EXPECT_EQ(f.names(), (QStringList{"kd", "ch", "ku", "kd", "ch", "ku"}));
  EXPECT_EQ(f.events[0].arguments.toMap().value("vk"), 'A');
  EXPECT_EQ(f.events[1].arguments, "a");
  EXPECT_EQ(f.events[4].arguments, "\n");

  f.events.clear();
  QInputMethodEvent pre("ni", {});
  QApplication::sendEvent(f.probe, &pre);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("你"));
  QApplication::sendEvent(f.probe, &commit);
  f.pump();
  EXPECT_EQ(f.names(), (QStringList{"c", "ch"}));
  EXPECT_EQ(f.events[0].arguments, "ni");
  EXPECT_EQ(f.events[1].arguments, QString::fromUtf8("你"));
}

// Everything the process writes to its standard output while it lives.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    saved_ = dup(1);
    file_.open();
    dup2(file_.handle(), 1);
  }
  ~StdoutCapture() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }
  QString text() {
    std::fflush(stdout);
    QFile in(file_.fileName());
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
  }

 private:
  QTemporaryFile file_;
  int saved_ = -1;
};

TEST(VxPlugin, TracesFollowTheCharacterRuleAndCarryNoTypedText) {
  Fixture f;
  f.call("keyEnable", QVariantList{2});
  QString trace;
  {
    StdoutCapture out;  // the test's own report goes to standard output too: asserts come after
    QTest::keyClick(f.top.windowHandle(), Qt::Key_S, Qt::NoModifier);
    QTest::keyClick(f.top.windowHandle(), Qt::Key_Return, Qt::NoModifier);
    QTest::keyClick(f.top.windowHandle(), Qt::Key_Tab, Qt::NoModifier);
    QInputMethodEvent pre("ni", {});
    QApplication::sendEvent(f.probe, &pre);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("你"));
    QApplication::sendEvent(f.probe, &commit);
    f.pump();
    trace = out.text();
  }
  EXPECT_EQ(f.names(), (QStringList{"kd", "ch", "ku", "kd", "ch", "ku", "kd", "ch", "ku", "c", "ch"}));
  // Window events may be traced in between whenever the window system delivers them.
  QStringList typing;
  for (const QString &line : trace.split('\n'))
    if (line.startsWith("wm") || line.startsWith("composing") || line.startsWith("finish")) typing << line;
  EXPECT_EQ(typing, (QStringList{"wmChar -> [len:1]",  // the letter; Enter and Tab are keys
                                 "wm_ime comp", "composing : 2", "wm_ime result", "finish len:3"}));

  EXPECT_EQ(f.call("winNew", QVariantList{"p", "t", 0, 0, 50, 50, QByteArray()}).kind,
            MethodReply::Kind::success);
  bool destroyed = false;
  {
    StdoutCapture out;
    f.call("winClose", QVariantList{"p"});
    destroyed = waitFor([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return out.text().contains("destroy \n\n\n");
    });
  }
  EXPECT_TRUE(destroyed);
}

TEST(VxPlugin, TheKeysOfAMarkedEditorViewAreConsumed) {
  Fixture f;
  struct Keys : QWidget {
    int keys = 0;
    void keyPressEvent(QKeyEvent *) override { ++keys; }
  };
  auto *plain = new Keys, *editor = new Keys;
  for (QWidget *w : {static_cast<QWidget *>(plain), static_cast<QWidget *>(editor)}) {
    w->setFocusPolicy(Qt::StrongFocus);
    f.engine.view()->layout()->addWidget(w);
  }
  editor->setProperty("vxNativeKeys", true);
  f.top.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.top));
  f.call("keyEnable", QVariantList{1});
  for (Keys *w : {plain, editor}) {
    w->setFocus();
    QTest::keyClick(f.top.windowHandle(), Qt::Key_B);
  }
  EXPECT_EQ(plain->keys, 1);   // a dialog's field still gets its keys
  EXPECT_EQ(editor->keys, 0);  // the editor takes them from the channel
  f.pump();
  EXPECT_EQ(f.names().count("ch"), 2);
}

TEST(VxPlugin, MoveBarTakesPressesInsideIt) {
  Fixture f;
  f.call("setMoveBar", QVariantList{32, 272, 40});
  QTest::mouseClick(f.top.windowHandle(), Qt::LeftButton, {}, QPoint(40, 5));
  EXPECT_EQ(f.probe->presses, 0);
  QTest::mouseClick(f.top.windowHandle(), Qt::LeftButton, {}, QPoint(39, 5));
  QTest::mouseClick(f.top.windowHandle(), Qt::LeftButton, {}, QPoint(500, 32));
  EXPECT_EQ(f.probe->presses, 2);
  f.call("setMoveBar", QVariantList{0, 0, 0});
  QTest::mouseClick(f.top.windowHandle(), Qt::LeftButton, {}, QPoint(40, 5));
  EXPECT_EQ(f.probe->presses, 3);
}

TEST(VxPlugin, CloseKeepsTheKeyboard) {
  Fixture f;
  f.call("winInit", QVariantList{"main"});
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&f.top, &activate);
  f.pump();
  EXPECT_EQ(f.names(), QStringList{"activeWin"});
  f.top.close();  // a close that the application turns into hiding the window
  f.pump();
  EXPECT_TRUE(f.names().contains("mainClose"));
  f.events.clear();
  f.call("keyEnable", QVariantList{1});
  f.top.show();
  QTest::keyClick(f.top.windowHandle(), Qt::Key_C);
  f.pump();
  QStringList keys = f.names();
  keys.removeAll("activeWin");
  EXPECT_EQ(keys, (QStringList{"kd", "ch", "ku"}));
}

QByteArray png(QSize size) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(Qt::red);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return bytes;
}

TEST(VxPlugin, PicturePopups) {
  Fixture f;
  const QVariantList a{"a", "title", 100, 100, 300, 200, png({4, 4})};
  EXPECT_EQ(f.call("winNew", a).kind, MethodReply::Kind::success);
  EXPECT_EQ(f.call("winRect", QVariantList{"a"}).value.toList(), (QVariantList{100, 100, 300, 200}))
      << f.call("winRect", QVariantList{"a"}).value.toList().size();
  const MethodReply dup = f.call("winNew", a);
  EXPECT_EQ(dup.code, "Duplicated");
  EXPECT_EQ(dup.message, "There is the win with same name");
  EXPECT_EQ(f.call("winClose", QVariantList{"a"}).kind, MethodReply::Kind::success);
  f.pump();
  EXPECT_FALSE(f.call("winRect", QVariantList{"a"}).value.isValid());
  // An empty picture makes a window that shows nothing; the name is free again.
  EXPECT_EQ(f.call("winNew", QVariantList{"a", "t", 0, 0, 50, 50, QByteArray()}).kind,
            MethodReply::Kind::success);
  EXPECT_TRUE(f.call("winRect", QVariantList{"a"}).value.isValid());
}

TEST(VxPlugin, ClipboardPictureAsBmp) {
  Fixture f;
  QImage img(2, 2, QImage::Format_ARGB32);
  img.fill(Qt::blue);
  QGuiApplication::clipboard()->setImage(img);
  const QVariantList r = f.call("clipGetImage").value.toList();
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[0], 70);
  EXPECT_EQ(r[1].toByteArray().left(2), "BM");
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(f.call("clipGetImage").value.isValid());
}

}  // namespace
