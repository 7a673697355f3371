#pragma once
// The application's standard dialogs: messages, errors, questions, text input, toasts and the
// progress dialog, each awaited by the coroutine that shows it; and `cuDevE`, the error hook.
//
// Fixed texts that pass through ml are marked; "OK", "Cancel", "Close" and cuInput's validation
// texts are shown as they are.
#include <QPointer>
#include <exception>
#include <functional>
#include <optional>

#include "coui/cu_dialog.h"

/// Developer-debug mode (every error reaches the screen) and where `cuDevE` shows its dialog.
void cuDevSet(bool devDebug, std::function<QWidget *()> contextGetter);
bool cuDevDebug();
/// What the "Report error" button of `cuException` runs; empty: no such button.
void cuSetReportAction(std::function<void()> action);

/// A message with one closing button "btnClose" showing `okText`.
QCoro::Task<> cuDialogClose(QWidget *context, CuView title, CuView content, CuView okText = "OK");
/// `cuDialogClose` after a debug line "title:", the title, ", content:" and the content.
QCoro::Task<> cuWarning(QWidget *context, CuView title, CuView content);
QCoro::Task<> cuError(QWidget *context, CuView title, CuView content);
QCoro::Task<> cuInformation(QWidget *context, CuView title, CuView content);
/// `cuInformation` for a caller that goes on without waiting for it: the same logged dialog,
/// shown and left to the user, returned at once (null once it is closed). Nothing awaits it, so
/// an instance that ends with it open leaves no suspended coroutine behind.
QPointer<CuDialog> cuInformationOpen(QWidget *context, CuView title, CuView content);

/// The error dialog: logs the error (with the stack unless it is an `ErrorMsg`), shows the
/// message and the error's text, and offers "Report error" for errors that are not an
/// `ErrorMsg` when a report action is set. Enter closes it.
QCoro::Task<> cuException(QWidget *context, CuView title, CuView message, const std::exception &error,
                          const QString &stack = {});

/// The error hook: shows `cuException` for an `ErrorMsg` (every error in developer-debug mode)
/// where the context getter points; otherwise, or without a context, logs the error under
/// "onExc" with the title and the message.
void cuDevE(const QString &title, const std::optional<QString> &message, const std::exception &error,
            const QString &stack = {});

struct CuQuestionOptions {
  bool barrierDismissible = true;
  std::optional<QString> yesStr;  // default ml("Yes")
  std::optional<QString> noStr;   // default ml("No")
};

/// A yes/no question: true for yes; no, Escape and a press outside give false. Enter is yes.
QCoro::Task<bool> cuQuestion(QWidget *context, CuView title, CuView content, CuQuestionOptions options = {});

struct CuInputOptions {
  QString firstVal;
  QString firstDesc;
  bool firstSelected = false;
  bool pw = false;     // the characters show as "•"
  bool twice = false;  // a second field that must match the first
  QString secondDesc;
  int minLength = 1;
  QString okText = QStringLiteral("OK");
  QString cancelText = QStringLiteral("Cancel");
  /// Called with the text (OK) or nothing (cancel) before the dialog closes; false keeps it open.
  std::function<QCoro::Task<bool>(std::optional<QString>)> cbFinish;
};

/// A text input (field key "cuInput"): the entered text, or nothing when cancelled. A text shorter
/// than `minLength`, or a confirmation that differs, is told in a second dialog and the input
/// stays open.
QCoro::Task<std::optional<QString>> cuInput(QWidget *context, CuView title, CuView header = {},
                                            CuInputOptions options = {});

/// Shows `text` as a toast for `durationMs` and returns at once.
void cuToast(const QString &text, int durationMs = 2000);

/// A progress dialog that a press outside does not close; returns at once. The caller closes it
/// with `closeWith()` on the returned dialog (null once it is closed).
QPointer<CuDialog> waitingDialog(QWidget *context, CuView text);
