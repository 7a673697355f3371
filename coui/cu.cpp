#include "coui/cu.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "cobase/cl.h"
#include "cobase/clock.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"

// GCC 12 cannot compile QStringLiteral or braced lists inside a coroutine's co_await
// expressions, so the coroutines here use fromUtf8 and named lists.

namespace {

struct DialogSettings {
  bool devDebug = false;
  std::function<QWidget *()> contextGetter;
  std::function<void()> reportAction;
};

DialogSettings &settings() {
  static DialogSettings s;
  return s;
}

/// What the error dialogs keep of an error: they outlive the handler that caught it.
struct ErrorInfo {
  QString text;
  bool userFacing;  // an ErrorMsg: shown without the offer to report it
};

QWidget *column(const QList<QWidget *> &children, int spacing) {
  auto *w = new QWidget;
  auto *l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  for (QWidget *c : children) l->addWidget(c);
  l->addStretch(1);
  return w;
}

CuDialogOptions dismissible(bool on) {
  CuDialogOptions o;
  o.barrierDismissible = on;
  return o;
}

CuDialogOptions enterDoes(CuDialogAction a) {
  CuDialogOptions o;
  o.enterAction = a;
  return o;
}

/// A button that closes its dialog with `value`.
CuTextButton *closeButton(const QString &key, const CuView &face, const QVariant &value = {}) {
  auto *b = new CuTextButton(key, face.isText() ? face.text() : QString());
  if (!face.isText())
    if (QWidget *view = face.take()) b->setFace(view);
  b->setOnPressed([b, value] {
    if (CuDialog *d = CuDialog::of(b)) d->closeWith(value);
  });
  return b;
}

/// The message dialog with one closing button, shown.
CuDialog *closeDialog(QWidget *context, const CuView &title, const CuView &content, const CuView &okText) {
  QList<QWidget *> actions;
  actions << closeButton(QString::fromUtf8("btnClose"), okText);
  auto *dialog = new CuDialog(context, title, content, actions);
  dialog->present();
  return dialog;
}

void logShown(const char *tag, const CuView &title, const CuView &content) {
  Cl::g().d(QString::fromLatin1(tag),
            QString::fromUtf8("title:") + title.desc() + QString::fromUtf8(", content:") + content.desc());
}

QCoro::Task<> loggedClose(const char *tag, QWidget *context, CuView title, CuView content) {
  logShown(tag, title, content);
  co_await cuDialogClose(context, title, content);
}

QCoro::Task<> showException(QWidget *context, CuView title, CuView message, ErrorInfo error,
                            std::function<void()> report) {
  QWidget *messageBox = message.take();
  if (!messageBox) messageBox = new QWidget;
  QWidget *text = CuView(error.text).take();
  text->setObjectName(QString::fromUtf8("cuErrorText"));
  messageBox->setMinimumWidth(std::max(300, messageBox->minimumWidth()));
  text->setMinimumWidth(std::max(300, text->minimumWidth()));

  QList<QWidget *> actions;
  if (report && !error.userFacing) {
    auto *b = new CuTextButton(QString::fromUtf8("btnReport"), ml(QString::fromUtf8("Report error")), report);
    b->setSecondary();
    actions << b;
  }
  actions << closeButton(QString::fromUtf8("btnClose"), QString::fromUtf8("Close"));
  QList<QWidget *> boxes;
  boxes << messageBox << text;
  auto content = column(boxes, 8);
  CuDialogOptions options = enterDoes(CuDialogAction::cancel);
  co_await cuDialog(context, title, std::move(content), actions, std::move(options));
}

/// A turning arc, the busy sign of the waiting dialog.
class ProgressCircle : public QWidget {
 public:
  ProgressCircle() {
    setFixedSize(36, 36);
    connect(&tick_, &CoTimer::timeout, this, qOverload<>(&QWidget::update));
    tick_.start(16);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x19, 0x76, 0xD2), 4, Qt::SolidLine, Qt::RoundCap));
    const int start = int(CoClock::nowMs() % 1333 * 360 / 1333);
    p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -start * 16, 270 * 16);
  }

 private:
  CoTimer tick_;
};

/// The input dialog's fields and its result; shared by the dialog's handlers and the caller.
struct InputState {
  CuInputOptions options;
  QPointer<QLineEdit> first, second;
  std::optional<QString> result;
  bool finishing = false;  // a cbFinish answer is awaited: further finishes wait for it
};

