#include "coui/cu_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <vector>

#include "cobase/cl.h"
#include "cobase/while_alive.h"

namespace {

/// The open dialogs, oldest first; while any is open it sees every input event of the
/// application and keeps it from the windows under the topmost dialog of each window.
class DialogStack : public QObject {
 public:
  static DialogStack &g() {
    static DialogStack s;
    return s;
  }

  void push(CuDialog *d) {
    if (open_.empty()) qApp->installEventFilter(this);
    open_.push_back(d);
  }

  void remove(CuDialog *d) {
    std::erase_if(open_, [d](const QPointer<CuDialog> &p) { return !p || p == d; });
    if (open_.empty()) qApp->removeEventFilter(this);
  }

  CuDialog *topFor(const QWidget *root) const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
      if (*it && !(*it)->isClosed() && (*it)->root() == root) return *it;
    return nullptr;
  }

  /// The window whose stack `window` belongs to: a dialog's own root, any other window itself.
  static const QWidget *rootOf(const QWidget *window) {
    if (auto *d = qobject_cast<const CuDialog *>(window)) return d->root();
    return window;
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (!isInput(event->type())) return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w) return false;
    const QWidget *window = w->window();
    if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) return false;
    CuDialog *top = topFor(rootOf(window));
    if (!top) return false;
    if (window == top) {
      return event->type() == QEvent::KeyPress && top->handleKey(static_cast<QKeyEvent *>(event));
    }
    // The window or a dialog under the topmost one: blocked, as behind a modal barrier.
    if (event->type() == QEvent::MouseButtonPress) {
      if (top->options().barrierDismissible) {
        top->closeWith();
      } else {
        top->raise();
        top->activateWindow();
      }
    }
    return true;
  }

 private:
  static bool isInput(QEvent::Type t) {
    switch (t) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      default:
        return false;
    }
  }

  std::vector<QPointer<CuDialog>> open_;
};

constexpr int kTextWidth = 440;

QWidget *windowOf(QWidget *context) {
  return context ? context->window() : nullptr;
}

}  // namespace

QString toString(CuDialogAction a) {
  switch (a) {
    case CuDialogAction::none:
      return QStringLiteral("CuDialogAction.none");
    case CuDialogAction::first:
      return QStringLiteral("CuDialogAction.first");
    case CuDialogAction::cancel:
      return QStringLiteral("CuDialogAction.cancel");
  }
  return {};
}

QWidget *CuView::take() const {
  if (!isText_) return widget_;
  auto *label = new QLabel(text_);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A wrapped label would take the least width; a text gets its natural width up to a line
  // length that still reads well.
  label->setMinimumWidth(std::min(label->fontMetrics().horizontalAdvance(text_) + 2, kTextWidth));
  return label;
}

QString CuView::desc() const {
  return isText_ ? text_ : widgetDesc(widget_);
}

QString widgetDesc(const QWidget *w) {
  if (auto *label = qobject_cast<const QLabel *>(w)) return label->text();
  if (!w) return QStringLiteral("null");
  QString line;
  QDebug(&line).nospace() << w;
  return QStringLiteral("widget[") + QString::fromLatin1(w->metaObject()->className()) +
         QStringLiteral("]: ") + line;
}

CuTextButton::CuTextButton(const QString &key, const QString &text, std::function<void()> onPressed,
                           QWidget *parent)
    : QPushButton(text, parent), onPressed_(std::move(onPressed)) {
  setObjectName(key);
  setAutoDefault(false);
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setProperty("cuRole", QStringLiteral("primary"));
  connect(this, &QPushButton::clicked, this, [this] {
    if (onPressed_) onPressed_();
  });
}

void CuTextButton::setFace(QWidget *face) {
  setText(QString());
  auto *box = new QHBoxLayout(this);
  box->setContentsMargins(8, 4, 8, 4);
  box->addWidget(face);
  // The face is only what the button shows: its clicks belong to the button.
  face->setAttribute(Qt::WA_TransparentForMouseEvents);
  updateGeometry();
}

QSize CuTextButton::sizeHint() const {
  if (layout()) return layout()->sizeHint().expandedTo(QPushButton::sizeHint());
  return QPushButton::sizeHint();
}

void CuTextButton::press() {
  if (onPressed_)
    onPressed_();
  else
    Cl::g().printLog(QStringLiteral("btn onpress null"));
}

void CuTextButton::setSecondary() {
  setProperty("cuRole", QStringLiteral("secondary"));
  style()->unpolish(this);
  style()->polish(this);
}

