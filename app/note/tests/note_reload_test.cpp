#include <QtTest/QTest>
#include "note_core_fixture.h"
#include "render/render_host.h"
#include "testing/wait_for.h"
#include "vxedit/views/editable_text.h"

namespace {

using NoteReloadTest = NoteCoreTest;

// What the store does when it applies another device's version: new content and a higher
// revision, the record time from that device's clock (here in the past).
void remoteChange(NoteItem &item, const Json &data, qint64 rev) {
  item.data = data;
  item.revUpdate(rev);
  item.rec.mts = QDateTime::fromSecsSinceEpoch(1000);
  item.notifier.noti(&item);
}

TEST_F(NoteReloadTest, CleanNoteReloadsKeepingTheCaretLine) {
  NoteItem::Ptr item = storedNote("c", {"first", "second"});
  NoteData &data = open(item);
  NoteEditState &edit = view(data);
  VxeLine *second = data.noteDoc->rootSubDoc()->lineByUid(3);
  data.controller()->updateSelection(TextSelection::collapsed(second->docOffset() + 2));
  remoteChange(*item, rootData("c", {"changed first line", "second"}), 9);
  QCoreApplication::processEvents();
  EXPECT_TRUE(bodyText(data).startsWith("changed first line"));
  VxeLine *again = data.noteDoc->rootSubDoc()->lineByUid(3);
  EXPECT_EQ(data.controller()->selection().extent, again->docOffset() + 2);
  EXPECT_EQ(edit.lastSeen.srev, 9);
}

TEST_F(NoteReloadTest, EditedNoteWarnsOncePerVersionAndKeepsTheEdit) {
  NoteItem::Ptr item = storedNote("d", {"mine"});
  NoteData &data = open(item);
  NoteEditState &edit = view(data);
  data.noteDoc->doReplace(1, 2, "x", 1, std::nullopt);  // "mine" becomes "mxe"
  const QString warning =
      "Warning|This note is modified on other device. You can see the changed note on history dialog.";
  // The other device changed the same text: nothing can be merged.
  remoteChange(*item, rootData("d", {"mYne"}), 9);
  remoteChange(*item, rootData("d", {"mYne"}), 9);
  QCoreApplication::processEvents();
  EXPECT_EQ(std::count(host().told.begin(), host().told.end(), warning), 1);
  EXPECT_TRUE(bodyText(data).startsWith("mxe")) << bodyText(data).toStdString();
  remoteChange(*item, rootData("d", {"mZne"}), 10);
  QCoreApplication::processEvents();
  EXPECT_EQ(std::count(host().told.begin(), host().told.end(), warning), 2);
  (void)edit;
}

// Our own save announces the item too; the editor knows that version and does nothing.
TEST_F(NoteReloadTest, OwnSaveChangesNothing) {
  NoteItem::Ptr item = storedNote("o", {"a"});
  NoteData &data = open(item);
  NoteEditState &edit = view(data);
  type(data, 0, "x");
  ASSERT_TRUE(runTask(edit.doSaveSyncFinish(false)));
  NoteController *before = data.controller();
  item->notifier.noti(item.get());
  QCoreApplication::processEvents();
  EXPECT_EQ(data.controller(), before);
  EXPECT_TRUE(host().told.empty());
}

// Another device renamed the open note: its title row shows the new name, as its body shows
// the new text; a title being renamed here keeps what was typed in it.
TEST_F(NoteReloadTest, ARenameElsewhereReachesTheTitleUnlessItIsEditedHere) {
  for (const bool editedHere : {false, true}) {
    SCOPED_TRACE(editedHere ? "title edited here" : "title untouched");
    NoteItem::Ptr item = storedNote("Trip", {"tent"});
    NoteData &data = open(item);
    view(data);
    VxeLine *title = data.titleDoc->root()->first();
    ASSERT_EQ(title->text(), "Trip");
    if (editedHere)
      data.titleDoc->doReplace(title->docOffset() + 4, 0, "s", title->docOffset() + 4, std::nullopt);
    remoteChange(*item, rootData("Trip in June", {"tent"}), 9);
    QCoreApplication::processEvents();
    title = data.titleDoc->root()->first();
    EXPECT_EQ(title->text(), editedHere ? "Trips" : "Trip in June");
    if (!editedHere) {
      EXPECT_FALSE(data.unsaved());
      EXPECT_TRUE(data.titleDoc->undoList.empty());
    }
  }
}

// A note made in this editor and saved is the store's item from then on, no longer the new-note
// placeholder the editor opened: another device's change of it reloads the editor as for a note
// opened from the list. Typed from the keyboard, as a person makes one.
TEST_F(NoteReloadTest, ANoteMadeHereReloadsWhenChangedElsewhere) {
  NoteData &data = open(runTask(prepareNoteItem({})));
  NoteEditState &edit = view(data);
  RenderHost *host = edit.editor()->textView()->host();
  QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(40, 10));
  QTest::keyClicks(host, QStringLiteral("made here"));
  ASSERT_TRUE(bodyText(data).contains("made here")) << bodyText(data).toStdString();
  ASSERT_TRUE(runTask(edit.doSaveSyncFinish(false)));
  NoteItem::Ptr stored = data.item;
  ASSERT_NE(stored.get(), NoteItem::noteItemNew());
  remoteChange(*stored, rootData("made here", {"changed elsewhere"}), 9);
  QCoreApplication::processEvents();
  EXPECT_TRUE(bodyText(data).contains("changed elsewhere")) << bodyText(data).toStdString();
  EXPECT_EQ(edit.lastSeen.srev, 9);
}

