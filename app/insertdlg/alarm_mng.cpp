#include "app/insertdlg/alarm_mng.h"

#include <QDebug>
#include <QTimer>

#include "app/guarded.h"
#include "app/insertdlg/alarm_sound.h"
#include "app/insertdlg/noti_alarm_dlg.h"
#include "app/note/note_host.h"
#include "cobase/cl.h"
#include "cobase/clock.h"
#include "vxdoc/core/line.h"
#include "vxedit/input/vx_channel.h"
#include "vxedit/lines/doc_ui.h"
#include "vxnote/note.h"
#include "vxstore/db.h"
#include "vxstore/lconfig_item.h"

namespace {

const ClLogger kLog(QStringLiteral("alarm"));
std::unique_ptr<AlarmMng> engine;

}  // namespace

AlarmMng::AlarmMng() {
  soundPlay = [this] {
    if (!sound_) sound_ = std::make_unique<AlarmSound>();
    return sound_->play();
  };
  foreground = []() -> QCoro::Task<> {
    if (Vx *vx = Vx::g()) co_await vx->winForeground();
  };
  notify = [](RecordAlarm alarm, QString gsId, VxeLine *line) -> QCoro::Task<> {
    QWidget *context = NoteHost::g().context();
    if (!context) co_return;
    const bool shown = co_await popupNotiAlarm(context, std::move(alarm), std::move(gsId), line);
    (void)shown;
  };
}

AlarmMng::~AlarmMng() {
  *stop_ = true;
}

AlarmMng *AlarmMng::g() {
  return engine.get();
}

void AlarmMng::install(std::unique_ptr<AlarmMng> e) {
  engine = std::move(e);
}

void AlarmMng::init() {
  next_ = std::make_unique<QTimer>();
  next_->setSingleShot(true);
  QObject::connect(next_.get(), &QTimer::timeout, [this] { appSpawn(tick()); });
  appSpawn(tick());
}

QCoro::Task<> AlarmMng::tick() {
  const std::shared_ptr<bool> stop = stop_;
  qDebug().noquote() << "alarmLoop";
  try {
    co_await doProc();
  } catch (const std::exception &e) {
    // A failed check (the database, a note) waits for the next minute; the checks go on.
    kLog.ex(QStringLiteral("doProc"), e);
  }
  if (*stop) co_return;
  next_->start(std::chrono::seconds(60 - QTime::currentTime().second()));
}

QDateTime AlarmMng::dueTime(const RecordAlarm &alarm, const QDateTime &now) {
  if (alarm.type != QLatin1String("week")) return alarm.at;
  const QTime t = alarm.at.toLocalTime().time();
  return QDateTime(now.toLocalTime().date(), QTime(t.hour(), t.minute()));
}

bool AlarmMng::isDue(const RecordAlarm &alarm, const QDateTime &after, const QDateTime &now) {
  if (alarm.type == QLatin1String("onetime")) return after < alarm.at && alarm.at < now;
  if (alarm.type != QLatin1String("week")) return false;  // "month" never comes due
  const int bit = 1 << (now.toLocalTime().date().dayOfWeek() - 1);
  const qint64 days = alarm.attr.value("week", qint64(0));
  const QDateTime occurrence = dueTime(alarm, now);
  return (days & bit) && after < occurrence && occurrence < now;
}

QCoro::Task<AlarmMng::Ready> AlarmMng::getReady() {
  const std::shared_ptr<bool> stop = stop_;  // the engine may go while this waits for its turn
  const qint64 dayAgo = CoClock::nowMs() - 24 * 3600 * 1000;
  qint64 last = 0;
  auto work = [&](Txn t) -> QCoro::Task<> {
    if (*stop) co_return;
    last = Db::g()->lconfigGetLong(t, LConfigItem::alarmLastTs, dayAgo);
    lstAlarm = alarmGetAll(t, QDateTime::fromMSecsSinceEpoch(last).toLocalTime());
    co_return;
  };
  co_await Db::g()->trans(work);
  Ready ready{{}, nowLocal()};
  if (*stop) co_return ready;
  const QDateTime after = QDateTime::fromMSecsSinceEpoch(last);
  for (const RecordAlarm &a : lstAlarm)
    if (isDue(a, after, ready.now)) ready.due << a;
  co_return ready;
}

QCoro::Task<> AlarmMng::doProc() {
  // The engine goes with its core, which may go during any wait below: the check then ends at
  // once, touching neither this engine nor the database that is current by then.
  const std::shared_ptr<bool> stop = stop_;
  const Ready ready = co_await getReady();
  if (*stop || ready.due.isEmpty()) co_return;
  QCoro::Task<> sounding = soundPlay();
  co_await sounding;
  for (const RecordAlarm &alarm : ready.due) {
    if (*stop) co_return;
    try {
      co_await show(alarm);
    } catch (const std::exception &e) {
      // An alarm whose note or line is gone is passed over; the others are shown.
      kLog.ex(QStringLiteral("show"), e);
    }
    if (*stop) co_return;
    // A weekly alarm's occurrence is the one of the check's day: a notification left open past
    // midnight would otherwise move the last check to tomorrow's occurrence.
    const qint64 dueMs = dueTime(alarm, ready.now).toMSecsSinceEpoch();
    auto record = [&](Txn t) -> QCoro::Task<> {
      if (Db::g()->lconfigGetLong(t, LConfigItem::alarmLastTs, 0) < dueMs)
        Db::g()->lconfigUpdateLong(t, LConfigItem::alarmLastTs, dueMs);
      co_return;
    };
    co_await Db::g()->trans(record);
  }
}

QCoro::Task<> AlarmMng::show(RecordAlarm alarm) {
  const std::shared_ptr<bool> stop = stop_;
  co_await foreground();
  if (*stop) co_return;
  const QStringList parts = alarm.groupId.split(QLatin1Char('.'));
  bool okGroup = false, okId = false;
  const qint64 groupUid = parts.size() == 3 ? parts[1].toLongLong(&okGroup) : 0;
  const qint64 noteId = parts.size() == 3 ? parts[2].toLongLong(&okId) : 0;
  if (!okGroup || !okId) throw std::runtime_error(("alarm of no note: " + alarm.groupId).toStdString());
  auto work = [&](Txn t) -> QCoro::Task<std::shared_ptr<DataItem>> {
    std::shared_ptr<DataItem> row = co_await Note::g()->loadSafe(t, groupUid, noteId);
    co_return row;
  };
  std::shared_ptr<DataItem> row = co_await Db::g()->trans(work);
  if (*stop) co_return;
  auto note = std::dynamic_pointer_cast<NoteItem>(row);
  if (!note || !note->data || !note->data->contains("root"))
    throw std::runtime_error(("the alarm's note is gone: " + alarm.groupId).toStdString());
  VxeDocUi doc;
  doc.initRoot((*note->data)["root"]);
  VxeLine *line = nullptr;
  if (alarm.attr.contains("lineUid") && alarm.attr["lineUid"].is_number_integer())
    line = doc.lineByUid(alarm.attr["lineUid"].get<qint64>());
  QString gsId = alarm.groupId;
  co_await notify(alarm, gsId, line);
}
