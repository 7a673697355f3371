#include "app/insertdlg/alarm_dlg.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/insertdlg/line_item_index.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu.h"
#include "coui/cu_dialog.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/items/inline_items.h"
#include "vxnet/record_alarm.h"
#include "vxnote/note_item.h"
#include "vxstore/db.h"

namespace {

QPushButton *button(const QString &text, QWidget *parent, bool normal, std::function<void()> onPress) {
  auto *b = new QPushButton(text, parent);
  if (!normal) b->setStyleSheet(QStringLiteral("color: grey"));
  QObject::connect(b, &QPushButton::clicked, parent, std::move(onPress));
  return b;
}

}  // namespace

QString d2s(qint64 seconds) {
  const qint64 minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
  QString text = days >= 1 ? QString::number(days) + QStringLiteral("D ") : QString();
  return text + QStringLiteral("%1:%2")
                    .arg(hours - 24 * days, 2, 10, QChar('0'))
                    .arg(minutes % 60, 2, 10, QChar('0'));
}

InsertAlarm::InsertAlarm(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  column_ = new QVBoxLayout(this);
  nameField = new QLineEdit(this);
  auto *nameRow = new QFormLayout;
  nameRow->addRow(ml("Name"), nameField);
  column_->addLayout(nameRow);
  if (args_.add) {
    const QDateTime now = nowLocal();
    selDate = now.addMSecs(-now.time().msec());
  } else {
    const LineItemAlarm alarm = LineItemAlarm::fromJson(args_.node);
    nameField->setText(alarm.name);
    selDate = alarm.at.toLocalTime();
    mode = alarmModeFromStr(alarm.mode).value_or(AlarmMode::onetime);
    week = alarm.week;
  }
  setFocusProxy(nameField);
  rebuild();
}

void InsertAlarm::rebuild() {
  delete body_;
  body_ = new QWidget(this);
  auto *form = new QVBoxLayout(body_);
  form->setContentsMargins(0, 0, 0, 0);
  auto *modeRow = new QHBoxLayout;
  modeRow->addWidget(new QLabel(QStringLiteral("Mode"), body_));
  modeRow->addWidget(
      button(ml("Onetime"), body_, mode == AlarmMode::onetime, [this] { modeSet(AlarmMode::onetime); }));
  modeRow->addWidget(
      button(ml("Weekly"), body_, mode == AlarmMode::week, [this] { modeSet(AlarmMode::week); }));
  form->addLayout(modeRow);
  auto field = [this](QLineEdit *&f) {
    f = new QLineEdit(body_);
    f->setReadOnly(true);
    return f;
  };
  auto fieldRow = [&](const QString &label, QLineEdit *f, QPushButton *b) {
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label, body_));
    row->addWidget(f, 1);
    row->addWidget(b);
    form->addLayout(row);
  };
  auto timeRow = [&] {
    fieldRow(ml("Time"), field(timeField), button(ml("Set"), body_, true, [this] { appSpawn(pickTime()); }));
  };
  dateField = leftField = nullptr;
  if (mode == AlarmMode::onetime) {
    fieldRow(ml("Date"), field(dateField), button(ml("Set"), body_, true, [this] { appSpawn(pickDate()); }));
    timeRow();
    fieldRow(ml("After hours"), field(leftField), button(ml("Reset"), body_, true, [this] {
               selDate = nowLocal();
               conUpdate();
             }));
    const std::vector<std::vector<std::pair<QString, qint64>>> quick = {
        {{"+1m", 60}, {"+10m", 600}, {"+30m", 1800}},
        {{"+1H", 3600}, {"+3H", 3 * 3600}, {"+5H", 5 * 3600}, {"+10H", 10 * 3600}},
        {{"+1D", 86400}, {"+3D", 3 * 86400}, {"+5D", 5 * 86400}}};
    for (const auto &r : quick) {
      auto *row = new QHBoxLayout;
      for (const auto &[text, secs] : r)
        row->addWidget(button(text, body_, true, [this, s = secs] { add(s); }));
      form->addLayout(row);
    }
  } else if (mode == AlarmMode::week) {
    auto *days = new QHBoxLayout;
    const char *names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int d = 0; d < 7; ++d)
      days->addWidget(button(ml(names[d]), body_, week.week & (1 << d), [this, d] { dayToggle(d); }));
    form->addLayout(days);
    auto *allRow = new QHBoxLayout;
    allRow->addWidget(button(ml("All"), body_, true, [this] { weekSet(127); }));
    allRow->addWidget(button(ml("Clear"), body_, true, [this] { weekSet(0); }));
    form->addLayout(allRow);
    timeRow();
  } else {
    timeRow();
  }
  auto *line = new QFrame(body_);
  line->setFrameShape(QFrame::HLine);
  form->addWidget(line);
  column_->addWidget(body_);
  connect(nameField, &QLineEdit::returnPressed, this, [this] {
    if (dateField) dateField->setFocus();
  });
  conUpdate();
}

void InsertAlarm::conUpdate() {
  if (dateField) dateField->setText(selDate.toString(QStringLiteral("yyyy-MM-dd")));
  if (timeField) timeField->setText(selDate.toString(QStringLiteral("HH:mm")));
  if (leftField) {
    const QDateTime now = nowLocal();
    leftField->setText(selDate < now ? ml("Passed") : d2s(now.secsTo(selDate)));
  }
}

void InsertAlarm::add(qint64 seconds) {
  selDate = selDate.addSecs(seconds);
  conUpdate();
}

void InsertAlarm::modeSet(AlarmMode m) {
  mode = m;
  rebuild();
}

void InsertAlarm::dayToggle(int day) {
  week.week ^= 1 << day;
  rebuild();
}

void InsertAlarm::weekSet(int days) {
  week.week = days;
  rebuild();
}

