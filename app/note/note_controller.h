#pragma once
// The two editor controllers of an open note: `NoteController` for its body and
// `NoteTitleController` for its one-line title. They route the editor's commands and
// notifications to the note screen: block deletion, comments, study questions, the insert
// dialogs, the side panels, the path bar, the table of contents, the search bar, the stored
// edit mode, and moving from the title into the body.
#include <functional>

#include "app/note/note_line_ref.h"
#include "cobase/json.h"
#include "vxedit/controller/controller.h"

class NoteData;
class NoteEditState;
class NoteItem;

/// The dialogs the controllers open, installed by the screens that own them (the insert
/// dialogs, the icon picker, the line-tag dialog). An empty entry opens nothing. A dialog names
/// its line, since the note may be read anew while it is open.
struct NoteDialogs {
  std::function<QCoro::Task<>(VxeController &, NoteLineRef, int caret, int offset)> insertDoc;
  /// The URL link dialog: answers whether a link was inserted.
  std::function<QCoro::Task<bool>(VxeController &, NoteLineRef, int offset, int caret, QString initUrl,
                                  int delPt)>
      insertLink;
  std::function<QCoro::Task<>(VxeController &, NoteLineRef, int caret, int offset)> insertAlarm;
  /// The script dialog for a line: its bound script, or a new one.
  std::function<QCoro::Task<>(NoteData &, NoteLineRef)> insertScript;
  /// The icon picker: the chosen icon id and colour, or none.
  std::function<QCoro::Task<std::optional<std::pair<QString, std::optional<QColor>>>>()> insertIcon;
  /// The line tag dialog on the open-notes holder's `tagLine`, which the command stores first.
  std::function<QCoro::Task<>(NoteData &)> lineTag;
  /// The file insert dialog: for pasted bytes `data` named `name` (empty `path`), or for the
  /// dropped file at `path` (empty `data` and `name`).
  std::function<QCoro::Task<>(VxeController &, QByteArray data, QString name, QString path)> imagePaste;
  // ---- modify mode, reached through the editor bridge from an item of a line
  /// The URL link dialog on the link item at `itemIndex`: whether the line changed.
  std::function<QCoro::Task<bool>(NoteLineRef, int itemIndex, int caret)> urlLinkModify;
  /// The note link dialog on the link item `item` of a line of the note `holder` (may be null):
  /// whether the item changed.
  std::function<QCoro::Task<bool>(NoteLineRef, int caret, NoteItem *holder, Json item)> docLinkModify;
  /// The alarm dialog on the alarm item `item` at `itemIndex` of a line of the note `gsId`.
  std::function<QCoro::Task<>(QString gsId, NoteLineRef, int itemIndex, Json item, int caret)> alarmModify;
  /// The script dialog on the note's script `uid`, without a line (the table of contents).
  std::function<QCoro::Task<>(NoteData &, QString uid)> scriptModify;
  static NoteDialogs &g();
};

class NoteController : public VxeController {
  Q_OBJECT
 public:
  NoteController(NoteData *noteData, VxeDocUi *doc, const ControllerOpt &opt);

  NoteData *noteData;
  /// A reload replaced this controller while a dialog of it was open: it lives until the event
  /// loop comes back, but its selection and focus line point into the lines before the reload,
  /// so what follows its dialogs is left to the controller that replaced it.
  bool replaced() const;
  /// The initial caret placement of a just-opened note is running (focus-line work waits).
  bool placingCaret = false;

  NoteEditState *edit() const;
  bool handleAction(VxeAction action, VxeViewContext context) override;
  bool handleKey(const VxeKeyEvent &event) override;
  void onTap() override;
  void notiFocusLineChanged(VxeLine *previous, VxeLine *current) override;
  void notiPathUpdate() override;
  void scriptRefresh() override;
  void onToolbarShowFromEditor(bool shown) override;
  /// The controller's edit mode changed: stored in the note item, applied to the note's editor,
  /// the frame rebuilt.
  void notiControlEvent();
  /// What the body's editor lets the user do: edit, select and format, or only select and format
  /// in a read-only publication and in the "view" and "study" modes.
  VxeEditMode bodyEditMode() const;
  void onCoScrollEvent(const CoScrollMetrics &) override {}

 private:
  bool blockDelete();
  void linkInsert();
  void iconInsert();
  QCoro::Task<> linkDialog(NoteLineRef line, int offset, int caret, QString initUrl, int delPt);
  QCoro::Task<> iconDialog();
  /// The insert-document, alarm, script and line-tag dialogs, then their follow-up.
  QCoro::Task<> lineDialog(VxeAction action, NoteLineRef line, int caret, int inLine);
  void focusFollowUp();
};

class NoteTitleController : public VxeController {
  Q_OBJECT
 public:
  NoteTitleController(NoteData *noteData, VxeDocUi *titleDoc, InterfaceMode mode, bool useVx);

  NoteData *noteData;
  bool handleAction(VxeAction action, VxeViewContext context) override;
  /// Tab is used here: it types nothing, neither into the title nor into the body.
  bool handleKey(const VxeKeyEvent &event) override;
  /// Enter or Tab in the title: the focus goes to the body. After Tab, the text the key still
  /// types (on the native path it follows the key) goes into the title first, which drops it.
  void notiSingleNextFocus() override;
  std::optional<VxeTextStyle> overrideTextStyle() const override;

 private:
  void bodyFocus();
  bool inTab_ = false;
};
