#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "app/pi_win_mng.h"
#include "engine/engine.h"
#include "testing/run_task.h"

namespace {

// An engine whose platform side plays the host's window manager: it records the calls and
// answers with `answer` (success with no value unless set).
struct Fixture {
  Engine engine{VX_CAP_ALL};
  BinaryMessenger platform{engine.messenger(Engine::Side::platform)};
  MethodChannel host{&platform, "winMngPlugin"};
  PiWinMng client{engine.messenger(Engine::Side::app)};
  std::vector<MethodCall> calls;
  std::function<MethodReply(const MethodCall &)> answer;

  Fixture() {
    host.setMethodCallHandler([this](const MethodCall &c, std::unique_ptr<MethodResult> r) {
      calls.push_back(c);
      r->reply(answer ? answer(c) : MethodReply::success());
    });
    client.initWinMng();
    client.log = [](const QString &) {};
  }
  MethodReply fromHost(const QString &method, const QVariant &args) {
    std::optional<MethodReply> reply;
    host.invokeMethod(method, args, [&](const MethodReply &r) { reply = r; });
    while (!reply) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return *reply;
  }
};

TEST(PiWinMng, WinInitNamesTheWindow) {
  Fixture f;
  EXPECT_FALSE(f.client.isPopup());
  f.answer = [](const MethodCall &) { return MethodReply::success(QString("popup-4")); };
  EXPECT_EQ(runTask(f.client.doWinInit()), "popup-4");
  EXPECT_TRUE(f.client.isPopup());
  EXPECT_EQ(f.calls[0].arguments, QVariantList());
}

TEST(PiWinMng, MessagesWithoutArgumentsCarryNoneOnlyWinInitAnEmptyList) {
  Fixture f;
  f.answer = [](const MethodCall &c) {
    if (c.method == "winReady") return MethodReply::success(true);
    if (c.method == "getConfig" || c.method == "winInit") return MethodReply::success(QString("x"));
    return MethodReply::success();
  };
  runTask(f.client.doWinInit());
  runTask(f.client.doWinReady());
  runTask(f.client.winRefresh());
  runTask(f.client.doWinClose());
  runTask(f.client.getConfig());
  ASSERT_EQ(f.calls.size(), 5u);
  EXPECT_EQ(f.calls[0].arguments, QVariant(QVariantList()));
  for (std::size_t i = 1; i < f.calls.size(); ++i) {
    SCOPED_TRACE(f.calls[i].method.toStdString());
    EXPECT_FALSE(f.calls[i].arguments.isValid());
  }
}

TEST(PiWinMng, AnswersOfTheWrongTypeFail) {
  Fixture f;
  f.answer = [](const MethodCall &) { return MethodReply::success(5); };
  EXPECT_NE(errorOf(f.client.doWinInit()), "no error");
  EXPECT_NE(errorOf(f.client.getConfig()), "no error");
  EXPECT_NE(errorOf(f.client.doWinReady()), "no error");
  f.answer = [](const MethodCall &) {
    return MethodReply::error("Bad arguments", "Expected 1-element list");
  };
  EXPECT_NE(errorOf(f.client.winPinTop(true)), "no error");
  EXPECT_EQ(f.client.winName(), "main");
}

TEST(PiWinMng, PopupNewOpensOnceAndBringsForwardAfter) {
  Fixture f;
  int changed = 0;
  f.client.onPopupsChanged = [&] { ++changed; };
  const PopupNote note{"g1.7", "{\"id\":7}", true, {}};
  runTask(f.client.popupNew("popup-1", note));
  ASSERT_EQ(f.calls.size(), 1u);
  EXPECT_EQ(f.calls[0].method, "popupNew");
  const QVariantList a = f.calls[0].arguments.toList();
  ASSERT_EQ(a.size(), 6);
  EXPECT_EQ(a[0], "popup-1");
  const PopupKnowData data = PopupKnowData::fromString(a[1].toString());
  EXPECT_EQ(data.knowJson, "{\"id\":7}");
  EXPECT_TRUE(data.isBinItem);
  EXPECT_EQ(a.mid(2), (QVariantList{300, 300, 700, 500}));

  runTask(f.client.popupNew("popup-2", note));
  ASSERT_EQ(f.calls.size(), 2u);
  EXPECT_EQ(f.calls[1].method, "popupBring");
  EXPECT_EQ(f.calls[1].arguments, QVariantList{"popup-1"});
  EXPECT_EQ(changed, 1);

  const PopupNote placed{"g1.8", "{}", false, {{"stPtX", 10}, {"stPtY", 20}, {"stSzW", 30}, {"stSzH", 40}}};
  runTask(f.client.popupNew("popup-3", placed));
  EXPECT_EQ(f.calls.back().arguments.toList().mid(2), (QVariantList{10, 20, 30, 40}));
  EXPECT_EQ(f.client.popups().size(), 2u);

  runTask(f.client.popupClose("popup-1"));
  EXPECT_EQ(f.calls.back().arguments, QVariantList{"popup-1"});
  EXPECT_EQ(f.client.popups().size(), 1u);
  EXPECT_EQ(changed, 2) << "popupClose forgets the window without telling";
}

TEST(PiWinMng, NewPopupNamesDifferFromTheOpenOnes) {
  Fixture f;
  for (int i = 0; i < 50; ++i) {
    const QString name = f.client.newPopupName();
    EXPECT_TRUE(name.startsWith("popup-"));
    for (const auto &p : f.client.popups()) EXPECT_NE(p.name, name);
    runTask(f.client.popupNew(name, PopupNote{QString::number(i), "{}", false, {}}));
  }
  EXPECT_EQ(f.client.popups().size(), 50u);
}

TEST(PiWinMng, CallsFromTheHost) {
  Fixture f;
  runTask(f.client.popupNew("popup-1", PopupNote{"g.1", "{}", false, {}}));
  runTask(f.client.popupNew("popup-2", PopupNote{"g.2", "{}", false, {}}));
  int changed = 0;
  f.client.onPopupsChanged = [&] { ++changed; };

  // The main window stores a save; without a store the host hears not-implemented.
  EXPECT_EQ(f.fromHost("mainKnowUpdate", QVariantList{"popup-1", "{}"}).kind,
            MethodReply::Kind::notImplemented);
  QString stored;
  f.client.storeNote = [&](QString sender, QString record) -> QCoro::Task<MethodReply> {
    stored = sender + " " + record;
    co_return MethodReply::success(QString("ok"));
  };
  EXPECT_EQ(f.fromHost("mainKnowUpdate", QVariantList{"popup-1", "{\"r\":1}"}).value, "ok");
  EXPECT_EQ(stored, "popup-1 {\"r\":1}");

  QString extra;
  f.client.storeExtra = [&](const QString &noteId, const QString &json) { extra = noteId + " " + json; };
  f.fromHost("mainUpdateExtra", QVariantList{"popup-2", "{\"stPtX\":5}"});
  EXPECT_EQ(extra, "g.2 {\"stPtX\":5}");
  extra.clear();
  f.fromHost("mainUpdateExtra", QVariantList{"popup-9", "{}"});
  EXPECT_TRUE(extra.isEmpty());

  EXPECT_EQ(f.fromHost("popupClose", QString("popup-1")).kind, MethodReply::Kind::success);
  EXPECT_EQ(f.client.popups().size(), 1u);
  EXPECT_EQ(changed, 1);
  f.fromHost("popupClose", QString("popup-1"));  // the window's own close arriving late
  EXPECT_EQ(changed, 1);

  QString error;
  f.client.showSaveError = [&](const QString &t) { error = t; };
  f.fromHost("knowUpdateResult", QString("ok"));
  EXPECT_TRUE(error.isEmpty());
  f.fromHost("knowUpdateResult", QVariantList{"E1", "no such note"});
  EXPECT_EQ(error, "Failed to save document[code:E1, msg:no such note]");

  QString event;
  f.client.eventCallback = [&](const QString &e) { event = e; };
  f.fromHost("docUpdate", QString("{\"a\":1}"));
  const QJsonObject o = QJsonDocument::fromJson(event.toUtf8()).object();
  EXPECT_EQ(o.value("type").toString(), "docUpdate");
  EXPECT_EQ(o.value("jsonStr").toString(), "{\"a\":1}");

  const MethodReply other = f.fromHost("somethingElse", QVariant());
  EXPECT_EQ(other.kind, MethodReply::Kind::success);
  EXPECT_FALSE(other.value.isValid());
}

TEST(PopupKnowData, TextForm) {
  const PopupKnowData d{"{\"x\":1}", true};
  const PopupKnowData back = PopupKnowData::fromString(d.toString());
  EXPECT_EQ(back.knowJson, d.knowJson);
  EXPECT_TRUE(back.isBinItem);
  for (const char *bad : {"", "[]", "{\"knowJson\":\"a\"}", "{\"knowJson\":1,\"isBinItem\":true}",
                          "{\"knowJson\":\"a\",\"isBinItem\":0}"})
    EXPECT_THROW(PopupKnowData::fromString(bad), std::runtime_error) << bad;
}

}  // namespace
