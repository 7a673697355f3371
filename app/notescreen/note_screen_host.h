#pragma once
// What the note screen needs of the note editing core for one open note (its NoteData and
// NoteEdit): the item, the editor widget, its display keys, the save and the reload. The core
// implements it; the note screen's frame, title row, path bar and actions use nothing else.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/notescreen/pdf_capture.h"
#include "vxnote/note_item.h"
#include "vxproto/note_display.h"

class FocusNode;
class NoteTabState;
class VxeController;
class VxeLine;

class NoteScreenHost {
 public:
  virtual ~NoteScreenHost() = default;
  virtual NoteItem::Ptr item() const = 0;
  /// The note editor (a VxeEditor inside its scaffold); the frame takes it as its child.
  virtual QWidget *editor() = 0;
  virtual DocWidth docWidth() const = 0;
  virtual DocPadding docPadding() const = 0;
  /// Sets both on the controller (and the note) and lays the editor out again.
  virtual void docDisplaySet(const DocWidth &width, const DocPadding &padding) = 0;
  /// A published note shown as a web page.
  virtual bool webPage() const = 0;
  /// The caret's line, or null.
  virtual const VxeLine *focusLine() const = 0;
  /// The root line map of the open document's main sub-document.
  virtual Json documentRoot() const = 0;
  /// Saves without finishing (doSaveSyncFinish with finish false).
  virtual QCoro::Task<> save() = 0;
  /// Whether the note holds edits not saved yet.
  virtual bool unsaved() const { return false; }
  /// Calls `fn` while `context` lives whenever `unsaved` may have changed.
  virtual void saveStateWatch(QObject *context, std::function<void()> fn) {
    Q_UNUSED(context);
    Q_UNUSED(fn);
  }
  /// Builds the open note again from its item (after unlocking or locking).
  virtual QCoro::Task<> reinit() = 0;
  /// An off-screen copy of the note at the capture page width in the light theme, for the PDF.
  virtual std::unique_ptr<CaptureSource> captureCopy() = 0;
  /// Opens the editor's find bar.
  virtual void findBarShow() = 0;
  /// Shows or hides the editor's comment view (the comments beside their lines).
  virtual void commentViewToggle() {}
  /// The open document's plain text and the dynamic-display flag of its controller: facts of
  /// the note settings dialog.
  virtual QString plainText() const { return {}; }
  virtual bool dynamicMode() const { return false; }
  /// Whether the frame offers "Show SideBar": the host's side bar hides itself ("note.autoHideTree")
  /// with no hover strip to open it. None by default.
  virtual bool sideBarOffered() const { return false; }
  /// Opens the host's floating side bar.
  virtual void sideBarShow() {}
  /// While the note takes part in a joint edit: how many others edit it too. None otherwise.
  virtual std::optional<int> coEditors() const { return std::nullopt; }
  /// The note tab whose tree and list follow the note's moves; null where there is none.
  virtual NoteTabState *noteTab() const { return nullptr; }
  /// The controller of the note's one-line title document and the focus node its editor takes;
  /// null where the host has none (the title then shows the note's name as text only).
  virtual VxeController *titleController() const { return nullptr; }
  virtual FocusNode *titleFocus() const { return nullptr; }

  /// Expires with the host: what a coroutine keeps across a wait instead of the host.
  std::weak_ptr<const void> lifetime() const { return alive_; }

 private:
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

/// A host named across a wait by the note it showed: `get` answers the host while it lives and
/// still shows that note, and null once it went or shows another one (the user closed or
/// switched the note while a dialog was open).
class NoteScreenHostRef {
 public:
  NoteScreenHostRef(NoteScreenHost &host) : host_(&host), alive_(host.lifetime()), note_(host.item()) {}
  NoteScreenHost *get() const { return !alive_.expired() && host_->item() == note_ ? host_ : nullptr; }
  const NoteItem::Ptr &note() const { return note_; }

 private:
  NoteScreenHost *host_;
  std::weak_ptr<const void> alive_;
  NoteItem::Ptr note_;
};
