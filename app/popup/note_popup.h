#pragma once
// NotePopup: the screen of the route "knowPopup", the one note a note window shows. It runs the
// note window's start of the core, asks the main window for its note, shows the title row over
// the note's body in the note's colour, shows its toolbar (`TitleToolbar`) while the mouse is
// over the window, and sends the window's position, size, pin, transparency and colour back as
// the note's extra data.
// The note editor is hosted through `editorFactory`; until it is set the body shows the note's
// name and that the note cannot be edited here yet.
#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/notescreen/note_edit_wrap.h"
#include "app/pi_win_mng.h"
#include "cobase/cl.h"
#include "cobase/json.h"

class QLabel;
class QTimer;
class QVBoxLayout;
class TitleToolbar;

class NotePopup : public QWidget {
  Q_OBJECT
 public:
  /// The body for the note; the window owns what it returns.
  static inline std::function<QWidget *(NotePopup &popup, const PopupKnowData &data)> editorFactory;
  /// Saves the open note (before closing and on activation); true when it saved.
  static inline std::function<QCoro::Task<bool>(NotePopup &popup)> saveNote;
  /// The main window's newer version of the note ("docUpdate"): the record's JSON.
  static inline std::function<void(NotePopup &popup, const QString &recordJson)> onDocUpdate;

  explicit NotePopup(QWidget *parent = nullptr);
  ~NotePopup() override;

  bool loaded() const { return data_.has_value(); }
  const std::optional<PopupKnowData> &data() const { return data_; }
  /// The note's extra map as this window keeps it ("stPtX", "topmost", ...).
  const Json &extra() const { return extra_; }
  QString noteName() const { return name_; }

  /// One window event: "mainClose" saves and closes, "mainSizeMove" sends the frame, the
  /// activation events save.
  QCoro::Task<> onWinEvent(QString name);
  /// One event the main window relays (JSON with "type").
  void eventCb(const QString &text);
  /// Saves, then asks the host to close the window.
  QCoro::Task<> closeWindow();
  /// Toggles the pin on top and sends the extra map.
  QCoro::Task<> togglePin();
  /// Turns transparency on (at "transVal", 200 when absent) or off (opaque); sends the extra map.
  QCoro::Task<> toggleTrans();
  /// A drag of the pin starts: transparency on at the stored alpha.
  QCoro::Task<> transDragStart();
  /// The drag moved `dx` pixels from its start: the alpha is the start value plus `dx`, kept
  /// within 50 and 250, applied and sent.
  QCoro::Task<> transDragTo(int dx);
  /// The colour menu's entry: the colour dialog over the note's "noteColor", applied when the
  /// user changed it (and sent with the extra map).
  QCoro::Task<> popupColor();

  /// On: the top band (but its rightmost 200 pixels) drags the window and the title is locked;
  /// off: no drag band, and the title editor takes the keyboard focus. The move bar comes back
  /// when the title editor loses the focus.
  QCoro::Task<> movebarSet(bool on);
  bool movebarOn() const { return movebarOn_; }
  /// The window's background: the note's "noteColor", else the window colour of the palette
  /// the main window's screens paint with.
  QColor canvasColor() const;
  /// Shows the note's title row (its note-window form) in the title area in place of the name;
  /// the body's host owns it.
  void titleRowSet(NoteTitleRow *row);
  NoteTitleRow *titleRow() const { return titleRow_; }

  /// The hover toolbar: shown on entering the window, hidden 300 ms after the mouse left both
  /// the window and the toolbar.
  TitleToolbar *titleToolbar() const { return toolbar_; }
  void titleToolbarShow();
  void titleToolbarHide();
  void titleToolbarHidePost();
  void setMouseInToolbar(bool in);
  static constexpr int kToolbarHideMs = 300;

 signals:
  void loadedChanged();

 protected:
  void enterEvent(QEnterEvent *e) override;
  void leaveEvent(QEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  QCoro::Task<> initState();
  QCoro::Task<> extraUpdate();
  /// Applies the window's colour (`canvasColor`) to the window and the toolbar.
  void initColor();
  void placeToolbar();
  int transVal() const;

  ClLogger logger_{QStringLiteral("knowPopupDlg")};
  std::optional<PopupKnowData> data_;
  Json extra_ = Json::object();
  QString name_;
  QVBoxLayout *layout_;
  QLabel *title_;
  QPointer<NoteTitleRow> titleRow_;
  QWidget *body_;
  TitleToolbar *toolbar_ = nullptr;
  QTimer *hideTimer_;
  bool mouseInWindow_ = false;
  bool mouseInToolbar_ = false;
  bool movebarOn_ = true;
  int dragStartVal_ = 200;
};
