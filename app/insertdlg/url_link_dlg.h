#pragma once
// The web-link dialog: makes a new web-link item at a place of a line, or changes an existing
// one (its name, address and page preview). Only addresses a link may open are taken (web and
// mail), so that no note carries a link to a local program or file.
#include <qcoro/qcorotask.h>
#include <QWidget>

#include "app/note/note_line_ref.h"
#include "cobase/json.h"

class QCheckBox;
class QLineEdit;

class InsertUrl : public QWidget {
  Q_OBJECT
 public:
  struct Args {
    bool add = true;
    NoteLineRef line;  // looked up again at the write: the note may be read anew meanwhile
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
  /// unopenable address is refused with a warning and the dialog stays open. When the line (or
  /// in modify mode its item) is gone, nothing is written and the dialog closes with false.
  void onInsertBtn();
  /// The host of an address ("www." included), empty when it has none.
  static QString hostOf(const QString &url);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  /// Whether the line and the place still were there to write to.
  bool write();
  Args args_;
  Json item_;           // modify: the item as it was read
  QString textAtOpen_;  // the line's text when the dialog opened
  QString title_;
  QString urlAtFocus_;
};

/// Opens the dialog ("Insert URL Link" or "Modify URL Link") over `context`: true when the line
/// changed, false when it was cancelled or dismissed.
QCoro::Task<bool> popupInsertLink(QWidget *context, NoteLineRef line, int position, int caret,
                                  bool add = true, int delPt = 0, QString initUrl = {});
