#pragma once
// The web-link dialog: makes a new web-link item at a place of a line, or changes an existing
// one (its name, address and page preview). Only addresses a link may open are taken (web and
// mail), so that no note carries a link to a local program or file.
#include <qcoro/qcorotask.h>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class VxeLine;

class InsertUrl : public QWidget {
  Q_OBJECT
 public:
  struct Args {
    bool add = true;
    VxeLine *line = nullptr;
    int position = 0;  // insert: character position in the line; modify: index in the content
    int caret = 0;     // the caret's document offset, restored by undo
    QString initUrl;   // insert: the address already written in the line, replaced by the link
    int delPt = 0;     // insert: where that address starts in the line
  };
  InsertUrl(Args args, QString title, QWidget *parent = nullptr);

  QLineEdit *urlField = nullptr;
  QLineEdit *nameField = nullptr;
  QCheckBox *previewBox = nullptr;

  /// "Insert" or "Modify": writes the item and closes the dialog with true; an empty or
  /// unopenable address is refused with a warning and the dialog stays open.
  void onInsertBtn();
  /// The host of an address ("www." included), empty when it has none.
  static QString hostOf(const QString &url);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void write();
  Args args_;
  QString title_;
  QString urlAtFocus_;
};

/// Opens the dialog ("Insert URL Link" or "Modify URL Link") over `context`: true when the line
/// changed, false when it was cancelled or dismissed.
QCoro::Task<bool> popupInsertLink(QWidget *context, VxeLine *line, int position, int caret, bool add = true,
                                  int delPt = 0, QString initUrl = {});