namespace {

const char *const kDialogStyle = R"(
CuDialog { background: palette(base); }
CuDialog QLineEdit { border: 1px solid #8A8A8A; border-radius: 4px; padding: 3px 4px;
                     background: palette(base); }
CuDialog QLineEdit:focus { border-color: #1976D2; }
QLabel#cuDialogTitle { font-size: 20px; font-weight: 500; }
CuTextButton { border: none; border-radius: 4px; padding: 8px 8px; min-width: 48px; min-height: 20px;
               font-weight: 500; color: #1976D2; background: transparent; }
CuTextButton[cuRole="secondary"] { color: #757575; }
CuTextButton:hover { background: rgba(25, 118, 210, 0.08); }
CuTextButton:pressed { background: rgba(25, 118, 210, 0.16); }
CuTextButton:focus { background: rgba(25, 118, 210, 0.12); }
)";

}  // namespace

CuDialog::CuDialog(QWidget *context, const CuView &title, const CuView &content,
                   const QList<QWidget *> &actions, const CuDialogOptions &options)
    : QDialog(windowOf(context)), options_(options), actions_(actions), done_(new CuDialogDone) {
  done_->setParent(this);  // a wait on it ends with the dialog, closed or not
  QWidget *window = windowOf(context);
  root_ = window ? const_cast<QWidget *>(DialogStack::rootOf(window)) : nullptr;
  setObjectName(QStringLiteral("cuDialog"));
  setStyleSheet(QString::fromLatin1(kDialogStyle));
  if (title.isText()) setWindowTitle(title.text());

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (QWidget *t = title.take()) {
    t->setObjectName(QStringLiteral("cuDialogTitle"));
    auto *box = new QVBoxLayout;
    box->setContentsMargins(24, 24, 24, content.isNull() ? 20 : 0);
    box->addWidget(t);
    column->addLayout(box);
  }
  if (QWidget *c = content.take()) {
    auto *box = new QVBoxLayout;
    box->setContentsMargins(options.contentPadding);
    box->addWidget(c);
    column->addLayout(box, 1);
  }
  if (!actions.isEmpty()) {
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 8);
    row->setSpacing(8);
    row->addStretch(1);
    for (QWidget *a : actions) row->addWidget(a);
    column->addLayout(row);
  }
  // Enter belongs to the dialog's rule, not to whichever button has the focus.
  for (QPushButton *b : findChildren<QPushButton *>()) b->setAutoDefault(false);
  setMinimumWidth(280);
}

CuDialog::~CuDialog() {
  // A dialog destroyed with its window still completes its awaiting coroutine; the keyboard has
  // nowhere to go back to.
  focusBefore_ = nullptr;
  closeWith();
  DialogStack::g().remove(this);
}

CuDialog *CuDialog::of(const QWidget *w) {
  for (; w; w = w->parentWidget())
    if (auto *d = qobject_cast<const CuDialog *>(w)) return const_cast<CuDialog *>(d);
  return nullptr;
}

void CuDialog::present() {
  // Every dialog of a stack lies over its window, also one opened over a smaller dialog.
  QWidget *over = root_ ? root_.data() : parentWidget();
  const QSize room = over ? over->size() : screen()->availableGeometry().size();
  const QMargins &in = options_.insetPadding;
  const QSize max = room - QSize(in.left() + in.right(), in.top() + in.bottom());
  setMaximumSize(max.expandedTo(minimumSizeHint()));
  adjustSize();
  // A window's size hint takes wrapped texts at a width of their own choosing; at the width the
  // dialog really got they may need more lines.
  if (hasHeightForWidth()) resize(width(), std::max(height(), heightForWidth(width())));
  if (over) move(over->geometry().center() - rect().center());
  focusBefore_ = QApplication::focusWidget();
  DialogStack::g().push(this);
  show();
  raise();
  activateWindow();
}

void CuDialog::closeWith(const QVariant &value) {
  if (closed_) return;
  closed_ = true;
  DialogStack::g().remove(this);
  hide();
  // Without a window manager that activates the window under a closed one, the keyboard would go
  // nowhere until the next click.
  if (focusBefore_) {
    focusBefore_->window()->activateWindow();
    focusBefore_->setFocus(Qt::PopupFocusReason);
  }
  emit done_->done(value);
  deleteLater();
}

bool CuDialog::handleKey(QKeyEvent *e) {
  if (e->isAutoRepeat() || !options_.keyboard) return false;
  if (e->key() == Qt::Key_Escape) {
    closeWith();
    return true;
  }
  // The main Enter key only; the keypad's Enter (Key_Enter) is a different key.
  if (e->key() != Qt::Key_Return) return false;
  switch (options_.enterAction) {
    case CuDialogAction::none:
      return false;
    case CuDialogAction::cancel:
      closeWith();
      return true;
    case CuDialogAction::first:
      if (auto *b = actions_.isEmpty() ? nullptr : qobject_cast<CuTextButton *>(actions_.first())) b->press();
      return true;
  }
  return false;
}

void CuDialog::keyPressEvent(QKeyEvent *e) {
  // QDialog would press a default button on Enter and reject on Escape: the stack decides both.
  if (e->key() == Qt::Key_Enter || e->key() == Qt::Key_Return || e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void CuDialog::closeEvent(QCloseEvent *e) {
  e->accept();
  closeWith();
}

QCoro::Task<QVariant> cuAwait(CuDialog *dialog) {
  CuDialogDone *done = dialog->doneSignal();
  // The close value counts once it came; a dialog destroyed unclosed (its window went) ends the
  // wait with DisposedError.
  const QVariant value = co_await whileAlive(done, &CuDialogDone::done);
  co_return value;
}

QCoro::Task<QVariant> cuDialog(QWidget *context, CuView title, CuView content, QList<QWidget *> actions,
                               CuDialogOptions options) {
  auto *dialog = new CuDialog(context, title, content, actions, options);
  dialog->present();
  auto result = co_await cuAwait(dialog);
  co_return result;
}

CuDialog *cuTopDialog(QWidget *context) {
  QWidget *window = windowOf(context);
  return window ? DialogStack::g().topFor(DialogStack::rootOf(window)) : nullptr;
}

void cuCloseTop(QWidget *context) {
  if (CuDialog *top = cuTopDialog(context)) top->closeWith();
}
