// The alarm engine: which alarms come due in a check, one sound and one notification after the
// other per check, and the last-check time that keeps an alarm from being shown twice.
#include <qcoro/qcorotimer.h>

#include <QProgressBar>

#include "app/guarded.h"
#include "app/insertdlg/alarm_mng.h"
#include "app/insertdlg/noti_alarm_dlg.h"
#include "app/note/vxedit_tunnel.h"
#include "cobase/clock.h"
#include "fake_alarm_player.h"
#include "insert_dlg_fixture.h"
#include "vxstore/lconfig_item.h"

namespace {

class AlarmMngTest : public InsertDlgTest {
 protected:
  void SetUp() override {
    InsertDlgTest::SetUp();
    if (HasFatalFailure()) return;
    engine.soundPlay = [this]() -> QCoro::Task<> {
      ++sounds;
      co_return;
    };
    engine.foreground = [this]() -> QCoro::Task<> {
      ++foregrounds;
      co_return;
    };
    engine.notify = [this](RecordAlarm alarm, QString, VxeLine *line) -> QCoro::Task<> {
      shown.push_back({alarm.id, line ? line->text() : QString()});
      co_return;
    };
  }
  void TearDown() override {
    CoClock::setReal();
    InsertDlgTest::TearDown();
  }
  static qint64 ms(const QDateTime &t) { return t.toMSecsSinceEpoch(); }
  void at(const QDateTime &t) { CoClock::setManual(ms(t)); }
  void lastCheck(const QDateTime &t) {
    txn([&](Txn tx) -> QCoro::Task<bool> {
      Db::g()->lconfigUpdateLong(tx, LConfigItem::alarmLastTs, ms(t));
      co_return true;
    });
  }
  qint64 lastCheck() {
    return txn([&](Txn tx) -> QCoro::Task<qint64> {
      co_return Db::g()->lconfigGetLong(tx, LConfigItem::alarmLastTs, -1);
    });
  }
  /// An alarm row of `note`'s line 2.
  void row(NoteItem &note, qint64 id, const QString &type, const QDateTime &when, int week = 0) {
    const QString gsId = note.gsId();
    txn([&](Txn tx) -> QCoro::Task<bool> {
      alarmAdd(tx, gsId, LineItemAlarm{id, "n", when, type.toStdString(), WeekInt{week}}, 2);
      co_return true;
    });
  }

  AlarmMng engine;
  int sounds = 0, foregrounds = 0;
  std::vector<std::pair<qint64, QString>> shown;
};

const QDate kMonday(2026, 3, 2);

TEST_F(AlarmMngTest, NothingDueMakesNoSoundNoWindowAndNoDialog) {
  NoteItem::Ptr note = storedNote("a", {"line"});
  at(QDateTime(kMonday, QTime(10, 0)));
  lastCheck(QDateTime(kMonday, QTime(9, 0)));
  row(*note, 1, "onetime", QDateTime(kMonday, QTime(11, 0)));
  row(*note, 2, "week", QDateTime(kMonday, QTime(10, 30)), 0x01);
  runTask(engine.doProc());
  EXPECT_EQ(sounds, 0);
  EXPECT_EQ(foregrounds, 0);
  EXPECT_TRUE(shown.empty());
}

TEST_F(AlarmMngTest, DueAlarmsSoundOnceShowEachInTurnAndAreNotShownAgain) {
  NoteItem::Ptr note = storedNote("a", {"call the bank"});
  lastCheck(QDateTime(kMonday, QTime(10, 0)));
  row(*note, 1, "onetime", QDateTime(kMonday, QTime(10, 5)));
  row(*note, 2, "week", QDateTime(kMonday.addDays(-14), QTime(10, 3)), 0x01 | 0x04);  // Monday, Wednesday
  row(*note, 3, "month", QDateTime(kMonday, QTime(10, 4)));
  row(*note, 4, "week", QDateTime(kMonday, QTime(10, 2)), 0);  // no day
  at(QDateTime(kMonday, QTime(10, 6)));
  runTask(engine.doProc());
  EXPECT_EQ(sounds, 1);
  EXPECT_EQ(foregrounds, 2);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].first, 1);  // one-time alarms come first
  EXPECT_EQ(shown[1].first, 2);
  EXPECT_EQ(shown[0].second, "call the bank");
  EXPECT_EQ(lastCheck(), ms(QDateTime(kMonday, QTime(10, 5))));

  shown.clear();
  at(QDateTime(kMonday, QTime(10, 7)));
  runTask(engine.doProc());
  EXPECT_TRUE(shown.empty());

  // Tuesday: no weekly alarm; Wednesday 10:03 it comes again.
  at(QDateTime(kMonday.addDays(1), QTime(11, 0)));
  runTask(engine.doProc());
  EXPECT_TRUE(shown.empty());
  at(QDateTime(kMonday.addDays(2), QTime(10, 4)));
  runTask(engine.doProc());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, 2);
}

