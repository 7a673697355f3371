#include "app/todo/alarm_list.h"

#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "cobase/clock.h"
#include "cobase/while_alive.h"
#include "vxnote/note.h"
#include "vxstore/db.h"
#include "vxstore/setting_theme.h"

namespace {

/// The note of an alarm's "u.<group>.<id>" global id; none when it is malformed or gone.
QCoro::Task<QString> noteName(Txn txn, QString groupId) {
  const QStringList parts = groupId.split(u'.');
  bool groupOk = false, idOk = false;
  const qint64 groupUid = parts.size() == 3 ? parts[1].toLongLong(&groupOk) : 0;
  const qint64 itemId = parts.size() == 3 ? parts[2].toLongLong(&idOk) : 0;
  Note *note = Note::g();
  if (!groupOk || !idOk || !note) co_return QString();
  std::shared_ptr<DataItem> item = co_await note->loadSafe(txn, groupUid, itemId);
  co_return item ? item->getName() : QString();
}

}  // namespace

AlarmList::AlarmList(QWidget *parent)
    : QWidget(parent), list_(new QListWidget(this)), progress_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("alarmList"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  progress_->setObjectName(QStringLiteral("alarmProgress"));
  progress_->setRange(0, 0);
  list_->setObjectName(QStringLiteral("alarmRows"));
  layout->addWidget(progress_);
  layout->addWidget(list_, 1);
  rebuild();
  appSpawn(init());
}

QCoro::Task<> AlarmList::init() {
  QList<RecordAlarm> alarms;
  QList<QString> names;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    alarms = alarmGetAll(txn);
    for (const RecordAlarm &alarm : alarms) {
      const QString groupId = alarm.groupId;
      const QString name = co_await noteName(txn, groupId);
      names << name;
    }
  };
  QCoro::Task<> reading = Db::g()->trans(work);
  co_await whileAlive(this, std::move(reading));
  const QDateTime now = CoClock::now();
  QList<Row> rows;
  for (qsizetype i = 0; i < alarms.size(); ++i) {
    const RecordAlarm &alarm = alarms[i];
    const Json &name = alarm.attr.contains("name") ? alarm.attr["name"] : Json();
    const QString alarmName = name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString();
    rows << Row{names[i] + QStringLiteral(" / ") + alarmName + QStringLiteral(" => ") +
                    alarm.at.toString(Qt::ISODate),
                alarm.at < now};
  }
  alarms_ = std::move(alarms);
  rows_ = std::move(rows);
  rebuild();
  emit loaded();
}

void AlarmList::rebuild() {
  progress_->setVisible(!rows_);
  list_->setVisible(bool(rows_));
  list_->clear();
  if (!rows_) return;
  for (const Row &row : *rows_) {
    auto *item = new QListWidgetItem(row.text, list_);
    item->setForeground(row.past ? AppTheme::g().pastColor() : AppTheme::g().markColor());
  }
}