// This editor and another device changed different lines: the other version is merged with
// the edits here, whether it is announced while the editor holds them or only found by the
// save, and the save stores both sides. Nothing is dropped and no warning is needed.
TEST_F(NoteReloadTest, EditsHereAndAVersionMadeElsewhereAreMergedAndSaved) {
  for (const bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "announced" : "found by the save");
    NoteItem::Ptr item = storedNote("m", {"one", "two"});
    NoteData &data = open(item);
    NoteEditState &edit = view(data);
    type(data, 0, "A ");
    item->data = rootData("m", {"one", "two B"});
    item->revUpdate(9);
    item->rec.mts = QDateTime::fromSecsSinceEpoch(1000);
    if (announced) {
      item->notifier.noti(item.get());
      QCoreApplication::processEvents();
      EXPECT_TRUE(bodyText(data).contains("A one")) << bodyText(data).toStdString();
      EXPECT_TRUE(bodyText(data).contains("two B")) << bodyText(data).toStdString();
    }
    ASSERT_TRUE(runTask(edit.doSaveSyncFinish(false)));
    const Json &lines = (*item->data)["root"]["l"];
    EXPECT_EQ(lines[0]["c"][0], "A one");
    EXPECT_EQ(lines[1]["c"][0], "two B");
    EXPECT_TRUE(host().told.empty());
    EXPECT_EQ(edit.lastSeen.srev, 9);
  }
}

// A save moves the base of later merges to the version it stored, however the store wrote it
// (a plain note's content text, an encrypted note sealed): after the save, a version made
// elsewhere from the saved one merges with what was typed since. A base left at the version the
// note was opened with would see both sides change the first line, and merge nothing.
TEST_F(NoteReloadTest, AVersionMadeFromTheSavedOneMergesWithWhatWasTypedSince) {
  for (const bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "plain");
    Json attrs = {{"ver", 5}};
    if (encrypted) attrs["enc"] = true;
    NoteItem::Ptr item = stored("s", rootData("s", {"one", "two"}), attrs);
    if (encrypted) item->password = QString("pw");
    NoteData &data = open(item);
    NoteEditState &edit = view(data);
    VxeSubDoc *sd = data.noteDoc->rootSubDoc();
    type(data, sd->lineByUid(2)->docOffset(), "A ");
    ASSERT_TRUE(runTask(edit.doSaveSyncFinish(false)));
    type(data, sd->lineByUid(3)->docOffset() + 3, " C");
    remoteChange(*item, rootData("s", {"A one X", "two"}), 9);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host().told.empty());
    EXPECT_TRUE(bodyText(data).contains("A one X")) << bodyText(data).toStdString();
    EXPECT_TRUE(bodyText(data).contains("two C")) << bodyText(data).toStdString();
    ASSERT_TRUE(runTask(edit.doSaveSyncFinish(false)));
    const Json &lines = (*item->data)["root"]["l"];
    EXPECT_EQ(lines[0]["c"][0], "A one X");
    EXPECT_EQ(lines[1]["c"][0], "two C");
  }
}

