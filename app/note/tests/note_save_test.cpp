#include <qcoro/qcorosignal.h>
#include <QAction>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include "app/guarded.h"
#include "testing/wait_for.h"
#include "vxstore/db.h"

#include "note_core_fixture.h"

namespace {

using NoteSaveTest = NoteCoreTest;

NoteItem *save(NoteEditState &edit) {
  return runTask(edit.doSaveSyncFinish(false));
}

TEST_F(NoteSaveTest, UntouchedNewNoteIsSkipped) {
  NoteData &data = open(NoteItem::noteItemNew()->self());
  NoteEditState &edit = view(data);
  qint64 before = rowCount("1");
  EXPECT_EQ(runTask(edit.doSaveSyncFinish(true)), nullptr);
  EXPECT_EQ(rowCount("1"), before);
  EXPECT_TRUE(cl.lines.join('\n').contains("doSave - skip"));
}

TEST_F(NoteSaveTest, UntitledNewNoteIsNamedFromItsFirstLineAndPlaced) {
  struct Case {
    const char *name;
    std::optional<QString> parent;
    NoteClass cls;
  };
  NoteItem::Ptr folder = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    NoteItem *pkg = co_await root().packageNote(t);
    QString name = QStringLiteral("folder");
    Json content = Json::object();
    NoteItem::Ptr f =
        co_await pkg->noteAdd(t, NoteType::kn, NoteClass::n, std::move(name), std::move(content), true);
    co_await f->doAdd(t);
    co_return f;
  });
  for (const Case &c :
       {Case{"a memo", std::nullopt, NoteClass::m}, Case{"in a folder", folder->strId(), NoteClass::n}}) {
    SCOPED_TRACE(c.name);
    NoteItem::Ptr placeholder = runTask(prepareNoteItem({.parentNoteGroupStrId = c.parent}));
    NoteData &data = open(placeholder);
    NoteEditState &edit = view(data);
    type(data, 0, "abc");
    NoteItem *saved = save(edit);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved, NoteItem::noteItemNew());
    EXPECT_EQ(data.item.get(), saved);
    EXPECT_EQ(saved->getName(), "abc");
    EXPECT_EQ(saved->rec.ktype, NoteType::kn);
    EXPECT_EQ(saved->noteClass(), c.cls);
    EXPECT_EQ(saved->attrGetInt(FieldDefInt::ver), 5);
    if (c.parent)
      EXPECT_EQ(saved->parentItem(), folder.get());
    else
      EXPECT_EQ(saved->parentItem()->getName(), "2024.03");
    EXPECT_FALSE(data.noteDoc->rootSubDoc()->changeTime);
    EXPECT_EQ(data.noteDoc->eventNoti.value(), "");
    EXPECT_EQ(rowCount(QStringLiteral("id = %1").arg(saved->rec.id)), 1);
  }
}

TEST_F(NoteSaveTest, StoredNoteSavesItsRootAndClearsTheMarks) {
  NoteItem::Ptr item = stored("old", rootData("old", {"a"}), Json{{"ver", 3}});
  NoteData &data = open(item);
  NoteEditState &edit = view(data);
  int before = env.syncs;
  type(data, 0, "x");
  EXPECT_EQ(save(edit), item.get());
  EXPECT_EQ(item->attrGetInt(FieldDefInt::ver), 5);
  EXPECT_EQ((*item->data)["root"]["l"][0]["c"][0], "xa");
  EXPECT_TRUE(item->data->contains("scripts"));
  EXPECT_FALSE(data.noteDoc->rootSubDoc()->changeTime);
  EXPECT_EQ(env.syncs, before + 1);
  EXPECT_EQ(save(edit), nullptr);  // nothing changed since
}

// A keystroke typed while the save waits for the database is not lost: its mark stays and the
// next save stores it.
TEST_F(NoteSaveTest, KeystrokeDuringASaveSurvivesTheNextSave) {
  NoteItem::Ptr item = storedNote("k", {"a"});
  NoteData &data = open(item);
  NoteEditState &edit = view(data);
  type(data, 0, "1");
  env.onChanged = [&](NoteItem &) { type(data, 0, "2"); };
  ASSERT_TRUE(save(edit));
  EXPECT_EQ((*item->data)["root"]["l"][0]["c"][0], "1a");
  EXPECT_TRUE(data.noteDoc->rootSubDoc()->changeTime);  // the "2" is still unsaved
  ASSERT_TRUE(save(edit));
  EXPECT_EQ((*item->data)["root"]["l"][0]["c"][0], "21a");
  EXPECT_FALSE(data.noteDoc->rootSubDoc()->changeTime);
}