QCoro::Task<> InsertAlarm::pickDate() {
  auto *calendar = new QCalendarWidget;
  const int year = nowLocal().date().year();
  calendar->setDateRange(QDate(year - 5, 1, 1), QDate(year + 5, 1, 1));
  calendar->setSelectedDate(selDate.date());
  QPointer<QCalendarWidget> picker(calendar);
  auto *ok = new CuTextButton(QStringLiteral("btnYes"), ml("OK"), [picker] {
    if (CuDialog *d = CuDialog::of(picker)) d->closeWith(picker->selectedDate());
  });
  const CuView title = ml("Date"), content = calendar;
  const QList<QWidget *> actions{ok};
  QCoro::Task<QVariant> asked = cuDialog(this, title, content, actions);
  const QVariant picked = co_await whileAlive(this, std::move(asked));
  if (!picked.isValid()) co_return;
  selDate = QDateTime(picked.toDate(), QTime(selDate.time().hour(), selDate.time().minute()));
  conUpdate();
}

QCoro::Task<> InsertAlarm::pickTime() {
  auto *edit = new QTimeEdit(QTime(selDate.time().hour(), selDate.time().minute()));
  edit->setDisplayFormat(QStringLiteral("HH:mm"));
  QPointer<QTimeEdit> picker(edit);
  auto *ok = new CuTextButton(QStringLiteral("btnYes"), ml("OK"), [picker] {
    if (CuDialog *d = CuDialog::of(picker)) d->closeWith(picker->time());
  });
  const CuView title = ml("Time"), content = edit;
  const QList<QWidget *> actions{ok};
  QCoro::Task<QVariant> asked = cuDialog(this, title, content, actions);
  const QVariant picked = co_await whileAlive(this, std::move(asked));
  if (!picked.isValid()) co_return;
  const QTime t = picked.toTime();
  selDate = QDateTime(selDate.date(), QTime(t.hour(), t.minute()));
  conUpdate();
}

std::pair<VxeLine *, int> InsertAlarm::target() const {
  VxeLine *line = args_.line.line();
  if (!line || args_.add) return {line, -1};
  const int index = lineItemIndex(*line, args_.node, args_.idx);
  return {index < 0 ? nullptr : line, index};
}

void InsertAlarm::close(bool done) {
  if (CuDialog *d = CuDialog::of(this)) d->closeWith(done);
}

QCoro::Task<bool> InsertAlarm::handleCreate() {
  if (mode == AlarmMode::week && week.week == 0) {
    const QString title = ml("Alarm"), text = ml("Choose the day of the week for the alarm.");
    co_await cuWarning(this, title, text);
    co_return false;
  }
  const auto [line, index] = target();
  if (!line) {
    close(false);
    co_return true;
  }
  // The document changes before the wait for the database: the line is not kept across it.
  const QString name = nameField->text();
  std::optional<LineItemAlarm> added;
  if (args_.add) {
    const int offset = std::min(args_.offset, line->length());
    added = line->contentInsertAlarm(args_.extentOffset, offset, name, selDate, mode, week);
  } else {
    LineItemAlarm alarm = LineItemAlarm::fromJson(args_.node);
    alarm.name = name;
    alarm.at = selDate;
    alarm.mode = std::string(alarmModeKey(mode));
    alarm.week = week;
    Json map = args_.node;
    map.update(alarm.toJson());
    itemMapSet(line, index, std::move(map));
  }
  line->attrSetBool(LineAttr::alarmMark, true);
  line->subDoc->changeMark();
  if (added) {
    const QString gsId = args_.gsId;
    const LineItemAlarm alarm = *added;
    const qint64 lineUid = line->uid;
    auto work = [&](Txn t) -> QCoro::Task<> {
      alarmAdd(t, gsId, alarm, lineUid);
      co_return;
    };
    QCoro::Task<> stored = Db::g()->trans(work);
    co_await whileAlive(this, std::move(stored));
  }
  close(true);
  co_return true;
}

QCoro::Task<> InsertAlarm::handleDelete() {
  const auto [line, index] = target();
  if (!line) {
    close(false);
    co_return;
  }
  const LineItemAlarm alarm = LineItemAlarm::fromJson(args_.node);
  line->nodeRemoveAt(index);
  line->subDoc->changeMark();
  const QString gsId = args_.gsId;
  const qint64 id = alarm.id;
  auto work = [&](Txn t) -> QCoro::Task<> {
    alarmDel(t, gsId, id);
    co_return;
  };
  QCoro::Task<> removed = Db::g()->trans(work);
  co_await whileAlive(this, std::move(removed));
  close(true);
}

QCoro::Task<bool> popupInsertAlarm(QWidget *context, InsertAlarm::Args args) {
  const bool add = args.add;
  auto *form = new InsertAlarm(std::move(args));
  QList<QWidget *> actions;
  if (!add)
    actions << new CuTextButton(QStringLiteral("btnDel"), ml("Delete"),
                                [form] { appSpawn(form->handleDelete()); });
  actions << new CuTextButton(QStringLiteral("btnInput"), add ? ml("Create") : ml("Modify"), [form] {
    appSpawn([](InsertAlarm *f) -> QCoro::Task<> {
      bool done = co_await f->handleCreate();
      (void)done;
    }(form));
  });
  actions << new CuTextButton(QStringLiteral("btnCancel"), ml("Cancel"), [form] {
    if (CuDialog *d = CuDialog::of(form)) d->closeWith(false);
  });
  const QString title = add ? ml("Insert alarm") : ml("Modify alarm");
  CuDialogOptions options;
  options.enterAction = CuDialogAction::none;
  const CuView titleView = title, content = form;
  QVariant result = co_await cuDialog(context, titleView, content, actions, options);
  (void)result;
  co_return true;
}
