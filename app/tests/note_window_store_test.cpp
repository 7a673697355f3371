// The main window's store of what its note windows send back, reached the way the host reaches
// it: calls on the main window's channel "winMngPlugin", answered by its PiWinMng, over a note
// store on a real database; and once through the host's own relay, from a note window's save to
// the "knowUpdateResult" it gets back.
#include <gtest/gtest.h>

#include "app/note_window_store.h"
#include "app/pi_win_mng.h"
#include "engine/engine.h"
#include "host/win_mng_core.h"
#include "testing/wait_for.h"
#include "vxnote/tests/note_fixture.h"

namespace {

// The host's side of the main window's channel; the note window's engine, which only listens.
struct NoteEngine : EngineLink {
  void invoke(const QString &m, const QVariant &a, std::function<void(const MethodReply &)>) override {
    sent.push_back({m, a});
  }
  std::vector<std::pair<QString, QVariant>> sent;
};

struct MainEngine : EngineLink {
  explicit MainEngine(MethodChannel &channel) : channel(channel) {}
  void invoke(const QString &m, const QVariant &a, std::function<void(const MethodReply &)> r) override {
    channel.invokeMethod(
        m, a, r ? std::move(r) : [](const MethodReply &) {});
  }
  MethodChannel &channel;
};

struct NoWin : WinOps {
  void enableStrip(quint32) override {}
  void setStripColour(quint32) override {}
  void forcedRefresh(int, Placement) override {}
  void setAlpha(int) override {}
  void postClose() override {}
  void bringToFront() override {}
  QPoint mousePos() override { return {}; }
};

class NoteWindowStoreTest : public NoteTest {
 protected:
  void SetUp() override {
    NoteTest::SetUp();
    initBase();
    winMng = std::make_unique<PiWinMng>(engine.messenger(Engine::Side::app));
    winMng->log = [](const QString &) {};
    winMng->initWinMng();
    noteWindowStoreInstall(*winMng);
    host.setMethodCallHandler([this](const MethodCall &c, std::unique_ptr<MethodResult> r) {
      relay.methodCall(mainId, c, std::move(r));
    });
    mainId = relay.addManager(&mainEngine);
    relay.setLastCreated(mainWin);
    note->onNoteChanged = [this](const NoteItem::List &items) {
      for (const NoteItem::Ptr &i : items) told << i->strId();
    };
  }
  void TearDown() override {
    winMng.reset();
    NoteTest::TearDown();
  }

  MethodReply fromHost(const QString &method, const QVariant &args) {
    std::optional<MethodReply> reply;
    host.invokeMethod(method, args, [&](const MethodReply &r) { reply = r; });
    EXPECT_TRUE(waitFor([&] { return reply.has_value(); }));
    return reply.value_or(MethodReply::notImplemented());
  }
  // The record a note window sends after its save: the item's own, with new content and name.
  QString savedRecord(NoteItem &item, const QString &marker) {
    RecordNote r = RecordNote::fromJson(Json::parse(item.jsonGet().toStdString()));
    r.content = QStringLiteral("{\"marker\":\"%1\"}").arg(marker);
    Json attr = Json::parse(r.attr->toStdString());
    attr["name"] = marker.toStdString();
    r.attr = QString::fromStdString(attr.dump());
    return QString::fromStdString(r.toJson().dump());
  }
  qint64 rowsHolding(const QString &column, const QString &text) {
    return rowCount(column + " LIKE '%" + text + "%'");
  }

