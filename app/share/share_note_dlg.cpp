#include "app/share/share_note_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>

#include "app/guarded.h"
#include "cobase/coHttp.h"
#include "cobase/ml.h"
#include "coui/cu_dialog.h"

namespace {

// One shared address: blue while selected, its remove button shown while the pointer is over it.
class EmailRow : public QWidget {
 public:
  EmailRow(const QString &email, bool selected, std::function<void()> onSelect,
           std::function<void()> onRemove, QWidget *parent)
      : QWidget(parent), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("shareNote/row"));
    setFixedHeight(30);
    auto *label = new QLabel(email, this);
    label->setObjectName(QStringLiteral("shareNote/email"));
    if (selected) label->setStyleSheet(QStringLiteral("color: #2196F3;"));
    remove_ = new QToolButton(this);
    remove_->setObjectName(QStringLiteral("shareNote/remove"));
    remove_->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
    remove_->setText(QStringLiteral("×"));
    remove_->setToolTip(ml("Remove it"));
    remove_->setAutoRaise(true);
    remove_->setStyleSheet(QStringLiteral("color: grey;"));
    remove_->hide();
    connect(remove_, &QToolButton::clicked, this, std::move(onRemove));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(label);
    row->addWidget(remove_);
    row->addStretch(1);
  }
  QToolButton *removeButton() const { return remove_; }

 protected:
  void enterEvent(QEnterEvent *) override { remove_->show(); }
  void leaveEvent(QEvent *) override { remove_->hide(); }
  void mousePressEvent(QMouseEvent *) override { onSelect_(); }

 private:
  std::function<void()> onSelect_;
  QToolButton *remove_;
};

// The state's coroutines hold the state: a dialog closed under them leaves it alive until they end.
QCoro::Task<bool> addOn(std::shared_ptr<ShareNoteState> state, QString text) {
  const bool shared = co_await state->add(text);
  co_return shared;
}
QCoro::Task<> removeOn(std::shared_ptr<ShareNoteState> state, QString email) {
  co_await state->remove(email);
}
QCoro::Task<> openOn(std::shared_ptr<ShareNoteState> state) {
  co_await state->open();
}

bool isMaintenance(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const HttpError &e) {
    return e.code == 502;
  } catch (...) {
    return false;
  }
}

}  // namespace

ShareNoteDlg::ShareNoteDlg(QString strId, SharePrompts prompts, QWidget *parent)
    : QWidget(parent),
      state_(std::make_shared<ShareNoteState>(std::move(strId), prompts)),
      prompts_(prompts) {
  QPointer<ShareNoteDlg> self(this);
  state_->onChanged = [self] {
    if (self) self->refresh();
  };
  pages_ = new QStackedLayout(this);

  loading_ = new QWidget(this);
  loading_->setFixedHeight(300);
  auto *progress = new QProgressBar(loading_);
  progress->setRange(0, 0);
  (new QVBoxLayout(loading_))->addWidget(progress, 0, Qt::AlignCenter);

  sharedByPage_ = new QWidget(this);
  sharedBy_ = new QLabel(sharedByPage_);
  sharedBy_->setObjectName(QStringLiteral("shareNote/sharedBy"));
  sharedBy_->setAlignment(Qt::AlignCenter);
  auto *closeShared = new CuTextButton(QStringLiteral("btnClose"), ml("Close"), [this] { close(); });
  closeShared->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
  auto *sharedColumn = new QVBoxLayout(sharedByPage_);
  sharedColumn->addWidget(sharedBy_);
  sharedColumn->addWidget(closeShared, 0, Qt::AlignCenter);

  form_ = new QWidget(this);
  form_->setFixedSize(500, 500);
  email_ = new QLineEdit(form_);
  email_->setObjectName(QStringLiteral("shareNote/emailField"));
  email_->setPlaceholderText(ml("Email address to share"));
  add_ = new CuTextButton(QStringLiteral("btnAdd"), ml("Add"), [this] { appSpawn(addTyped()); });
  connect(email_, &QLineEdit::returnPressed, this, [this] { appSpawn(addTyped()); });
  auto *top = new QHBoxLayout;
  top->addWidget(email_, 1);
  top->addWidget(add_);
  auto *scroll = new QScrollArea(form_);
  scroll->setWidgetResizable(true);
  auto *listBody = new QWidget(scroll);
  list_ = new QVBoxLayout(listBody);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  list_->addStretch(1);
  scroll->setWidget(listBody);
  auto *closeForm = new CuTextButton(QStringLiteral("btnClose"), ml("Close"), [this] { close(); });
  closeForm->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
  auto *column = new QVBoxLayout(form_);
  column->addLayout(top);
  column->addWidget(scroll, 1);
  column->addWidget(closeForm, 0, Qt::AlignRight);
  setFocusProxy(email_);

  pages_->addWidget(loading_);
  pages_->addWidget(sharedByPage_);
  pages_->addWidget(form_);
  refresh();
}

