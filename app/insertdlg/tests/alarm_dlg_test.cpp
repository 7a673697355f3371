// The alarm dialog, reached from the note controller's alarm command and from an alarm item
// through the editor bridge, with its rows of the alarm table.
#include <QLineEdit>

#include "app/guarded.h"
#include "app/insertdlg/alarm_dlg.h"
#include "app/note/vxedit_tunnel.h"
#include "cobase/clock.h"
#include "insert_dlg_fixture.h"
#include "vxdoc/core/content.h"
#include "vxnet/record_alarm.h"

namespace {

class AlarmDlgTest : public InsertDlgTest {
 protected:
  void TearDown() override {
    CoClock::setReal();
    InsertDlgTest::TearDown();
  }
  QList<RecordAlarm> rows(const QString &gsId) {
    return txn([&](Txn t) -> QCoro::Task<QList<RecordAlarm>> { co_return alarmGet(t, gsId); });
  }
};

int alarmIndex(VxeLine *line) {
  const Content &c = line->content();
  for (size_t i = 0; i < c.size(); ++i)
    if (!c[i].isText() && c[i].map().value("itype", "") == "alarm") return int(i);
  return -1;
}

TEST(AlarmTimeLeft, ReadsAsDaysHoursAndMinutes) {
  const std::pair<qint64, const char *> cases[] = {
      {90 * 60, "01:30"}, {2 * 86400 + 3 * 3600 + 5 * 60, "2D 03:05"}, {59, "00:00"}, {86400, "1D 00:00"}};
  for (const auto &[secs, text] : cases) EXPECT_EQ(d2s(secs), text) << secs;
}

TEST_F(AlarmDlgTest, InsertAddsTheItemAndItsRowAndDeleteRemovesBoth) {
  // 14:05:37.4 local time.
  const QDateTime start(QDate(2026, 3, 2), QTime(14, 5, 37, 400));
  CoClock::setManual(start.toMSecsSinceEpoch());
  NoteData &data = open(storedNote("a", {"call"}));
  view(data);
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  data.controller()->updateSelection(TextSelection::collapsed(line->docOffset() + 4));
  EXPECT_TRUE(data.controller()->handleAction(VxeAction::alarm, nullptr));
  InsertAlarm *dlg = form<InsertAlarm>();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->timeField->text(), "14:05");
  EXPECT_EQ(dlg->leftField->text(), "Passed");  // the whole second lies just before now
  dlg->add(3600);
  EXPECT_EQ(dlg->timeField->text(), "15:05");
  EXPECT_EQ(dlg->leftField->text(), "00:59");
  dlg->nameField->setText("meeting");
  EXPECT_TRUE(runTask(dlg->handleCreate()));
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));

  const int index = alarmIndex(line);
  ASSERT_EQ(index, 1);  // after the text "call"
  const LineItemAlarm alarm = LineItemAlarm::fromJson(line->content()[size_t(index)].map());
  EXPECT_EQ(alarm.name, "meeting");
  EXPECT_TRUE(line->attrGetBool(LineAttr::alarmMark));
  const QString gsId = data.item->gsId();
  QList<RecordAlarm> stored = rows(gsId);
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].id, alarm.id);
  EXPECT_EQ(stored[0].attr["lineUid"], 2);
  EXPECT_EQ(stored[0].attr["name"], "meeting");

  // The item's own button opens it again through the bridge.
  VxeditTunnel tunnel;
  bool closed = false;
  appSpawn([](VxeditTunnel &t, QString id, VxeLine *l, int i, Json item, VxeController *c,
              bool &done) -> QCoro::Task<> {
    co_await t.popupAlarmModify(nullptr, id, l, i, item, c);
    done = true;
  }(tunnel, gsId, line, index, line->content()[size_t(index)].map(), data.controller(), closed));
  InsertAlarm *again = form<InsertAlarm>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->nameField->text(), "meeting");
  EXPECT_EQ(again->timeField->text(), "15:05");
  runTask(again->handleDelete());
  ASSERT_TRUE(waitFor([&] { return closed; }));
  EXPECT_EQ(alarmIndex(line), -1);
  EXPECT_TRUE(rows(gsId).isEmpty());
}

