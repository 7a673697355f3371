#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/note/sub_note.h"
#include "note_core_fixture.h"
#include "render/render_host.h"
#include "testing/wait_for.h"
#include "vxedit/views/editable_text.h"

namespace {

using NoteDailyTest = NoteCoreTest;

TEST_F(NoteDailyTest, DailyViewSavesOnlyChangedMemosAndKeepsEditsWhenLoadingMore) {
  setting->dailyMemo = true;
  NoteItem::Ptr daily = runTask(prepareNoteItem({.strId = QString("dailyMemo")}));
  ASSERT_EQ(daily.get(), NoteItem::noteItemDaily());
  ASSERT_EQ(daily->dailyItems->size(), 1u);
  NoteItem::Ptr today = daily->dailyItems->front();
  NoteData &data = open(daily);
  NoteEditState &edit = view(data);
  ASSERT_EQ(data.noteDoc->subDocs.size(), 1u);
  auto *memoDoc = static_cast<MyNoteSubDoc *>(data.noteDoc->subDocs[0]);
  EXPECT_EQ(memoDoc->noteItem, today);

  // Nothing changed: nothing written, the group still synchronised.
  int syncs = env.syncs;
  EXPECT_EQ(runTask(edit.doSaveSyncFinish(false)), NoteItem::noteItemDaily());
  EXPECT_EQ(env.syncs, syncs + 1);
  EXPECT_TRUE(cl.lines.join('\n').contains("doSave - 0 daily notes..."));

  // An edit, then the view loads more memos at its top: the edit is saved first, not dropped.
  VxeLine *first = memoDoc->root->first();
  ASSERT_TRUE(first);
  int at = first->docOffset();
  type(data, at, "kept");
  ASSERT_TRUE(memoDoc->changeTime);
  runTask(data.onScroll());
  EXPECT_TRUE(today->data->dump().find("kept") != std::string::npos) << today->data->dump();
  EXPECT_TRUE(bodyText(data).contains("kept"));
}

// Scrolled back to its very top by the wheel, the daily view loads more day memos.
TEST_F(NoteDailyTest, TheWheelToTheTopOfTheDailyViewLoadsMoreMemos) {
  setting->dailyMemo = true;
  NoteItem::Ptr daily = runTask(prepareNoteItem({.strId = QString("dailyMemo")}));
  NoteItem::Ptr today = daily->dailyItems->front();
  QStringList lines;
  for (int i = 0; i < 80; ++i) lines << QStringLiteral("line %1").arg(i);
  today->data = rootData(today->getName(), lines);
  today->attrSetInt(FieldDefInt::ver, 5);
  NoteData &data = open(daily);
  NoteEditState &edit = view(data);
  const MyNoteDoc *before = data.noteDoc.get();
  VxeEditableText *text = edit.editor()->textView();
  text->verticalScrollBar()->setValue(3 * RenderHost::kWheelNotchPx);
  ASSERT_GT(data.controller()->scrollController.offset(), 0);
  EXPECT_EQ(data.noteDoc.get(), before);  // away from the top nothing loads
  QWheelEvent wheel(QPointF(300, 200), text->host()->mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  ASSERT_TRUE(waitFor([&] {
    if (data.noteDoc.get() != before) return true;
    QApplication::sendEvent(text->host(), &wheel);
    CoClock::advance(200);
    return false;
  }));
  EXPECT_TRUE(bodyText(data).contains("line 79"));
}

TEST_F(NoteDailyTest, DailyViewReplacesOnlyTheChangedCleanMemo) {
  setting->dailyMemo = true;
  NoteItem::Ptr daily = runTask(prepareNoteItem({.strId = QString("dailyMemo")}));
  NoteItem::Ptr today = daily->dailyItems->front();
  NoteData &data = open(daily);
  view(data);
  today->data = rootData(today->getName(), {"from another device"});
  today->revUpdate(today->attrGetInt(FieldDefInt::srev) + 1);
  today->notifier.noti(today.get());
  QCoreApplication::processEvents();
  EXPECT_TRUE(bodyText(data).contains("from another device")) << bodyText(data).toStdString();
  EXPECT_EQ(static_cast<MyNoteSubDoc *>(data.noteDoc->subDocs[0])->noteItem, today);
}

// A day memo that came into the view when it loaded more memos reloads, as those shown first
// do, when another device changes it.
TEST_F(NoteDailyTest, AMemoLoadedByScrollingReloadsWhenChangedElsewhere) {
  setting->dailyMemo = true;
  const QDate yesterday = nowLocal().date().addDays(-1);
  NoteItem::Ptr older = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    NoteItem *year = co_await root().dayMemoYear(t, yesterday);
    co_return co_await year->memoDayGetSafe(t, yesterday, true);
  });
  ASSERT_TRUE(older);
  NoteItem::Ptr daily = runTask(prepareNoteItem({.strId = QString("dailyMemo")}));
  ASSERT_EQ(daily->dailyItems->size(), 1u);  // an empty memo of another day is not shown
  NoteData &data = open(daily);
  view(data);
  older->data = rootData(older->getName(), {"written yesterday"});
  older->attrSetInt(FieldDefInt::ver, 5);
  txn([&](Txn t) -> QCoro::Task<> { co_await older->doUpdate(t); });
  runTask(data.onScroll());
  ASSERT_EQ(daily->dailyItems->size(), 2u);
  ASSERT_TRUE(bodyText(data).contains("written yesterday")) << bodyText(data).toStdString();
  older->data = rootData(older->getName(), {"changed elsewhere"});
  older->revUpdate(older->attrGetInt(FieldDefInt::srev) + 1);
  older->notifier.noti(older.get());
  QCoreApplication::processEvents();
  EXPECT_TRUE(bodyText(data).contains("changed elsewhere")) << bodyText(data).toStdString();
}

