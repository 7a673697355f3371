#pragma once
// AlarmList: every alarm stored on the device, one row each ("note / alarm => time"), grey when
// its time has passed and blue otherwise. The rows are built once, when the list is made; a
// progress indicator stands in for them until then.
#include <qcoro/qcorotask.h>

#include <QList>
#include <QWidget>
#include <optional>

#include "vxnet/record_alarm.h"

class QListWidget;
class QProgressBar;

class AlarmList : public QWidget {
  Q_OBJECT
 public:
  struct Row {
    QString text;
    bool past = false;
  };

  explicit AlarmList(QWidget *parent = nullptr);

  const QList<RecordAlarm> &alarms() const { return alarms_; }
  /// None until the loading has finished.
  const std::optional<QList<Row>> &rows() const { return rows_; }
  QListWidget *list() const { return list_; }
  QProgressBar *progress() const { return progress_; }

  /// Reads the alarms and the names of their notes, then shows the rows.
  QCoro::Task<> init();

 signals:
  void loaded();

 private:
  void rebuild();

  QList<RecordAlarm> alarms_;
  std::optional<QList<Row>> rows_;
  QListWidget *list_;
  QProgressBar *progress_;
};