TEST_F(AlarmDlgTest, AWeeklyAlarmNeedsADayAndModifyWritesTheItemOnly) {
  NoteData &data = open(storedNote("a", {"x"}));
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  const QDateTime at = QDateTime::currentDateTime();
  line->contentInsertAlarm(0, 0, "w", at, AlarmMode::onetime, WeekInt{});
  const int index = alarmIndex(line);
  InsertAlarm::Args args;
  args.gsId = data.item->gsId();
  args.line = NoteLineRef(&data, line);
  args.add = false;
  args.idx = index;
  args.node = line->content()[size_t(index)].map();
  InsertAlarm dlg(args, &window);
  dlg.modeSet(AlarmMode::week);
  EXPECT_EQ(dlg.selDate.toMSecsSinceEpoch(), at.toMSecsSinceEpoch());  // kept over a change of mode
  dlg.dayToggle(0);
  dlg.dayToggle(0);
  EXPECT_EQ(dlg.week.week, 0);  // Monday twice: as it was

  bool done = true;
  appSpawn([](InsertAlarm &d, bool &out) -> QCoro::Task<> { out = co_await d.handleCreate(); }(dlg, done));
  ASSERT_TRUE(waitFor([&] { return topShows("Choose the day of the week for the alarm."); }));
  cuTopDialog(&window)->closeWith();
  ASSERT_TRUE(waitFor([&] { return !done; }));
  EXPECT_EQ(LineItemAlarm::fromJson(line->content()[size_t(index)].map()).mode, "onetime");

  dlg.dayToggle(0);
  dlg.dayToggle(2);
  EXPECT_TRUE(runTask(dlg.handleCreate()));
  const LineItemAlarm changed = LineItemAlarm::fromJson(line->content()[size_t(index)].map());
  EXPECT_EQ(changed.mode, "week");
  EXPECT_EQ(changed.week.week, 0x01 | 0x04);
  EXPECT_TRUE(rows(data.item->gsId()).isEmpty());  // the note model writes the row
}

}  // namespace

namespace {

// A clean note changed elsewhere is read anew while the dialog is open: the alarm goes into the
// reloaded line of the same uid with its row, or nowhere (and no row) once that line is gone.
TEST_F(AlarmDlgTest, ANoteReadAnewWhileTheDialogIsOpenTakesTheAlarmOnItsLineOrNothing) {
  NoteData &data = open(storedNote("a", {"call"}));
  NoteEditState &edit = view(data);
  const QString gsId = data.item->gsId();
  auto openOn = [&](qint64 uid) {
    data.controller()->updateSelection(TextSelection::collapsed(lineOf(data, uid)->docOffset() + 4));
    EXPECT_TRUE(data.controller()->handleAction(VxeAction::alarm, nullptr));
    return form<InsertAlarm>();
  };
  InsertAlarm *dlg = openOn(2);
  ASSERT_TRUE(dlg);
  reload(data, edit, {"call me"});
  dlg->nameField->setText("meeting");
  EXPECT_TRUE(runTask(dlg->handleCreate()));
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  ASSERT_GE(alarmIndex(lineOf(data, 2)), 0);
  EXPECT_TRUE(lineOf(data, 2)->attrGetBool(LineAttr::alarmMark));
  QList<RecordAlarm> stored = rows(gsId);
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].attr["lineUid"], 2);

  dlg = openOn(2);
  ASSERT_TRUE(dlg);
  reload(data, edit, {"other text"}, 7);
  EXPECT_TRUE(runTask(dlg->handleCreate()));
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  EXPECT_EQ(alarmIndex(lineOf(data, 7)), -1);
  EXPECT_EQ(rows(gsId).size(), 1);
}

}  // namespace

namespace {

// The dialog closed while its alarm's row waits for the database: the item and the line's mark
// are in the note already, the row follows, and nothing of the closed dialog is touched.
TEST_F(AlarmDlgTest, ADialogClosedWhileItsRowIsStoredLeavesTheItemAndTheRow) {
  NoteData &data = open(storedNote("a", {"call"}));
  view(data);
  data.controller()->updateSelection(TextSelection::collapsed(lineOf(data, 2)->docOffset() + 4));
  EXPECT_TRUE(data.controller()->handleAction(VxeAction::alarm, nullptr));
  QPointer<InsertAlarm> dlg = form<InsertAlarm>();
  ASSERT_TRUE(dlg);
  bool released = false;
  ASSERT_TRUE(holdDatabase(released));
  appSpawn([](InsertAlarm *d) -> QCoro::Task<> {
    const bool done = co_await d->handleCreate();
    (void)done;
  }(dlg));
  // The note has the alarm at once; only its row waits for the database.
  EXPECT_GE(alarmIndex(lineOf(data, 2)), 0);
  EXPECT_TRUE(lineOf(data, 2)->attrGetBool(LineAttr::alarmMark));
  cuTopDialog(&window)->closeWith();
  ASSERT_TRUE(deleted(dlg));
  released = true;
  ASSERT_TRUE(waitFor([&] { return rows(data.item->gsId()).size() == 1; }));
  EXPECT_GE(alarmIndex(lineOf(data, 2)), 0);
  EXPECT_TRUE(lineOf(data, 2)->attrGetBool(LineAttr::alarmMark));
}

}  // namespace
