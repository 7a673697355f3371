#pragma once
// The alarm dialog: inserts a new alarm item at a place of a note line (and its row of the
// alarm table, which the alarm engine reads), or changes or deletes an existing one.
#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QWidget>

#include "app/note/note_line_ref.h"
#include "cobase/json.h"
#include "vxdoc/items/line_items.h"

class QLineEdit;
class QVBoxLayout;

/// The time left as text: "01:30", "2D 03:05" (days only when there is at least one).
QString d2s(qint64 seconds);

class InsertAlarm : public QWidget {
  Q_OBJECT
 public:
  struct Args {
    QString gsId;          // the open note's global id, the row's groupId
    NoteLineRef line;      // looked up again at the write: the note may be read anew meanwhile
    int extentOffset = 0;  // the caret, handed to the insert
    bool add = true;
    int offset = 0;  // insert: where in the line the item goes
    int idx = -1;    // modify: the item's index in the line's content
    Json node;       // modify: the item's map
  };
  explicit InsertAlarm(Args args, QWidget *parent = nullptr);

  QDateTime selDate;
  AlarmMode mode = AlarmMode::onetime;
  WeekInt week;
  QLineEdit *nameField = nullptr;
  QLineEdit *dateField = nullptr;
  QLineEdit *timeField = nullptr;
  QLineEdit *leftField = nullptr;

  /// Moves the alarm time by `seconds` and refreshes the fields.
  void add(qint64 seconds);
  void modeSet(AlarmMode m);
  void dayToggle(int day);  // 0 Monday .. 6 Sunday
  void weekSet(int days);
  /// Refreshes the date, time and time-left fields from `selDate`.
  void conUpdate();
  /// "Create" or "Modify": false (a warning shown, the dialog open) for a weekly alarm without a
  /// day. When the line (or in modify mode its item) is gone, nothing is written and the dialog
  /// closes.
  QCoro::Task<bool> handleCreate();
  /// "Delete" (modify mode): the item and its row go.
  QCoro::Task<> handleDelete();

 private:
  void rebuild();
  /// The line now and, in modify mode, the item's index in it; a null line when either is gone.
  std::pair<VxeLine *, int> target() const;
  void close(bool done);
  QCoro::Task<> pickDate();
  QCoro::Task<> pickTime();
  Args args_;
  QWidget *body_ = nullptr;
  QVBoxLayout *column_ = nullptr;
};

/// Opens the dialog ("Insert alarm" or "Modify alarm") over `context`; always answers true.
QCoro::Task<bool> popupInsertAlarm(QWidget *context, InsertAlarm::Args args);
