#pragma once
// The base of the standard dialogs: a dialog window over the caller's window that a coroutine
// awaits, with the keyboard and barrier rules of the application's dialogs.
//
// Open dialogs form one stack per window. Only the topmost dialog of a window reacts to keys
// (Escape closes it, Enter acts by its CuDialogAction), and input to everything under it (the
// window and the dialogs beneath) is blocked; a press there closes the topmost dialog when it is
// dismissible and only that one, or brings it to the front otherwise.
#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QMargins>
#include <QPointer>
#include <QPushButton>
#include <QVariant>
#include <functional>

class QKeyEvent;

/// What the main Enter key does in a dialog (the keypad's Enter is another key and does nothing).
enum class CuDialogAction {
  none,    // nothing: the content handles Enter itself
  first,   // presses the first action button
  cancel,  // closes the dialog, like Escape
};

/// "CuDialogAction." and the value's name.
QString toString(CuDialogAction a);

/// A dialog's title or content: a plain text, a widget of the caller's, or nothing.
class CuView {
 public:
  CuView() = default;
  CuView(const QString &text) : text_(text), isText_(true) {}    // NOLINT: texts convert
  CuView(const char *text) : CuView(QString::fromUtf8(text)) {}  // NOLINT
  CuView(QWidget *widget) : widget_(widget) {}                   // NOLINT: widgets convert
  bool isNull() const { return !isText_ && !widget_; }
  bool isText() const { return isText_; }
  const QString &text() const { return text_; }
  /// A new label for a text, the caller's widget otherwise (null when absent); the caller owns it.
  QWidget *take() const;
  /// The text for log lines (widgetDesc of the widget).
  QString desc() const;

 private:
  QString text_;
  bool isText_ = false;
  QPointer<QWidget> widget_;
};

/// Text for log lines: a label's text, or "widget[", the class name, "]: " and a debug line.
QString widgetDesc(const QWidget *w);

/// A flat text button, the dialogs' action; its object name is its key ("btnYes", ...).
class CuTextButton : public QPushButton {
  Q_OBJECT
 public:
  /// `onPressed` may be empty: the button then does nothing when pressed.
  CuTextButton(const QString &key, const QString &text, std::function<void()> onPressed = {},
               QWidget *parent = nullptr);
  /// Runs the press handler; without one prints "btn onpress null" on the console.
  void press();
  bool hasHandler() const { return bool(onPressed_); }
  void setOnPressed(std::function<void()> onPressed) { onPressed_ = std::move(onPressed); }
  /// Shows the text in grey (a secondary action).
  void setSecondary();
  /// Shows `face` inside the button in place of a text; clicks on it press the button.
  void setFace(QWidget *face);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  std::function<void()> onPressed_;
};

struct CuDialogOptions {
  bool barrierDismissible = true;
  QMargins contentPadding{24, 20, 24, 24};
  CuDialogAction enterAction = CuDialogAction::first;
  QMargins insetPadding{40, 24, 40, 24};  // the least room kept to the window's edges
  bool keyboard = true;                   // false: Escape and Enter do nothing (only the caller closes it)
};

class CuDialog : public QDialog {
  Q_OBJECT
 public:
  /// Builds the dialog over `context`'s window; `actions` are placed in a row at the bottom right.
  CuDialog(QWidget *context, const CuView &title, const CuView &content, const QList<QWidget *> &actions,
           const CuDialogOptions &options = {});
  ~CuDialog() override;

  /// The dialog that holds `w`, or null.
  static CuDialog *of(const QWidget *w);

  /// Shows the dialog on top of its window's dialog stack.
  void present();
  /// Closes the dialog with `value` (absent by default); later calls do nothing. The keyboard
  /// goes back to the widget that had it when the dialog was presented.
  void closeWith(const QVariant &value = {});
  bool isClosed() const { return closed_; }
  /// The object whose `done` signal carries the close value; it outlives the dialog.
  class CuDialogDone *doneSignal() const {
    return done_;
  }

  const CuDialogOptions &options() const { return options_; }
  QWidget *root() const { return root_; }
  const QList<QWidget *> &actions() const { return actions_; }
  /// Keys from the topmost dialog: Escape and the main Enter key. True when the key was used.
  bool handleKey(QKeyEvent *e);

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void reject() override { closeWith(); }

 private:
  CuDialogOptions options_;
  QPointer<QWidget> root_;  // the window this dialog's stack belongs to
  QList<QWidget *> actions_;
  class CuDialogDone *done_;
  bool closed_ = false;
  QPointer<QWidget> focusBefore_;  // where the keyboard was when the dialog was presented
};

/// Carries a dialog's close value to the coroutine that awaits it.
class CuDialogDone : public QObject {
  Q_OBJECT
 signals:
  void done(const QVariant &value);
};

/// Shows a dialog and completes with the value it was closed with (invalid when closed by
/// Escape, by Enter under `cancel`, or by a press outside it).
QCoro::Task<QVariant> cuDialog(QWidget *context, CuView title, CuView content, QList<QWidget *> actions,
                               CuDialogOptions options = {});

/// Awaits an already presented dialog's close value.
QCoro::Task<QVariant> cuAwait(CuDialog *dialog);

/// The topmost open dialog of `context`'s window, or null.
CuDialog *cuTopDialog(QWidget *context);
/// Closes the topmost open dialog of `context`'s window, when there is one.
void cuCloseTop(QWidget *context);
