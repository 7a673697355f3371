#pragma once
// The problem report: the user's description sent to the server with the current log file,
// the version and the kind of build. `ReportCtrl` is its body, shown by the dialog
// `popupReport` and by the page `ReportDlg` (route "support"); `reportErrorAction` is the
// error dialog's "Report error".
#include <QWidget>

#include <qcoro/qcorotask.h>

class QPlainTextEdit;
class RouteTable;
class Setting;

/// The kind of build the report names: "dev" with the developer flag, else "prod" without an
/// update channel and "preview" with one.
QString reportEnv(const Setting &setting);

class ReportCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit ReportCtrl(QWidget *parent = nullptr);
  /// The description typed so far.
  QString inputText() const;
  QPlainTextEdit *field() const { return field_; }
  /// Sends the report, then closes what holds it. A failure closes it too and is passed on.
  QCoro::Task<> handleSend();

 protected:
  void showEvent(QShowEvent *e) override;

 private:
  /// Closes the dialog or the page that holds the body.
  void closeHolder();

  QPlainTextEdit *field_;
};

/// The report page: a bar titled "Report" with a back button over the body.
class ReportDlg : public QWidget {
  Q_OBJECT
 public:
  explicit ReportDlg(QWidget *parent = nullptr);
  ReportCtrl *body() const { return body_; }
  /// The route "support".
  static void defineRoute(RouteTable &table);

 private:
  ReportCtrl *body_;
};

/// The report as a dialog "Send a report to support team" over `context`; ends once it closed.
QCoro::Task<> popupReport(QWidget *context);

/// The error dialog's "Report error": asks "Do you want to report this error?", closes the error
/// dialog, and on yes opens the problem report.
QCoro::Task<> reportErrorAction(QWidget *context);