  Engine engine{VX_CAP_ALL};
  BinaryMessenger platform{engine.messenger(Engine::Side::platform)};
  MethodChannel host{&platform, "winMngPlugin"};
  MainEngine mainEngine{host};
  NoteEngine noteEngine;
  std::shared_ptr<NoWin> mainWin = std::make_shared<NoWin>();
  std::shared_ptr<NoWin> noteWin = std::make_shared<NoWin>();
  WinMngCore relay{[this](const QString &, int, int, int, int) -> std::shared_ptr<WinOps> {
                     noteId = relay.addManager(&noteEngine);
                     return noteWin;
                   },
                   [](const QByteArray &) {}};
  int mainId = 0;
  int noteId = 0;
  std::unique_ptr<PiWinMng> winMng;
  QStringList told;
};

TEST_F(NoteWindowStoreTest, ASavedRecordLandsInTheStoreAndTheListsAreTold) {
  NoteItem::Ptr item = add(root().note, "before");
  // As after a sync: nothing queued for upload, nothing waiting to be announced.
  txn([&](Txn t) -> QCoro::Task<> {
    t.execute(QStringLiteral("DELETE FROM changeHistory"));
    co_return;
  });
  env.groups.at(0).needsSync = false;
  note->changedItems.take();
  const MethodReply reply =
      fromHost("mainKnowUpdate", QVariantList{"popup-1", savedRecord(*item, "saved-in-window")});
  ASSERT_EQ(reply.kind, MethodReply::Kind::success)
      << reply.code.toStdString() << " " << reply.message.toStdString();
  EXPECT_EQ(reply.value, "ok");
  EXPECT_EQ(rowsHolding("content", "saved-in-window"), 1);
  EXPECT_EQ(rowsHolding("attr", "saved-in-window"), 1);
  EXPECT_EQ(item->getName(), "saved-in-window");  // the registered item, not a copy
  EXPECT_EQ(history(), QStringList{QStringLiteral("0.%1 md").arg(item->rec.id)});
  EXPECT_EQ(told, QStringList{item->strId()});
  EXPECT_TRUE(env.groups.at(0).needsSync);
}

TEST_F(NoteWindowStoreTest, ASaveThatCannotBeStoredAnswersAnError) {
  NoteItem::Ptr item = add(root().note, "kept");
  RecordNote gone = RecordNote::fromJson(Json::parse(savedRecord(*item, "lost").toStdString()));
  gone.id = 9876;
  note->changedItems.take();
  const struct {
    const char *what;
    QString record;
  } cases[] = {
      {"a note the store does not hold", QString::fromStdString(gone.toJson().dump())},
      {"not JSON", "{"},
      {"JSON but no note record", "{\"a\":1}"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const MethodReply reply = fromHost("mainKnowUpdate", QVariantList{"popup-1", c.record});
    EXPECT_EQ(reply.kind, MethodReply::Kind::error);
    EXPECT_FALSE(reply.code.isEmpty());
    EXPECT_FALSE(reply.message.isEmpty());
  }
  EXPECT_EQ(rowsHolding("content", "lost"), 0);
  EXPECT_EQ(item->getName(), "kept");
  EXPECT_TRUE(told.isEmpty());
}

TEST_F(NoteWindowStoreTest, ANoteWindowsExtraDataGoesToItsNote) {
  NoteItem::Ptr item = add(root().note, "framed");
  runTask(winMng->popupNew("popup-1", PopupNote{item->strId(), item->jsonGet(), false, {}}));
  fromHost("mainUpdateExtra", QVariantList{"popup-1", "{\"stPtX\":123,\"topmost\":true}"});
  ASSERT_TRUE(waitFor([&] { return rowsHolding("extra", "\"stPtX\":123") == 1; }));
  EXPECT_EQ(item->extraGetIntSafe(ExtraType::stPtX, 0), 123);
  fromHost("mainUpdateExtra", QVariantList{"popup-9", "{\"stPtX\":5}"});  // no such window
  fromHost("mainUpdateExtra", QVariantList{"popup-1", "[1]"});            // not a map
  EXPECT_EQ(rowsHolding("extra", "\"stPtX\":123"), 1);
}

// The whole way: the main window opens the note window through the host, the note window claims
// it and saves; the host answers the save at once and later tells the note window how it went.
TEST_F(NoteWindowStoreTest, ANoteWindowsSaveThroughTheHostReachesTheStoreAndReportsBack) {
  NoteItem::Ptr item = add(root().note, "shown");
  NoteItem::Ptr other = add(root().note, "other");
  runTask(winMng->popupNew("popup-1", PopupNote{item->strId(), item->jsonGet(), false, {}}));
  ASSERT_NE(noteId, 0);
  auto fromNoteWindow = [&](const QString &method, const QVariant &args) {
    MethodReply out = MethodReply::notImplemented();
    relay.methodCall(noteId, {method, args},
                     std::make_unique<MethodResult>([&](const MethodReply &r) { out = r; }));
    return out;
  };
  EXPECT_EQ(fromNoteWindow("winInit", QVariantList()).value, "popup-1");
  EXPECT_EQ(fromNoteWindow("mainKnowUpdate", QVariantList{savedRecord(*item, "through-the-host")}).kind,
            MethodReply::Kind::success);
  ASSERT_TRUE(waitFor([&] { return !noteEngine.sent.empty(); }));
  EXPECT_EQ(noteEngine.sent[0].first, "knowUpdateResult");
  EXPECT_EQ(noteEngine.sent[0].second, "ok");
  EXPECT_EQ(rowsHolding("content", "through-the-host"), 1);

  // A record of a note the main window no longer has: the note window hears the error.
  RecordNote gone = RecordNote::fromJson(Json::parse(savedRecord(*other, "lost").toStdString()));
  gone.id = 9876;
  fromNoteWindow("mainKnowUpdate", QVariantList{QString::fromStdString(gone.toJson().dump())});
  ASSERT_TRUE(waitFor([&] { return noteEngine.sent.size() == 2; }));
  EXPECT_EQ(noteEngine.sent[1].first, "knowUpdateResult");
  EXPECT_EQ(noteEngine.sent[1].second.typeId(), QMetaType::QVariantList);
  EXPECT_EQ(noteEngine.sent[1].second.toList().size(), 2);
}

}  // namespace