TEST_F(AlarmMngTest, TwoDueAlarmsPlayTheToneOnceAndTheNotificationsWaitForItToBegin) {
  // The tone begins late in the first check and never in the second: each check plays once,
  // shows nothing before the tone has begun or the beep stood in, and then shows both alarms.
  auto fake = std::make_unique<FakeAlarmPlayer>();
  FakeAlarmPlayer *player = fake.get();
  AlarmSound sound(std::move(fake), kAlarmTone);
  int beeps = 0;
  sound.beep = [&] { ++beeps; };
  engine.soundPlay = [&] {
    ++sounds;
    return sound.play();
  };
  NoteItem::Ptr note = storedNote("a", {"x"});
  for (const bool begins : {true, false}) {
    SCOPED_TRACE(begins ? "begins" : "never begins");
    const QDate day = kMonday.addDays(begins ? 0 : 7);
    lastCheck(QDateTime(day, QTime(10, 0)));
    row(*note, begins ? 1 : 3, "onetime", QDateTime(day, QTime(10, 1)));
    row(*note, begins ? 2 : 4, "onetime", QDateTime(day, QTime(10, 2)));
    at(QDateTime(day, QTime(10, 3)));
    shown.clear();
    foregrounds = 0;
    bool done = false;
    QCoro::Task<> check = [](AlarmMng &e, bool &flag) -> QCoro::Task<> {
      co_await e.doProc();
      flag = true;
    }(engine, done);
    ASSERT_TRUE(waitFor([&] { return player->plays.size() == (begins ? 1 : 2); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(foregrounds, 0);
    EXPECT_TRUE(shown.empty());
    if (begins) {
      player->started();
    } else {
      CoClock::advance(AlarmSound::kBoundMs);
    }
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(sounds, begins ? 1 : 2);
    EXPECT_EQ(player->plays.size(), begins ? 1 : 2);
    EXPECT_EQ(beeps, begins ? 0 : 1);
    EXPECT_EQ(shown.size(), 2u);
  }
}

// A notification of a weekly alarm left open past midnight: the last check is the occurrence of
// the day the check ran, not of the day the notification closed, so the next day's alarms come.
TEST_F(AlarmMngTest, AWeeklyAlarmClosedOnTheNextDayLeavesThatDaysAlarmsDue) {
  NoteItem::Ptr note = storedNote("a", {"x"});
  const QDate tuesday = kMonday.addDays(1);
  lastCheck(QDateTime(kMonday, QTime(22, 0)));
  row(*note, 1, "week", QDateTime(kMonday.addDays(-7), QTime(23, 0)), 0x01 | 0x02);  // Monday, Tuesday
  row(*note, 2, "onetime", QDateTime(tuesday, QTime(8, 0)));
  at(QDateTime(kMonday, QTime(23, 30)));
  engine.notify = [this](RecordAlarm alarm, QString, VxeLine *) -> QCoro::Task<> {
    shown.push_back({alarm.id, QString()});
    at(QDateTime(kMonday.addDays(1), QTime(0, 10)));  // closed after midnight
    co_return;
  };
  runTask(engine.doProc());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(lastCheck(), ms(QDateTime(kMonday, QTime(23, 0))));

  shown.clear();
  at(QDateTime(tuesday, QTime(8, 1)));
  runTask(engine.doProc());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, 2);
  at(QDateTime(tuesday, QTime(23, 1)));
  runTask(engine.doProc());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].first, 1);  // and Tuesday's own occurrence of the weekly alarm
}

TEST_F(AlarmMngTest, TheBoundariesOfTheWindowAreNotDue) {
  const QDateTime now(kMonday, QTime(10, 0)), last(kMonday, QTime(9, 0));
  struct Case {
    const char *type;
    QDateTime when;
    int week;
    bool due;
  } cases[] = {
      {"onetime", now, 0, false},  // exactly now: the next check
      {"onetime", last, 0, false},
      {"onetime", now.addSecs(-1), 0, true},
      {"week", QDateTime(kMonday.addDays(-7), QTime(9, 30)), 0x01, true},
      {"week", QDateTime(kMonday.addDays(-7), QTime(9, 30)), 0x02, false},
      {"month", now.addSecs(-60), 0, false},
  };
  for (const Case &c : cases) {
    RecordAlarm r{"u.0.1", 1, c.type, c.when, Json{{"week", c.week}}};
    EXPECT_EQ(AlarmMng::isDue(r, last, now), c.due) << c.type << " " << c.when.toString().toStdString();
  }
}