QLineEdit *inputField(const CuInputOptions &o, const QString &key) {
  auto *f = new QLineEdit;
  f->setObjectName(key);
  f->setMinimumWidth(280);
  if (o.pw) {
    f->setEchoMode(QLineEdit::Password);
    f->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
  }
  return f;
}

QWidget *labelled(const QString &desc, QLineEdit *field) {
  if (desc.isEmpty()) return field;
  auto *label = new QLabel(desc);
  label->setObjectName(QStringLiteral("cuInputLabel"));
  label->setBuddy(field);
  return column({label, field}, 4);
}

QCoro::Task<> finishInput(std::shared_ptr<InputState> s, QPointer<CuDialog> dialog, bool ok) {
  if (!dialog || s->finishing) co_return;
  try {
    std::optional<QString> value;
    if (ok) {
      const QString text = s->first->text();
      if (text.size() < s->options.minLength) {
        const QString why = text.isEmpty() ? QString::fromUtf8("Input text is empty")
                                           : QString::fromUtf8("The number of text entered is less than ") +
                                                 QString::number(s->options.minLength) +
                                                 QString::fromUtf8(" characters");
        cuDialogClose(dialog, QString::fromUtf8("Input text"), why);
        co_return;
      }
      if (s->options.twice && s->second->text() != text) {
        cuDialogClose(dialog, QString::fromUtf8("Confirm text"),
                      QString::fromUtf8("Confirm text is not matched"));
        co_return;
      }
      value = text;
    }
    if (s->options.cbFinish) {
      s->finishing = true;
      const bool accepted = co_await s->options.cbFinish(value);
      s->finishing = false;
      if (!accepted) co_return;
    }
    if (!dialog) co_return;  // closed while the callback ran: its result stays absent
    s->result = value;
    dialog->closeWith();
  } catch (const std::exception &e) {
    s->finishing = false;
    cuDevE(QString::fromUtf8("cuInput"), std::nullopt, e);
  }
}

}  // namespace

void cuDevSet(bool devDebug, std::function<QWidget *()> contextGetter) {
  settings().devDebug = devDebug;
  settings().contextGetter = std::move(contextGetter);
}

bool cuDevDebug() {
  return settings().devDebug;
}

void cuSetReportAction(std::function<void()> action) {
  settings().reportAction = std::move(action);
}

QCoro::Task<> cuDialogClose(QWidget *context, CuView title, CuView content, CuView okText) {
  co_await cuAwait(closeDialog(context, title, content, okText));
}

QCoro::Task<> cuWarning(QWidget *context, CuView title, CuView content) {
  return loggedClose("cuWarning", context, title, content);
}

QCoro::Task<> cuError(QWidget *context, CuView title, CuView content) {
  return loggedClose("cuError", context, title, content);
}

QCoro::Task<> cuInformation(QWidget *context, CuView title, CuView content) {
  return loggedClose("cuInfo", context, title, content);
}

QPointer<CuDialog> cuInformationOpen(QWidget *context, CuView title, CuView content) {
  logShown("cuInfo", title, content);
  return closeDialog(context, title, content, QStringLiteral("OK"));
}

QCoro::Task<> cuException(QWidget *context, CuView title, CuView message, const std::exception &error,
                          const QString &stack) {
  const ErrorInfo info{errorText(error), dynamic_cast<const ErrorMsg *>(&error) != nullptr};
  const QString details = QStringLiteral("\n  title: ") + title.desc() + QStringLiteral("\n  msg: ") +
                          (message.isNull() ? QStringLiteral("null") : message.desc());
  if (info.userFacing)
    Cl::g().w(QStringLiteral("Error - ") + info.text, details);
  else
    Cl::g().w(QStringLiteral("Exception - ") + info.text,
              details + '\n' + (stack.isNull() ? QStringLiteral("null") : stack));
  return showException(context, title, message, info, settings().reportAction);
}

