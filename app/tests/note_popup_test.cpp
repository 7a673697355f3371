// A note window's screen against a host that plays the window manager: it opens on the route
// "knowPopup", shows the note the main window answered, sends its frame and pin back as the
// note's extra data and asks to close; and the changed-notes push reaches only the first window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "app/my_app.h"
#include "app/my_core.h"
#include "app/note/note_data.h"
#include "app/note_changed.h"
#include "app/popup/note_popup.h"
#include "app/popup/popup_editor.h"
#include "engine/engine.h"
#include "testing/run_task.h"
#include "vxnet/tests/local_server.h"
#include "vxnote/note_item.h"
#include "vxstore/tests/store_fixture.h"

namespace {

class NotePopupTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    host.setMethodCallHandler([this](const MethodCall &c, std::unique_ptr<MethodResult> r) {
      calls.push_back(c);
      r->reply(answer(c));
    });
    client.initWinMng();
    client.log = [](const QString &) {};
    view.resize(700, 500);
    view.show();
  }
  void TearDown() override {
    delete appRoot();
    StoreTest::TearDown();
  }
  MethodReply answer(const MethodCall &c) {
    if (c.method == "winInit") return MethodReply::success(QString("popup-3"));
    if (c.method == "getConfig") return MethodReply::success(QString(R"({"wheelAccel":9})"));
    if (c.method == "mainKnowQuery") {
      const QString record =
          R"({"groupUid":0,"id":10001,"pid":0,"uid":"a","puid":"","owner":null,"type":"kn",)"
          R"("attr":"{\"name\":\"Shopping\"}","content":"{}","extra":"{\"topmost\":true}","cts":1,"mts":2})";
      return MethodReply::success(PopupKnowData{record, false}.toString());
    }
    return MethodReply::success();
  }
  QStringList methods() const {
    QStringList out;
    for (const MethodCall &c : calls) out << c.method;
    return out;
  }

  Engine engine{VX_CAP_ALL};
  BinaryMessenger platform{engine.messenger(Engine::Side::platform)};
  MethodChannel host{&platform, "winMngPlugin"};
  PiWinMng client{engine.messenger(Engine::Side::app)};
  std::vector<MethodCall> calls;
  QWidget view;
};

TEST_F(NotePopupTest, ShowsTheMainWindowsNoteAndSendsItsFrameAndPinBack) {
  ASSERT_EQ(runTask(client.doWinInit()), "popup-3");
  ASSERT_EQ(PiWinMng::g(), &client);
  appRestart(&view, RunType::unittest);
  QPointer<MyApp> root = appRoot();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->navigator()->currentName(), "knowPopup");
  EXPECT_TRUE(root->core()->inPopup);
  auto *popup = qobject_cast<NotePopup *>(root->navigator()->currentWidget());
  ASSERT_TRUE(popup);
  ASSERT_TRUE(waitUntil([&] { return popup->loaded(); }));
  EXPECT_EQ(popup->noteName(), "Shopping");
  EXPECT_EQ(view.windowTitle(), "Shopping");
  EXPECT_EQ(Setting::g()->wheelAccel, 9);  // what the main window published
  // The body is the note editing core's editor over the note the main window handed over.
  auto *editor = popup->findChild<PopupNoteEditor *>();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(waitUntil([&] { return editor->editState() != nullptr; }));
  EXPECT_EQ(editor->noteData()->item->rec.id, 10001);
  // The stored pin is applied when the window opens.
  ASSERT_TRUE(methods().contains("winPinTop"));
  EXPECT_EQ(calls.back().method, "winPinTop");
  EXPECT_EQ(calls.back().arguments, QVariantList{true});

  calls.clear();
  runTask(popup->onWinEvent("mainSizeMove"));
  ASSERT_EQ(methods(), QStringList{"mainUpdateExtra"});
  const Json extra = Json::parse(calls[0].arguments.toList().value(0).toString().toStdString());
  EXPECT_EQ(extra["stSzW"], view.window()->width());
  EXPECT_EQ(extra["topmost"], true);  // the whole extra map goes back

  calls.clear();
  QTest::mouseClick(popup->findChild<QToolButton *>("btnPopupPin"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return methods().contains("mainUpdateExtra"); }));
  EXPECT_EQ(popup->extra()["topmost"], false);

  // Closing saves first: the editor's caret and scroll go back in the extra map, then the close.
  calls.clear();
  runTask(popup->onWinEvent("mainClose"));
  EXPECT_EQ(methods(), (QStringList{"mainUpdateExtra", "winClose"}));
}

TEST_F(NotePopupTest, AChangedNoteReachesOnlyTheFirstWindowThatShowsIt) {
  const auto item = [](qint64 id) {
    RecordNote rec;
    rec.id = id;
    rec.setType("kn");
    rec.cts = rec.mts = QDateTime::currentDateTime();
    rec.attr = QStringLiteral(R"({"name":"n"})");
    rec.content = QStringLiteral("{}");
    return std::make_shared<NoteItem>(rec);
  };
  const std::shared_ptr<NoteItem> a = item(10001), b = item(10002);
  runTask(client.popupNew("popup-1", PopupNote{.id = b->strId()}));
  runTask(client.popupNew("popup-2", PopupNote{.id = a->strId()}));
  calls.clear();
  runTask(ProviderNoteChanged::notiToPopup(client, {a, b}));
  ASSERT_EQ(methods(), QStringList{"popupUpdate"});
  EXPECT_EQ(calls[0].arguments.toList().value(0), "popup-1");
  EXPECT_TRUE(calls[0].arguments.toList().value(1).toString().contains("10002"));
}

}  // namespace