QString ShareNoteDlg::page() const {
  QWidget *shown = pages_->currentWidget();
  return shown == loading_        ? QStringLiteral("loading")
         : shown == sharedByPage_ ? QStringLiteral("sharedBy")
                                  : QStringLiteral("form");
}

QList<QWidget *> ShareNoteDlg::rows() const {
  QList<QWidget *> out;
  for (int i = 0; i < list_->count(); ++i)
    if (QWidget *w = list_->itemAt(i)->widget()) out << w;
  return out;
}

void ShareNoteDlg::close() {
  if (onClose) onClose();
}

void ShareNoteDlg::refresh() {
  const ShareNoteState &s = *state_;
  if (!s.item) {
    pages_->setCurrentWidget(loading_);
    return;
  }
  if (s.ownerEmail) {
    // Shown as it is: an address is not a text to translate.
    sharedBy_->setText(QStringLiteral("Note shared by [") + *s.ownerEmail + QStringLiteral("]"));
    pages_->setCurrentWidget(sharedByPage_);
    return;
  }
  while (list_->count() > 1) {
    QLayoutItem *old = list_->takeAt(0);
    if (QWidget *w = old->widget()) w->deleteLater();
    delete old;
  }
  QPointer<ShareNoteDlg> self(this);
  int at = 0;
  for (const QString &email : s.sharedList) {
    auto onSelect = [self, email] {
      if (!self) return;
      self->state_->selected = email;
      self->refresh();
    };
    auto onRemove = [self, email] {
      if (self) appSpawn(self->removeEmail(email));
    };
    list_->insertWidget(at++,
                        new EmailRow(email, s.selected == email, onSelect, onRemove, list_->parentWidget()));
  }
  pages_->setCurrentWidget(form_);
}

QCoro::Task<> ShareNoteDlg::start() {
  QPointer<ShareNoteDlg> self(this);
  const SharePrompts prompts = prompts_;
  std::exception_ptr failed;
  try {
    std::shared_ptr<ShareNoteState> state = state_;
    co_await openOn(state);
  } catch (...) {
    failed = std::current_exception();
  }
  if (!failed) co_return;
  const QString title = ml("Share the note");
  if (isMaintenance(failed)) {
    const QString text = ml("Server maintenance or network offline.");
    co_await prompts.warning(title, text);
  } else {
    co_await prompts.failure(title, failed);
  }
  if (self) self->close();
}

QCoro::Task<> ShareNoteDlg::addTyped() {
  QPointer<ShareNoteDlg> self(this);
  if (!state_->item || state_->sharedWithMe()) co_return;
  std::shared_ptr<ShareNoteState> state = state_;
  const QString text = email_->text();
  const bool shared = co_await addOn(state, text);
  if (shared && self) self->email_->clear();
}

QCoro::Task<> ShareNoteDlg::removeEmail(QString email) {
  std::shared_ptr<ShareNoteState> state = state_;
  co_await removeOn(state, email);
}

QCoro::Task<bool> popupShareNote(QWidget *context, QString strId) {
  auto *body = new ShareNoteDlg(strId, SharePrompts::standard(context));
  body->onClose = [body] {
    if (CuDialog *dialog = CuDialog::of(body)) dialog->closeWith(true);
  };
  // Started once the dialog is up, so that a failed opening always has a dialog to close.
  QMetaObject::invokeMethod(
      body, [body] { appSpawn(body->start()); }, Qt::QueuedConnection);
  CuDialogOptions options;
  options.enterAction = CuDialogAction::none;  // Enter in the field adds the address
  const CuView title = ml("Share the note"), content = body;
  const QList<QWidget *> noActions;
  const QVariant closed = co_await cuDialog(context, title, content, noActions, options);
  (void)closed;
  co_return true;
}