// A long note opens from its stored text, which the editor keeps unparsed as the base of a
// merge: edits here and a version made elsewhere still merge as in a short note.
TEST_F(NoteReloadTest, ALongNoteOpenedFromItsStoredTextMergesAsAShortOne) {
  QStringList texts;
  for (int i = 0; i < 3000; ++i) texts << QStringLiteral("line %1 of a long note").arg(i);
  NoteItem::Ptr made = storedNote("m", texts);
  made->recSave();
  const RecordNote row = made->rec;
  made->recSaveCleanup();
  auto item = std::make_shared<NoteItem>(row);
  item->recLoad();
  ASSERT_NE(item->data.storedText(), nullptr);  // read as the stored text, not parsed
  NoteData &data = open(item);
  view(data);
  type(data, 0, "A ");
  QStringList theirs = texts;
  theirs[1] += " B";
  remoteChange(*item, rootData("m", theirs), 9);
  QCoreApplication::processEvents();
  EXPECT_TRUE(bodyText(data).contains("A line 0 of a long note")) << bodyText(data).left(200).toStdString();
  EXPECT_TRUE(bodyText(data).contains("line 1 of a long note B")) << bodyText(data).left(200).toStdString();
}

// The store took this device's upload of the saved version: only the revision moved. The
// editor keeps its controller, its undo history and what was typed while the upload travelled,
// and warns of nothing.
TEST_F(NoteReloadTest, TheNotesOwnUploadKeepsTheEditorAsItIs) {
  NoteItem::Ptr item = storedNote("u", {"a"});
  NoteData &data = open(item);
  NoteEditState &edit = view(data);
  type(data, 0, "x");
  ASSERT_TRUE(runTask(edit.doSaveSyncFinish(false)));
  NoteController *before = data.controller();
  type(data, 1, "y");  // typed while the upload is on the wire
  item->revUpdate(9);
  item->lastUpload = NoteItem::Upload{9, item->rec.mts};
  item->notifier.noti(item.get());
  QCoreApplication::processEvents();
  EXPECT_EQ(data.controller(), before);
  EXPECT_TRUE(host().told.empty());
  EXPECT_EQ(edit.lastSeen.srev, 9);
  EXPECT_TRUE(bodyText(data).contains("xya"));
  data.noteDoc->actUndoCont(std::nullopt);
  EXPECT_TRUE(bodyText(data).contains("xa"));
  data.noteDoc->actUndoCont(std::nullopt);
  EXPECT_FALSE(bodyText(data).contains("x"));
}

// A reload shows the scripts of the content it loads: those of the old content go.
TEST_F(NoteReloadTest, AReloadReadsTheScriptsOfTheNewContent) {
  Json data0 = rootData("s", {"one", "two"});
  data0["scripts"] = {{"lst",
                       {{{"uid", "abc"},
                         {"rev", 1},
                         {"name", "s"},
                         {"code", "6 * 7"},
                         {"targets", {{{"type", "line"}, {"id", 2}}}}}}}};
  NoteItem::Ptr item = stored("s", data0, Json{{"ver", 5}});
  NoteData &data = open(item);
  view(data);
  ASSERT_EQ(data.noteDoc->scripts.size(), 1u);
  ASSERT_TRUE(waitFor([&] { return data.noteDoc->rootSubDoc()->lineByUid(2)->text() == "42"; }));
  // Saved with the script's result, then changed elsewhere without the script.
  runTask(data.doSaveSyncFinish(false));
  ASSERT_FALSE(data.noteDoc->rootSubDoc()->changeTime);
  remoteChange(*item, rootData("s", {"plain", "two"}), 9);
  QCoreApplication::processEvents();
  ASSERT_TRUE(bodyText(data).contains("plain")) << bodyText(data).toStdString();
  EXPECT_TRUE(data.noteDoc->scripts.empty());
  EXPECT_FALSE(data.noteDoc->rootSubDoc()->changeTime);  // reading is no edit
  // And a version that brings a script brings it into the list.
  Json data1 = rootData("s", {"again", "two"});
  data1["scripts"] = data0["scripts"];
  remoteChange(*item, data1, 10);
  QCoreApplication::processEvents();
  ASSERT_EQ(data.noteDoc->scripts.size(), 1u);
  EXPECT_EQ(data.noteDoc->scripts[0].code, "6 * 7");
}