// A pause in typing saves the note through the one save and its synchronisation; typing that
// goes on puts the save off, and the save leaves the editor as it was: controller, caret, undo.
TEST_F(NoteSaveTest, APauseInTypingSavesTheNoteAndLeavesTheEditorAsItWas) {
  NoteItem::Ptr item = storedNote("p", {"a"});
  NoteData &data = open(item);
  NoteEditState &edit = view(data);
  int saves = 0;
  QObject::connect(&edit, &NoteEditState::saved, [&] { ++saves; });
  const int syncs = env.syncs;
  type(data, 0, "x");
  CoClock::advance(NoteData::kIdleSaveMs - 1);
  type(data, 1, "y");  // still typing: the pause starts again
  CoClock::advance(NoteData::kIdleSaveMs - 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(data.unsaved());
  NoteController *controller = data.controller();
  controller->updateSelection(TextSelection::collapsed(2));
  CoClock::advance(1);
  ASSERT_TRUE(waitFor([&] { return saves == 1; }));
  EXPECT_EQ((*item->data)["root"]["l"][0]["c"][0], "xya");
  EXPECT_EQ(env.syncs, syncs + 1);
  EXPECT_FALSE(data.unsaved());
  EXPECT_EQ(data.controller(), controller);
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(2));
  data.noteDoc->actUndoCont(std::nullopt);
  EXPECT_EQ(bodyText(data).left(2), "xa");
  CoClock::advance(NoteData::kIdleSaveMs);
  ASSERT_TRUE(waitFor([&] { return saves == 2; }));  // the undo was an edit too
  // Nothing typed since: a later pause stores nothing more.
  CoClock::advance(NoteData::kIdleSaveMs);
  QCoreApplication::processEvents();
  EXPECT_EQ(saves, 2);
}

// A second trigger while the first save of a new note runs waits and then finds nothing: one
// note is made, not two.
TEST_F(NoteSaveTest, TwoTriggersMakeOneNote) {
  NoteData &data = open(NoteItem::noteItemNew()->self());
  NoteEditState &edit = view(data);
  type(data, 0, "once");
  bool secondDone = false;
  NoteItem *second = nullptr;
  auto trigger = [&]() -> QCoro::Task<> {
    second = co_await edit.doSaveSyncFinish(false);
    secondDone = true;
  };
  env.onChanged = [&](NoteItem &) { appSpawn(trigger()); };
  NoteItem *first = save(edit);
  ASSERT_TRUE(first);
  QTRY_VERIFY_WITH_TIMEOUT(secondDone, 5000);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(rowCount("attr LIKE '%\"once\"%'"), 1);
}

// The name attribute is stored in the clear: an encrypted note is never named from its text.
TEST_F(NoteSaveTest, UntitledEncryptedNoteKeepsAnEmptyName) {
  NoteItem::Ptr item = stored("", rootData("", {"secret line"}), Json{{"ver", 5}, {"enc", true}});
  item->password = QString("pw");
  NoteData &data = open(item);
  NoteEditState &edit = view(data);
  type(data, 0, "x");
  ASSERT_TRUE(save(edit));
  EXPECT_EQ(item->getName(), "");
  EXPECT_EQ(data.noteDoc->rootSubDoc()->root->text(), "");
}

TEST_F(NoteSaveTest, ReadOnlyAndDemoPublicationsAreNeverSent) {
  struct Case {
    const char *name;
    bool demo, editable;
    bool sent;
  };
  for (Case c : {Case{"read-only", false, false, false}, Case{"demo without edit", true, false, false},
                 Case{"editable", false, true, true}}) {
    SCOPED_TRACE(c.name);
    env.sent.clear();
    NoteItem::Ptr item = note->genItem(RecordNote::fromJson(Json{{"groupUid", 0},
                                                                 {"id", 55},
                                                                 {"type", "kn"},
                                                                 {"attr", R"({"name":"p","ver":5})"},
                                                                 {"content", rootData("p", {"a"}).dump()},
                                                                 {"cts", 1},
                                                                 {"mts", 1}}));
    item->recLoad();
    item->pubKey = QString("key");
    item->isDemo = c.demo;
    item->isEdit = c.editable;
    item->pubPw = QString("secret");
    NoteData &data = open(item);
    NoteEditState &edit = view(data);
    type(data, 0, "x");
    env.replies.push_back(Json::object());
    NoteItem *saved = save(edit);
    EXPECT_EQ(bool(saved), c.sent);
    EXPECT_EQ(env.sent.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(env.sent[0]["type"], "pubPut");
      EXPECT_EQ(env.sent[0]["pw"], "secret");  // opened with a password, saved with it
    }
    env.replies.clear();
  }
}

TEST_F(NoteSaveTest, NoteWindowSendsTheRecordAndDoesNotSync) {
  struct PopupHost : NoteHost {
    QString winName() const override { return "popup1"; }
  };
  NoteHost::install(std::make_unique<PopupHost>());
  NoteItem::Ptr item = storedNote("w", {"a"});
  item->isPopup = true;
  NoteData &data = open(item);
  NoteEditState &edit = view(data);
  int syncs = env.syncs;
  type(data, 0, "x");
  ASSERT_TRUE(save(edit));
  EXPECT_EQ(host().told.front(), "mainKnowUpdate");
  EXPECT_EQ(env.syncs, syncs);
}

