#pragma once
// The share-note dialog's state apart from its widgets: the note, the addresses the server
// shares it with, and the note's share marks ("shareGsId", "ownerEmail"), kept in step with the
// server's list. A note that someone else shared with the user only tells who shared it.
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "vxnote/note_item.h"

class QWidget;

/// The dialogs the share dialog asks and tells with; `standard` shows them over `context`.
struct SharePrompts {
  std::function<QCoro::Task<>(QString title, QString text)> warning;
  std::function<QCoro::Task<bool>(QString title, QString text)> question;
  /// The exception dialog under `title`.
  std::function<QCoro::Task<>(QString title, std::exception_ptr error)> failure;
  std::function<void(QString text)> toast;

  static SharePrompts standard(QWidget *context);
};

class ShareNoteState {
 public:
  ShareNoteState(QString strId, SharePrompts prompts);

  /// Loads the note and its list. A missing note, an unreachable server or a refusal fails.
  QCoro::Task<> open();
  /// The list again from the server, and the note's marks brought in step with it.
  QCoro::Task<> statusUpdate();
  /// Shares the note with the typed address: true when it was shared. An empty text is only
  /// warned about; a failure is shown and answers false.
  QCoro::Task<bool> add(QString text);
  /// Stops sharing with `email` after asking; a failure is shown.
  QCoro::Task<> remove(QString email);

  /// The note is another user's, shared with the signed-in user.
  bool sharedWithMe() const;

  const QString strId;
  NoteItem::Ptr item;               // none until loaded
  std::vector<QString> sharedList;  // the server's order
  std::optional<QString> selected;
  std::optional<QString> ownerEmail;  // only for a note shared with the user
  /// Called whenever what the dialog shows changed.
  std::function<void()> onChanged;

 private:
  /// Sets both marks; stores and synchronises the note when either changed.
  QCoro::Task<> marksSet(QString shareGsId, QString ownerEmail);
  void changed();

  SharePrompts prompts_;
};
