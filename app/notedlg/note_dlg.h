#pragma once
// The note dialog: a page of its own (routes "note" and "publish/:sid") that shows one stored or
// published note in its frame with the title row. A published note locked with a password is
// asked for again, up to 10 attempts in all. Back saves a stored note and closes the page; a
// published note closes without saving.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/notedlg/open_note_host.h"
#include "app/routes.h"
#include "cobase/cl.h"

class NoteEditWrap;
class NoteToc;
class QLabel;
class QToolButton;

/// What a route gives the dialog.
struct NoteDlgArgs {
  std::optional<QString> sid;           // a stored note's strId
  std::optional<QString> noteGroupSid;  // the folder of a new note
  std::optional<QString> pubKey;        // a publication's key
  bool showBack = true;
  std::optional<qint64> lineId;      // the caret line
  std::optional<QString> searchStr;  // opens the find bar with it

  /// Route "note": the query "sid", "noteGroupSid", "pubKey", "lineId" (an integer), "searchStr",
  /// with the back button. Route "publish/:sid": the path's sid as the publication key, no back.
  static NoteDlgArgs of(const RouteArgs &route);
  /// The screen key: "memo/" and the sid (route "note") or "publish/" and the key.
  QString key() const;
};

class NoteDlg : public QWidget, public OpenNoteHost {
  Q_OBJECT
 public:
  static constexpr int kPasswordAttempts = 10;

  /// Starts opening the note at once (not awaited); a progress text shows until it is open.
  explicit NoteDlg(NoteDlgArgs args, QWidget *parent = nullptr);
  ~NoteDlg() override;

  /// The open note dialogs, in opening order.
  static const QList<NoteDlg *> &lst();
  /// Adds the routes "note" and "publish/:sid" to `table`.
  static void defineRoutes(RouteTable &table);
  /// What a page runs before it opens its note, for a page shown before the application core has
  /// finished its start (set by the shell; none: nothing).
  static inline std::function<QCoro::Task<>()> reducedStart;

  const NoteDlgArgs &args() const { return args_; }
  const std::optional<QString> &pubKey() const { return pubKey_; }
  bool tocShown() const { return tocShown_; }
  NoteEditWrap *wrap() const { return wrap_; }
  /// The table of contents beside the frame (null until a note is open); shown while the page is
  /// wider than 900 pixels and the note is no web page.
  NoteToc *toc() const { return toc_; }
  static constexpr int kTocMinPageWidth = 900;
  static constexpr int kTocWidth = 300;
  /// The back button (none without `showBack`).
  QToolButton *backButton() const { return back_; }

  /// A new publication key from the route: the document is reloaded in place.
  void setPubKey(const QString &key);
  /// The page's start: `reducedStart`, then `openPubNote`. A failure of the start ends the page
  /// as one of the opening does.
  QCoro::Task<> initOpen();
  /// Opens the note (the publication key given, if any); a failure shows "Note Open Error" with
  /// its text and closes the page.
  QCoro::Task<> openPubNote();
  /// Up to ten attempts, the password asked again after "inputPw" and "invalidPw"; true when
  /// the note is shown. Other failures, the last attempt's, and a cancelled password input (as
  /// the refusal that asked for it) are passed on.
  QCoro::Task<bool> openNoteInNoteDlg(std::optional<QString> pubKey);
  /// Back: a stored note is saved and synchronised, then the page closes ("Succeed to save memo"
  /// when something was saved); a published note closes at once.
  QCoro::Task<> closePage();
  /// The editor's "Show Table of content" command.
  void toggleToc();

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  // OpenNoteHost
  std::unique_ptr<NoteData> makeData(NoteItem::Ptr item) override;
  void present(std::unique_ptr<NoteData> data) override;
  void drop() override;

 private:
  void closeRoute(const QVariant &result);
  void openFailed(const std::exception &e);
  void tocPlace();

  NoteDlgArgs args_;
  std::optional<QString> pubKey_;
  std::optional<qint64> lineId_;
  bool firstOpen_ = true;
  bool tocShown_ = false;
  QWidget *body_;
  QLabel *progress_;
  QToolButton *back_ = nullptr;
  NoteEditWrap *wrap_ = nullptr;
  QWidget *row_ = nullptr;  // the frame, a divider and the table of contents
  QWidget *tocDivider_ = nullptr;
  NoteToc *toc_ = nullptr;
  const ClLogger logger_{QStringLiteral("noteDlg")};
};
