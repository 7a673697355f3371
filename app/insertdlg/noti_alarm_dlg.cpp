#include "app/insertdlg/noti_alarm_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu_dialog.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/tunnel.h"
#include "vxnote/note.h"
#include "vxstore/db.h"

NotiAlarm::NotiAlarm(RecordAlarm alarm, QString gsId, QString lineText, std::optional<qint64> lineUid,
                     QWidget *parent)
    : QWidget(parent), alarm_(std::move(alarm)), gsId_(std::move(gsId)), lineUid_(lineUid) {
  auto *column = new QVBoxLayout(this);
  progress = new QProgressBar(this);
  progress->setRange(0, 0);  // busy
  column->addWidget(progress);
  body_ = new QWidget(this);
  body_->setFixedSize(500, 500);
  auto *inner = new QVBoxLayout(body_);
  nameLabel = new QLabel(body_);
  inner->addWidget(nameLabel);
  inner->addWidget(new QLabel(lineText, body_));
  inner->addWidget(new QLabel(alarm_.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), body_));
  inner->addStretch(1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  gotoButton = new QPushButton(QIcon::fromTheme(QStringLiteral("go-jump")), QStringLiteral("Goto"), body_);
  auto *close =
      new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("Close"), body_);
  buttons->addWidget(gotoButton);
  buttons->addWidget(close);
  inner->addLayout(buttons);
  column->addWidget(body_);
  body_->hide();
  connect(gotoButton, &QPushButton::clicked, this, &NotiAlarm::gotoNote);
  connect(close, &QPushButton::clicked, this, [this] {
    if (CuDialog *d = CuDialog::of(this)) d->closeWith(false);
  });
}

QCoro::Task<> NotiAlarm::load() {
  const QString gsId = gsId_;
  auto work = [&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    NoteItem::Ptr note = co_await Note::g()->loadSafeByGsId(t, gsId);
    co_return note;
  };
  QCoro::Task<NoteItem::Ptr> loading = Db::g()->trans(work);
  const NoteItem::Ptr note = co_await whileAlive(this, std::move(loading));
  nameLabel->setText(note ? note->getName() : QString());
  loaded_ = true;
  progress->hide();
  body_->show();
}

void NotiAlarm::gotoNote() {
  if (CuDialog *d = CuDialog::of(this)) d->closeWith(true);
  appSpawn([](QString gsId, std::optional<qint64> lineUid) -> QCoro::Task<> {
    co_await VxeTunnel::g().openNote(gsId, lineUid);
  }(gsId_, lineUid_));
}

QCoro::Task<bool> popupNotiAlarm(QWidget *context, RecordAlarm alarm, QString gsId, VxeLine *line) {
  const QString text = line ? line->text() : QString();
  std::optional<qint64> lineUid;
  if (line) lineUid = line->uid;
  auto *form = new NotiAlarm(std::move(alarm), std::move(gsId), text, lineUid);
  appSpawn(form->load());
  const CuView title = ml("Alarm notification"), content = form;
  const QList<QWidget *> noActions;
  QVariant result = co_await cuDialog(context, title, content, noActions);
  (void)result;
  co_return true;
}