void cuDevE(const QString &title, const std::optional<QString> &message, const std::exception &error,
            const QString &stack) {
  const bool show = settings().devDebug || dynamic_cast<const ErrorMsg *>(&error);
  QWidget *context = show && settings().contextGetter ? settings().contextGetter() : nullptr;
  if (context) {
    cuException(context, title, message ? CuView(*message) : CuView(), error, stack);
    return;
  }
  Cl::g().ex(QStringLiteral("onExc"), message ? title + QStringLiteral(": ") + *message : title, error,
             stack);
}

QCoro::Task<bool> cuQuestion(QWidget *context, CuView title, CuView content, CuQuestionOptions options) {
  Cl::g().d(QString::fromUtf8("cuQuestion"),
            QString::fromUtf8("title:") + title.desc() + QString::fromUtf8(", content:") + content.desc());
  const QList<QWidget *> actions{
      closeButton(QString::fromUtf8("btnYes"), options.yesStr.value_or(ml(QString::fromUtf8("Yes"))), true),
      closeButton(QString::fromUtf8("btnNo"), options.noStr.value_or(ml(QString::fromUtf8("No"))), false)};
  CuDialogOptions dialogOptions = dismissible(options.barrierDismissible);
  const QVariant answer = co_await cuDialog(context, title, content, actions, std::move(dialogOptions));
  co_return answer.toBool();
}

QCoro::Task<std::optional<QString>> cuInput(QWidget *context, CuView title, CuView header,
                                            CuInputOptions options) {
  auto s = std::make_shared<InputState>();
  s->options = std::move(options);
  const CuInputOptions &o = s->options;
  s->first = inputField(o, QString::fromUtf8("cuInput"));
  s->first->setText(o.firstVal);
  if (o.firstSelected)
    s->first->selectAll();
  else
    s->first->setCursorPosition(0);
  QList<QWidget *> rows;
  if (QWidget *h = header.take()) rows << h;
  rows << labelled(o.firstDesc, s->first);
  if (o.twice) {
    s->second = inputField(o, QString::fromUtf8("cuInputSecond"));
    rows << labelled(o.secondDesc, s->second);
  }
  auto *ok = new CuTextButton(QString::fromUtf8("btnInput"), o.okText);
  auto *cancel = new CuTextButton(QString::fromUtf8("btnCancel"), o.cancelText);
  ok->setOnPressed([s, ok] { finishInput(s, CuDialog::of(ok), true); });
  cancel->setOnPressed([s, cancel] { finishInput(s, CuDialog::of(cancel), false); });
  QObject::connect(s->first, &QLineEdit::returnPressed, s->first, [s] {
    if (s->second)
      s->second->setFocus();
    else
      finishInput(s, CuDialog::of(s->first), true);
  });
  if (s->second)
    QObject::connect(s->second, &QLineEdit::returnPressed, s->second,
                     [s] { finishInput(s, CuDialog::of(s->second), true); });

  auto *dialog =
      new CuDialog(context, title, column(rows, 12), {ok, cancel}, enterDoes(CuDialogAction::none));
  dialog->present();
  s->first->setFocus();
  co_await cuAwait(dialog);
  co_return s->result;
}

void cuToast(const QString &text, int durationMs) {
  auto *toast = new QLabel(text);
  toast->setObjectName(QStringLiteral("cuToast"));
  toast->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  toast->setAttribute(Qt::WA_ShowWithoutActivating);
  toast->setStyleSheet(
      QStringLiteral("QLabel { background: #323232; color: white; border-radius: 4px; padding: 10px 16px; "
                     "font-size: 14px; }"));
  toast->adjustSize();
  const QWidget *w = QApplication::activeWindow();
  const QRect area = w ? w->geometry() : QGuiApplication::primaryScreen()->availableGeometry();
  toast->move(area.center().x() - toast->width() / 2, area.bottom() - toast->height() - 48);
  toast->show();
  CoTimer::singleShot(durationMs, toast, [toast] { toast->deleteLater(); });
}

QPointer<CuDialog> waitingDialog(QWidget *context, CuView text) {
  auto *row = new QWidget;
  auto *l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(7);
  l->addWidget(new ProgressCircle);
  if (QWidget *t = text.take()) l->addWidget(t, 1);
  CuDialogOptions options = dismissible(false);
  options.keyboard = false;  // the work it waits for ends it, not the user
  auto *dialog = new CuDialog(context, {}, row, {}, options);
  dialog->setObjectName(QStringLiteral("waitingDialog"));
  dialog->present();
  return dialog;
}
