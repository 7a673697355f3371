#include "app/notescreen/note_lang.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/notetab/item_action.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu_dialog.h"
#include "vxnote/note.h"
#include "vxstore/db.h"

Multilingual::Multilingual(QString gsId, QWidget *parent)
    : QWidget(parent),
      gsId_(std::move(gsId)),
      stack_(new QStackedWidget(this)),
      korean_(new QCheckBox(ml("Base: Korean, Extra: English"))),
      english_(new QCheckBox(ml("Base: English, Extra: Korean"))) {
  setObjectName(QStringLiteral("multilingual"));
  setFixedSize(500, 500);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(stack_);
  auto *progress = new QLabel(QStringLiteral("..."));
  progress->setObjectName(QStringLiteral("ml/progress"));
  progress->setAlignment(Qt::AlignCenter);
  stack_->addWidget(progress);
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  korean_->setObjectName(QStringLiteral("ml/korean"));
  english_->setObjectName(QStringLiteral("ml/english"));
  column->addWidget(korean_);
  column->addWidget(english_);
  column->addStretch(1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *saveButton = new CuTextButton(
      QStringLiteral("ml/save"), ml("Save"), [this] { appSpawn(save()); }, body);
  auto *cancel = new CuTextButton(QStringLiteral("ml/cancel"), ml("Cancel"), [this] {
    if (CuDialog *d = CuDialog::of(this)) d->closeWith(false);
  });
  buttons->addWidget(saveButton);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  stack_->addWidget(body);
  connect(korean_, &QCheckBox::clicked, this, [this](bool on) { choose(kKoreanBase, on); });
  connect(english_, &QCheckBox::clicked, this, [this](bool on) { choose(kEnglishBase, on); });
  // The note loads once the dialog stands: a failure then reaches the error handler.
  QTimer::singleShot(0, this, [this] { appSpawn(load()); });
}

QCoro::Task<> Multilingual::load() {
  const QString gsId = gsId_;
  auto work = [&gsId](Txn txn) -> QCoro::Task<NoteItem::Ptr> {
    NoteItem::Ptr item = co_await Note::g()->loadSafeByGsId(txn, gsId);
    co_return item;
  };
  NoteItem::Ptr item = co_await whileAlive(this, Db::g()->trans(work));
  if (!item) throw std::runtime_error(("no stored note " + gsId).toStdString());
  note_ = item;
  value_ = item->attrGetStr(FieldDefStr::ml).value_or(QString());
  refresh();
}

void Multilingual::choose(const QString &value, bool checked) {
  value_ = checked ? value : QString();
  refresh();
}

void Multilingual::refresh() {
  stack_->setCurrentIndex(note_ ? 1 : 0);
  korean_->setChecked(value_ == kKoreanBase);
  english_->setChecked(value_ == kEnglishBase);
}

QCoro::Task<> Multilingual::save() {
  if (!note_) co_return;
  NoteItem::Ptr note = note_;
  note->attrSetStr(FieldDefStr::ml, value_);
  auto work = [note](Txn txn) -> QCoro::Task<> { co_await note->doUpdate(txn); };
  const std::optional<QString> uncaught;
  co_await whileAlive(this, itemActionOn(uncaught, *note, work));
  if (CuDialog *d = CuDialog::of(this)) d->closeWith(true);
}

QCoro::Task<bool> popupMultilingual(QWidget *context, QString gsId) {
  auto *content = new Multilingual(std::move(gsId));
  const QString title = ml("Multilingual");
  const QList<QWidget *> noActions;
  const QVariant closedBy = co_await cuDialog(context, title, content, noActions);
  co_return closedBy.isValid() && closedBy.toBool();
}
