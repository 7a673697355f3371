#pragma once
// The frame around the editor of one open note: the title row (title, badges, tags or folder
// path), the path bar under it, then the editor. Shows a text instead when there is no note or
// the note was deleted, the lock button while an encrypted note is locked, and "Exporting..."
// during the PDF export. Centres the title over a fixed page when the frame is wide enough.
#include <QWidget>
#include <functional>

#include "app/notescreen/note_screen_host.h"

class NoteTitleButtons;
class NoteTitleEdit;
class QLabel;
class QHBoxLayout;
class QPushButton;

/// What a note frame tells its owner: the note was locked or unlocked (the owner rebuilds), its
/// password changed (the owner calls the editing state's follow-up), the mouse entered it.
enum class NoteEditEvent { encRefresh, encChangedPw, mouseEnter };
/// "NoteEditEvent." and the value's name.
QString toString(NoteEditEvent event);

/// The line under the title: the caret line's enclosing lines.
class NotePath : public QWidget {
  Q_OBJECT
 public:
  explicit NotePath(NoteScreenHost *host, QWidget *parent = nullptr);
  /// Re-reads the caret's line (the note controller calls it on focus-line changes).
  void uiRefresh();
  QString text() const;

 private:
  NoteScreenHost *host_;
  QLabel *label_;
};

/// The title row of an open note.
class NoteTitleRow : public QWidget {
  Q_OBJECT
 public:
  NoteTitleRow(NoteScreenHost *host, bool compact, bool locked, std::function<void(NoteEditEvent)> onEvent,
               QWidget *parent = nullptr);
  void uiRefresh();
  QString titleText() const;
  /// The title, as text or as its editor.
  NoteTitleEdit *titleEdit() const { return edit_; }
  /// Locked, the title can be neither edited nor selected (a note window's title while its move
  /// bar is on).
  void setLocked(bool locked);
  /// The badge buttons of the second line, in order.
  QList<QPushButton *> badges() const;

 private:
  NoteScreenHost *host_;
  bool compact_, locked_;
  std::function<void(NoteEditEvent)> onEvent_;
  QLabel *trash_;
  NoteTitleEdit *edit_;
  QLabel *path_;
  QWidget *second_;
  QHBoxLayout *secondRow_;
};

class NoteEditWrap : public QWidget {
  Q_OBJECT
 public:
  /// `host` is the open note (null: nothing to show); `onEvent` receives the frame's events.
  NoteEditWrap(NoteScreenHost *host, bool withTitle, std::function<void(NoteEditEvent)> onEvent,
               QWidget *parent = nullptr);
  /// Builds the frame again from the note's state (after unlocking, locking, a reload); where it
  /// would build the same parts, they are refreshed in place.
  void uiRefresh();
  /// While set, the frame shows "Exporting..." in place of the title and the editor.
  void setCapturing(bool on);
  /// Whether the title area stands centred over the page (read by the path bar).
  bool centred() const { return centred_; }
  /// What the frame shows: "editor", "locked", "exporting", or the shown text.
  QString shownState() const { return state_; }
  NoteTitleRow *titleRow() const { return titleRow_; }
  /// The history and action-menu buttons beside the title row; null while they are not shown.
  NoteTitleButtons *titleButtons() const { return titleButtons_; }
  /// The path bar under the title row; null while the frame shows no editor.
  NotePath *notePath() const { return path_; }

 protected:
  void resizeEvent(QResizeEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void enterEvent(QEnterEvent *e) override;

 private:
  /// What a build of the frame is made of: the state shown and, with the editor, the parts
  /// that come and go with the note's kind.
  struct Shape {
    QString state;
    QWidget *editor = nullptr;
    bool enc = false, webPage = false, sideBar = false, history = false, save = false;
    bool operator==(const Shape &) const = default;
  };
  Shape shapeNow() const;
  void rebuild();
  void relayoutTitle();
  NoteScreenHost *host_;
  bool withTitle_;
  std::function<void(NoteEditEvent)> onEvent_;
  bool capturing_ = false;
  bool titleFirst_ = false;  // the title takes the keyboard at the first show
  bool centred_ = false;
  QString state_;
  Shape shape_;
  QWidget *content_ = nullptr;
  NoteTitleRow *titleRow_ = nullptr;
  NoteTitleButtons *titleButtons_ = nullptr;
  NotePath *path_ = nullptr;
};
