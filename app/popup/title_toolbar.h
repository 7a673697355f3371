#pragma once
// TitleToolbar: the note window's toolbar at its top right corner, shown while the mouse is over
// the window: save (blue while the note holds unsaved edits), edit the title (the move bar off), pin on top
// (a long press turns transparency on or off, a drag sets its alpha), the colour menu, minimise and close.
#include <QElapsedTimer>
#include <QToolButton>
#include <QWidget>

class NotePopup;
class NoteSaveButton;
class QMenu;

/// The pin: a tap, a long press, or a drag along x that starts at the press.
class PopupPinButton : public QToolButton {
  Q_OBJECT
 public:
  static constexpr int kLongPressMs = 500;
  /// A move this far from the press makes the press a drag.
  static constexpr int kDragStartPx = 4;

  explicit PopupPinButton(NotePopup &popup, QWidget *parent);

 protected:
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

 private:
  NotePopup &popup_;
  QElapsedTimer held_;
  int pressX_ = 0;
  bool pressed_ = false;
  bool dragging_ = false;
};

class TitleToolbar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 28;

  explicit TitleToolbar(NotePopup &popup);
  /// Shows the button states (edit blue while the move bar is off, pin blue while on top).
  void refresh();
  /// The colour menu, placed at the Menu button (its left edge, 30 pixels below its top).
  QMenu *showColorMenu();

 protected:
  void enterEvent(QEnterEvent *e) override;
  void leaveEvent(QEvent *e) override;

 private:
  QToolButton *button(const char *key, const QString &glyph, const QString &tip);
  /// The note's save button, first in the row, once the note window's editor has its note.
  void saveButtonAdd();

  NotePopup &popup_;
  NoteSaveButton *save_ = nullptr;
  QToolButton *edit_;
  PopupPinButton *pin_;
  QToolButton *menu_;
};
