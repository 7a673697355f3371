// The to-do tab: the fixed pomodoro column beside the rows of the stored alarms.
#include "app/todo/todo_tab.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/note/tests/note_core_fixture.h"
#include "app/todo/alarm_list.h"
#include "app/todo/pomodoro_widget.h"
#include "testing/contrast.h"
#include "testing/wait_for.h"
#include "vxnet/record_alarm.h"
#include "vxstore/setting_theme.h"

namespace {

class TodoTabTest : public NoteCoreTest {
 protected:
  void addAlarm(const QString &groupId, qint64 id, const char *mode, const QDateTime &at) {
    LineItemAlarm alarm;
    alarm.id = id;
    alarm.name = QStringLiteral("alarm %1").arg(id);
    alarm.at = at;
    alarm.mode = mode;
    txn([&](Txn t) -> QCoro::Task<> {
      alarmAdd(t, groupId, alarm);
      co_return;
    });
  }
  /// The tab, shown, once its alarm list has loaded.
  TodoTab &loadedTab() {
    tab = std::make_unique<TodoTab>();
    tab->resize(800, 400);
    tab->show();
    EXPECT_TRUE(waitFor([&] { return tab->alarms()->rows().has_value(); }));
    return *tab;
  }
  void TearDown() override {
    tab.reset();
    NoteCoreTest::TearDown();
  }
  std::unique_ptr<TodoTab> tab;
  // The fixture's clock stands at 2024-03-05 10:00.
  const QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
};

QStringList texts(const QWidget &w) {
  QStringList out;
  for (auto *label : w.findChildren<QLabel *>()) out << label->text();
  for (auto *button : w.findChildren<QPushButton *>()) out << button->text();
  return out;
}

TEST_F(TodoTabTest, WithoutAlarmsTheListIsEmptyBesideTheFixedPomodoroColumn) {
  TodoTab &t = loadedTab();
  EXPECT_TRUE(t.alarms()->rows()->isEmpty());
  EXPECT_EQ(t.alarms()->list()->count(), 0);
  EXPECT_FALSE(t.alarms()->progress()->isVisible());
  EXPECT_TRUE(t.alarms()->list()->isVisible());
  EXPECT_EQ(t.pomodoro()->width(), 200);
  EXPECT_EQ(texts(*t.pomodoro()), (QStringList{"Current: ", "Work", "Remain: ", "45m", "Work 40m", "Rest 10m",
                                               "Stop", "Del", "Del"}));
  // The buttons are a display only.
  for (auto *button : t.pomodoro()->findChildren<QPushButton *>()) button->click();
  EXPECT_EQ(texts(*t.pomodoro()).size(), 9);
}

// Rows in table order: a past alarm grey (a weekly one too, though it rings again), a later one
// blue, and an alarm whose note is gone keeps an empty note name.
TEST_F(TodoTabTest, RowsNameTheNoteAndAlarmAndAreGreyOnceTheTimeHasPassed) {
  NoteItem::Ptr item = storedNote("Shopping", {"milk"});
  addAlarm(item->gsId(), 1, "onetime", now.addSecs(-60));
  addAlarm(item->gsId(), 2, "onetime", now.addDays(1));
  addAlarm(item->gsId(), 3, "week", now.addDays(-7));
  addAlarm("u.0.999999", 4, "onetime", now.addDays(2));
  TodoTab &t = loadedTab();
  const QListWidget &list = *t.alarms()->list();
  ASSERT_EQ(list.count(), 4);
  const struct {
    QString text;
    QColor colour;
  } want[] = {
      {"Shopping / alarm 1 => " + now.addSecs(-60).toString(Qt::ISODate), AppTheme::g().pastColor()},
      {"Shopping / alarm 2 => " + now.addDays(1).toString(Qt::ISODate), AppTheme::g().markColor()},
      {"Shopping / alarm 3 => " + now.addDays(-7).toString(Qt::ISODate), AppTheme::g().pastColor()},
      {" / alarm 4 => " + now.addDays(2).toString(Qt::ISODate), AppTheme::g().markColor()},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.item(i)->text(), want[i].text);
    EXPECT_EQ(list.item(i)->foreground().color(), want[i].colour);
  }
  EXPECT_EQ(t.alarms()->alarms().size(), 4);
}

// A coming alarm's blue reads on the list of either theme, and so do the pomodoro column's (a
// pure blue was all but lost on the dark one); a past alarm's grey reads as text there too (a
// light grey was all but lost on the light one).
TEST_F(TodoTabTest, ComingAndPastAlarmsReadOnBothThemes) {
  const AppTheme before = AppTheme::g();
  NoteItem::Ptr item = storedNote("Shopping", {"milk"});
  addAlarm(item->gsId(), 1, "onetime", now.addDays(1));
  addAlarm(item->gsId(), 2, "onetime", now.addSecs(-60));
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    AppTheme::g().init(dark);
    TodoTab &t = loadedTab();
    t.setPalette(themeGen(dark, std::nullopt).palette);  // as the application sets it
    const QListWidget &list = *t.alarms()->list();
    ASSERT_EQ(list.count(), 2);
    const QColor background = list.viewport()->palette().color(list.viewport()->backgroundRole());
    const QColor coming = list.item(0)->foreground().color();
    EXPECT_GE(contrast(coming, background), 3.0)
        << coming.name().toStdString() << " on " << background.name().toStdString();
    const QColor past = list.item(1)->foreground().color();
    EXPECT_GE(contrast(past, background), 4.5)
        << past.name().toStdString() << " on " << background.name().toStdString();
    // And the pomodoro column's values beside it.
    const QColor column = t.pomodoro()->palette().color(t.pomodoro()->backgroundRole());
    int values = 0;
    for (QLabel *value : t.pomodoro()->findChildren<QLabel *>()) {
      if (value->text() != u"Work" && value->text() != u"45m") continue;
      ++values;
      const QColor ink = value->palette().color(value->foregroundRole());
      EXPECT_GE(contrast(ink, column), 3.0)
          << ink.name().toStdString() << " on " << column.name().toStdString();
    }
    EXPECT_EQ(values, 2);
  }
  AppTheme::g() = before;
}

// The rows are built once: an alarm stored while the list is shown appears only in a new list.
TEST_F(TodoTabTest, TheRowsDoNotFollowLaterAlarms) {
  TodoTab &t = loadedTab();
  addAlarm("u.0.999999", 1, "onetime", now.addDays(1));
  QCoreApplication::processEvents();  // whatever the stored alarm notified
  EXPECT_EQ(t.alarms()->list()->count(), 0);
  EXPECT_EQ(loadedTab().alarms()->list()->count(), 1);
}

}  // namespace
