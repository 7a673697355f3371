#pragma once
// The share-note dialog "Share the note": the e-mail field with "Add", the addresses the note
// is shared with (each with its remove button while the pointer is over it) and "Close"; for a
// note that another user shared, only who shared it. Opened by the note list's row menu and the
// note screen's actions ("share").
#include <QWidget>
#include <memory>

#include "app/share/share_note_state.h"

class CuTextButton;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

class ShareNoteDlg : public QWidget {
  Q_OBJECT
 public:
  ShareNoteDlg(QString strId, SharePrompts prompts, QWidget *parent = nullptr);

  /// Loads the note and its list; a failure is shown under the dialog's title and closes it.
  QCoro::Task<> start();
  /// "Add", or Enter in the field: shares with the typed address and empties the field.
  QCoro::Task<> addTyped();
  /// The remove button of `email`'s row.
  QCoro::Task<> removeEmail(QString email);
  /// Shows the state as it is now.
  void refresh();

  ShareNoteState &state() { return *state_; }
  QLineEdit *emailField() const { return email_; }
  CuTextButton *addButton() const { return add_; }
  /// The page shown: "loading", "sharedBy" or "form".
  QString page() const;
  QLabel *sharedByLabel() const { return sharedBy_; }
  /// The address rows of the form, in order.
  QList<QWidget *> rows() const;

  /// Closes the dialog that holds the form ("Close", or a failed opening).
  std::function<void()> onClose;

 private:
  void close();

  std::shared_ptr<ShareNoteState> state_;
  SharePrompts prompts_;
  QStackedLayout *pages_;
  QWidget *loading_, *sharedByPage_, *form_;
  QLabel *sharedBy_;
  QLineEdit *email_;
  CuTextButton *add_;
  QVBoxLayout *list_;
};

/// Opens the dialog for the note `strId` (group uid, "." and the note's id) over `context`;
/// true once it has closed.
QCoro::Task<bool> popupShareNote(QWidget *context, QString strId);