TEST_F(AlarmMngTest, WithoutALastCheckTheDayBeforeIsShownAndAGoneNoteIsPassedOver) {
  NoteItem::Ptr note = storedNote("a", {"x"});
  at(QDateTime(kMonday, QTime(10, 0)));
  row(*note, 1, "onetime", QDateTime(kMonday.addDays(-1), QTime(11, 0)));  // 23 hours before
  row(*note, 2, "onetime", QDateTime(kMonday.addDays(-2), QTime(9, 0)));   // before the day
  RecordAlarm gone{"u.0.99999", 3, "onetime", QDateTime(kMonday, QTime(9, 0)), Json{{"lineUid", 2}}};
  txn([&](Txn tx) -> QCoro::Task<bool> {
    alarmAdd(tx, gone.groupId, LineItemAlarm{3, "g", gone.at, "onetime", WeekInt{}}, 2);
    co_return true;
  });
  runTask(engine.doProc());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, 1);
  EXPECT_EQ(lastCheck(), ms(gone.at));  // passed over, and not shown again
}

// The engine goes with its core, which may go while a check waits for a notification to close
// (a logout restarts the core): the check ends there. It neither moves the last-check time, in
// whatever database is the current one by then, nor shows the next alarm from a freed engine.
TEST_F(AlarmMngTest, AnEngineDroppedWhileANotificationShowsEndsItsCheck) {
  NoteItem::Ptr note = storedNote("a", {"x"});
  const QDateTime before(kMonday, QTime(10, 0));
  lastCheck(before);
  row(*note, 1, "onetime", QDateTime(kMonday, QTime(10, 1)));
  row(*note, 2, "onetime", QDateTime(kMonday, QTime(10, 2)));
  at(QDateTime(kMonday, QTime(10, 3)));
  auto dropped = std::make_unique<AlarmMng>();
  dropped->soundPlay = engine.soundPlay;
  dropped->foreground = engine.foreground;
  bool closed = false;  // the notification's dialog
  int notified = 0;
  // The wait keeps what it reads in its own frame: the closure goes with the dropped engine.
  dropped->notify = [&](RecordAlarm, QString, VxeLine *) {
    ++notified;
    return [](const bool *shut) -> QCoro::Task<> {
      const std::chrono::milliseconds pause(5);
      while (!*shut) co_await QCoro::sleepFor(pause);
    }(&closed);
  };
  bool done = false;
  QCoro::Task<> check = [](AlarmMng &e, bool &flag) -> QCoro::Task<> {
    co_await e.doProc();
    flag = true;
  }(*dropped, done);
  ASSERT_TRUE(waitFor([&] { return notified == 1; }));
  dropped.reset();
  closed = true;
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(lastCheck(), ms(before));
}

}  // namespace

namespace {

using NotiAlarmTest = InsertDlgTest;

TEST_F(NotiAlarmTest, ShowsTheNoteOnceLoadedAndGotoOpensItAtTheAlarmsLine) {
  VxeTunnel::install(std::make_unique<VxeditTunnel>());
  NoteItem::Ptr note = storedNote("Bank", {"call the bank"});
  NoteData &data = open(note);
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  RecordAlarm alarm{note->gsId(), 7, "onetime", QDateTime(QDate(2026, 3, 2), QTime(10, 5)), Json::object()};
  bool closed = false;
  appSpawn([](QWidget *ctx, RecordAlarm a, VxeLine *l, bool &done) -> QCoro::Task<> {
    const QString gsId = a.groupId;
    co_await popupNotiAlarm(ctx, a, gsId, l);
    done = true;
  }(&window, alarm, line, closed));
  NotiAlarm *dlg = form<NotiAlarm>();
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(!dlg->loaded() || dlg->progress->isHidden());
  ASSERT_TRUE(waitFor([&] { return dlg->loaded(); }));
  EXPECT_EQ(dlg->nameLabel->text(), "Bank");
  EXPECT_TRUE(topShows("call the bank"));
  EXPECT_TRUE(topShows("2026-03-02 10:05"));
  dlg->gotoNote();
  ASSERT_TRUE(waitFor([&] { return closed; }));
  ASSERT_TRUE(waitFor([&] { return !host().told.empty(); }));
  EXPECT_EQ(host().told.back(), "openNote|" + note->strId() + "|2|-");
  VxeTunnel::install(nullptr);
}

}  // namespace
