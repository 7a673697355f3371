#pragma once
// The notification of a due alarm: the note's name, the alarm's line and time, and "Goto",
// which opens the note at that line.
#include <qcoro/qcorotask.h>
#include <QWidget>

#include "vxnet/record_alarm.h"

class QLabel;
class QPushButton;
class QProgressBar;
class VxeLine;

class NotiAlarm : public QWidget {
  Q_OBJECT
 public:
  NotiAlarm(RecordAlarm alarm, QString gsId, QString lineText, std::optional<qint64> lineUid,
            QWidget *parent = nullptr);

  /// Loads the note by its global id, then shows what the alarm is about.
  QCoro::Task<> load();
  bool loaded() const { return loaded_; }
  QProgressBar *progress = nullptr;
  QLabel *nameLabel = nullptr;
  QPushButton *gotoButton = nullptr;

  /// "Goto": closes with true and opens the note at the alarm's line.
  void gotoNote();

 private:
  RecordAlarm alarm_;
  QString gsId_;
  std::optional<qint64> lineUid_;
  bool loaded_ = false;
  QWidget *body_ = nullptr;
};

/// Shows "Alarm notification" over `context` and waits until it closes; answers true.
QCoro::Task<bool> popupNotiAlarm(QWidget *context, RecordAlarm alarm, QString gsId, VxeLine *line);