// In the developer-debug mode the daily view's memos are in the replay twin like any note's
// lines: edits in them replay clean, and a memo replaced from elsewhere starts the twin again.
TEST_F(NoteDailyTest, DailyViewHasItsReplayTwinInDeveloperDebugMode) {
  QFile cfg(setting->settingPath());
  ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
  cfg.write("mode:\n  dev: true\n  debug: true\n");
  cfg.close();
  runTask(setting->cfgDevLoad());
  ASSERT_TRUE(setting->isDevDebug());
  setting->dailyMemo = true;
  NoteItem::Ptr daily = runTask(prepareNoteItem({.strId = QString("dailyMemo")}));
  NoteItem::Ptr today = daily->dailyItems->front();
  NoteData &data = open(daily);
  view(data);
  VxeDoc *twin = data.noteDoc->replayTwin();
  ASSERT_TRUE(twin);
  EXPECT_EQ(twin->subDocs.size(), data.noteDoc->subDocs.size());
  // Loading more memos at the top makes a new document, with a twin of its own.
  runTask(data.onScroll());
  ASSERT_TRUE(data.noteDoc->replayTwin());
  EXPECT_EQ(data.noteDoc->replayTwin()->subDocs.size(), data.noteDoc->subDocs.size());

  auto *memoDoc = static_cast<MyNoteSubDoc *>(data.noteDoc->subDocs[0]);
  type(data, memoDoc->root->first()->docOffset(), "typed");
  std::optional<ReplayDiff> diff = data.noteDoc->testCheck();
  EXPECT_FALSE(diff) << diff->what.toStdString() << "\n"
                     << diff->twinWindow.toStdString() << "\n"
                     << diff->docWindow.toStdString();

  // Another device's version of a clean memo replaces it without a record.
  memoDoc->changeClear();
  today->data = rootData(today->getName(), {"from another device"});
  today->revUpdate(today->attrGetInt(FieldDefInt::srev) + 1);
  today->notifier.noti(today.get());
  QCoreApplication::processEvents();
  ASSERT_TRUE(bodyText(data).contains("from another device"));
  type(data, data.noteDoc->subDocs[0]->root->first()->docOffset(), "again");
  EXPECT_EQ(data.noteDoc->testCheck(), std::nullopt);
}

TEST_F(NoteDailyTest, ScrollAndCaretAreKeptPerWindowKind) {
  NoteItem::Ptr item = storedNote("s", {"abc", "def"});
  NoteData &data = open(item);
  NoteEditState &edit = view(data);
  data.controller()->updateSelection(TextSelection::collapsed(2));
  type(data, 0, "x");
  ASSERT_TRUE(runTask(edit.doSaveSyncFinish(false)));
  EXPECT_EQ(item->extraGetIntSafe(ExtraType::stCaretPos, -1), data.controller()->selection().extent);
  EXPECT_EQ(item->extraGetIntSafe(ExtraType::popupCaretPos, -1), -1);

  struct PopupHost : NoteHost {
    QString winName() const override { return "popup1"; }
  };
  NoteHost::install(std::make_unique<PopupHost>());
  item->isPopup = true;
  type(data, 0, "y");
  ASSERT_TRUE(runTask(edit.doSaveSyncFinish(false)));
  EXPECT_GE(item->extraGetIntSafe(ExtraType::popupCaretPos, -1), 0);
  bool sent = false;
  for (const QString &t : host().told) sent = sent || t.startsWith("mainUpdateExtra|");
  EXPECT_TRUE(sent);
}

TEST_F(NoteDailyTest, SubNoteKindFollowsItsParent) {
  NoteItem::Ptr parentNote = storedNote("p", {"a"});
  NoteItem::Ptr child = runTask(subNoteCreate(parentNote.get(), "child"));
  EXPECT_EQ(child->rec.ktype, NoteType::noteSub);
  EXPECT_EQ(child->getName(), "child");
  EXPECT_EQ((*child->data)["lines"][0]["c"][0], "child");

  NoteItem *month = txn([&](Txn t) { return root().memoMonthForce(t, QDate(2024, 3, 5)); });
  Json memoData = rootData("memo", {"a"});
  NoteItem::Ptr memo = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    QString name = QStringLiteral("memo");
    NoteItem::Ptr m = co_await month->noteAdd(t, NoteType::kn, NoteClass::m, std::move(name), memoData);
    co_await m->doAdd(t);
    co_return m;
  });
  EXPECT_EQ(runTask(subNoteCreate(memo.get(), ""))->rec.ktype, NoteType::memoSub);
}

}  // namespace
