#pragma once
// The problem report: the user's text with the current log file, sent to the server, and the
// action the error dialog offers as "Report error".
#include <qcoro/qcorotask.h>

class QWidget;

/// Asks for the text of a problem report and sends it with the log; a failure is shown.
QCoro::Task<> popupReport(QWidget *context);

/// The error dialog's "Report error": asks "Do you want to report this error?", closes the error
/// dialog, and on yes opens the problem report.
QCoro::Task<> reportErrorAction(QWidget *context);