TEST_F(NoteSaveTest, UploadTakesTenMebibytesAndNoMore) {
  NoteData &data = open(storedNote("u", {"a"}));
  NoteEditState &edit = view(data);
  QString big = tmp.filePath("big.bin");
  QFile f(big);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_TRUE(f.resize(NoteEditState::kUploadMaxBytes + 1));
  f.close();
  EXPECT_FALSE(runTask(edit.doUpload(big)));
  EXPECT_EQ(host().told.back(), "File upload|You cannot upload files over 10Mb.");
  ASSERT_TRUE(f.resize(NoteEditState::kUploadMaxBytes));
  EXPECT_TRUE(runTask(edit.doUpload(big)));
}

// Two views of one note (the note screen's editor and another one, as a note window shows)
// see one save state: a save through one is known to the other, which so neither reloads the
// note when the save's own upload is announced nor warns of a change made elsewhere at its
// next save; both hear of every save.
TEST_F(NoteSaveTest, TwoViewsOfANoteShareOneSaveState) {
  NoteItem::Ptr item = storedNote("two", {"a"});
  NoteData &data = open(item);
  NoteEditState &screen = view(data);
  NoteEditState &window = view(data);
  int screenSaves = 0, windowSaves = 0;
  QObject::connect(&screen, &NoteEditState::saved, [&] { ++screenSaves; });
  QObject::connect(&window, &NoteEditState::saved, [&] { ++windowSaves; });
  EXPECT_EQ(&screen.lastSeen, &window.lastSeen);

  type(data, 0, "x");
  ASSERT_TRUE(save(screen));
  EXPECT_FALSE(data.unsaved());
  // The save's upload: the server's revision lands in the item and is announced.
  item->revUpdate(9);
  item->lastUpload = NoteItem::Upload{9, item->rec.mts};
  NoteController *before = data.controller();
  item->notifier.noti(item.get());
  QCoreApplication::processEvents();
  EXPECT_EQ(data.controller(), before);
  EXPECT_EQ(window.lastSeen.srev, 9);

  type(data, 1, "y");
  ASSERT_TRUE(save(window));
  EXPECT_EQ((*item->data)["root"]["l"][0]["c"][0], "xya");
  EXPECT_TRUE(host().told.empty());
  EXPECT_EQ(data.controller(), before);
  EXPECT_EQ(screenSaves, 2);
  EXPECT_EQ(windowSaves, 2);
}

// A save of the note's own: the button's binding, without going through a view.
TEST_F(NoteSaveTest, TheNotesOwnSaveIsTheViewsSave) {
  NoteItem::Ptr item = storedNote("own", {"a"});
  NoteData &data = open(item);
  NoteEditState &edit = view(data);
  int saves = 0;
  QObject::connect(&edit, &NoteEditState::saved, [&] { ++saves; });
  type(data, 0, "x");
  EXPECT_TRUE(data.unsaved());
  EXPECT_EQ(runTask(data.doSaveSyncFinish(false)), item.get());
  EXPECT_FALSE(data.unsaved());
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(edit.lastSeen.mts, item->rec.mts);
  EXPECT_EQ(save(edit), nullptr);  // nothing changed since
}

// The note is closed (its editor and data go) while its save waits for the database: the
// write stands, the save ends there without touching what went and tells its caller it stored
// nothing more; the note opened again saves as usual.
TEST_F(NoteSaveTest, ANoteClosedWhileItsSaveWaitsEndsTheSave) {
  NoteItem::Ptr item = storedNote("closing", {"a"});
  NoteData &data = open(item);
  view(data);
  QPointer<NoteData> alive(&data);
  type(data, 0, "x");
  // Another transaction holds the database until the note is closed.
  // An action's signal, not a timer's: awaiting a signal that carries QPrivateSignal trips the
  // sanitizer inside QCoro.
  QAction gate;
  auto hold = [&gate](Txn) -> QCoro::Task<> { co_await qCoro(&gate, &QAction::triggered); };
  QCoro::Task<> holding = Db::g()->trans(hold);
  QCoro::Task<NoteItem *> saving = data.doSaveSyncFinish(false);
  views.clear();
  datas.clear();
  ASSERT_TRUE(alive.isNull());
  QTimer::singleShot(0, &gate, &QAction::trigger);
  runTask(std::move(holding));
  EXPECT_EQ(runTask(std::move(saving)), nullptr);
  EXPECT_EQ((*item->data)["root"]["l"][0]["c"][0], "xa");
  NoteData &again = open(item);
  NoteEditState &edit = view(again);
  type(again, 0, "y");
  EXPECT_EQ(save(edit), item.get());
  EXPECT_EQ((*item->data)["root"]["l"][0]["c"][0], "yxa");
}

TEST_F(NoteSaveTest, NothingIsSavedWithoutFormatRights) {
  NoteData &data = open(storedNote("r", {"a"}));
  NoteEditState &edit = view(data, NoteEdit{nullptr, VxeEditMode::readOnly(), true});
  type(data, 0, "x");
  EXPECT_EQ(save(edit), nullptr);
}

}  // namespace