// The controller a reload replaced is released once control is back in the event loop, not
// kept until the next reload; the new one stays.
TEST_F(NoteReloadTest, AReloadReleasesTheControllerItReplaced) {
  NoteItem::Ptr item = storedNote("r", {"a"});
  NoteData &data = open(item);
  view(data);
  QPointer<NoteController> first = data.controller();
  remoteChange(*item, rootData("r", {"b"}), 9);
  QCoreApplication::processEvents();
  QPointer<NoteController> second = data.controller();
  ASSERT_NE(second, first);
  ASSERT_TRUE(bodyText(data).contains("b"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_FALSE(second.isNull());
  remoteChange(*item, rootData("r", {"c"}), 10);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
  EXPECT_FALSE(QPointer<NoteController>(data.controller()).isNull());
  EXPECT_TRUE(bodyText(data).contains("c"));
}

// Another device deleted the open note (and, in the second case, its folder) and this device
// pulled the deletions while the note stayed open. The user is told; what is typed and saved
// afterwards is stored as a new note, queued for upload as an addition, in the folder when it is
// still there, else among today's memos, rather than a change of a row that is gone.
TEST_F(NoteReloadTest, ANoteDeletedElsewhereKeepsWhatIsTypedThereAsANewNote) {
  const QString told =
      "Warning|This note was deleted on another device. Saving it keeps your text as a new note.";
  const QString saved = "Warning|This note was deleted on another device. Your text is saved as a new note.";
  for (const bool folderGoneToo : {false, true}) {
    SCOPED_TRACE(folderGoneToo ? "folder deleted too" : "folder kept");
    host().told.clear();
    NoteItem::Ptr folder = add(txn([&](Txn t) { return root().packageNote(t); }), "f", true);
    Json content = rootData("gone", {"first"});
    NoteItem::Ptr item = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
      NoteItem::Ptr n = co_await folder->noteAdd(t, NoteType::kn, NoteClass::n, "gone", content);
      n->attr["ver"] = 5;
      co_await n->doAdd(t);
      co_return n;
    });
    NoteData &data = open(item);
    NoteEditState &edit = view(data);
    const qint64 oldId = item->rec.id;
    txn([&](Txn t) -> QCoro::Task<> {
      co_await note->serverDelete(t, 0, oldId);
      if (folderGoneToo) co_await note->serverDelete(t, 0, folder->rec.id);
    });
    note->changeNoti();
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(host().told.begin(), host().told.end(), told), 1);
    EXPECT_TRUE(bodyText(data).contains("first"));

    type(data, 0, "kept ");
    ASSERT_TRUE(runTask(edit.doSaveSyncFinish(false)));
    const qint64 newId = data.item->rec.id;
    EXPECT_NE(newId, oldId);
    EXPECT_EQ(rowCount(QStringLiteral("id = %1").arg(oldId)), 0);
    EXPECT_EQ(rowCount(QStringLiteral("id = %1 AND content LIKE '%kept first%'").arg(newId)), 1);
    EXPECT_TRUE(history().contains(QStringLiteral("0.%1 ad").arg(newId)))
        << history().join(", ").toStdString();
    EXPECT_EQ(std::count(host().told.begin(), host().told.end(), saved), 1);
    const qint64 parentId = folderGoneToo ? txn([&](Txn t) -> QCoro::Task<qint64> {
      NoteItem *month = co_await root().memoMonthForce(t, nowLocal().date());
      co_return month->rec.id;
    })
                                          : folder->rec.id;
    EXPECT_EQ(data.item->rec.pid, parentId);
    EXPECT_EQ(data.item->parentItem()->rec.id, parentId);
    EXPECT_EQ(rowCount(QStringLiteral("id = %1 AND pid = %2").arg(newId).arg(parentId)), 1);
  }
}

}  // namespace
