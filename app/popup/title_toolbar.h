#pragma once
// TitleToolbar: the note window's toolbar at its top right corner, shown while the mouse is over
// the window: edit the title (the move bar off), the note's own buttons (save, blue while the note
// holds unsaved edits, and the note's action menu), pin on top (a long press turns transparency
// on or off, a drag sets its alpha), the colour menu, minimise and close.
#include <QToolButton>
#include <QWidget>

class NotePopup;
class PinButton;
class NoteTitleButtons;
class QMenu;

class TitleToolbar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 28;

  explicit TitleToolbar(NotePopup &popup);
  /// Shows the button states (edit blue while the move bar is off, pin blue while on top).
  void refresh();
  /// The colour menu, placed at the Menu button (its left edge, 30 pixels below its top).
  QMenu *showColorMenu();
  /// The note's save button and action menu; null until the note is open.
  NoteTitleButtons *noteButtons() const { return noteButtons_; }

 protected:
  void enterEvent(QEnterEvent *e) override;
  void leaveEvent(QEvent *e) override;

 private:
  QToolButton *button(const char *key, const char *glyph, const QString &tip);
  /// The note's own buttons (save, action menu), first in the row, once the note window's
  /// editor has its note.
  void noteButtonsAdd();

  NotePopup &popup_;
  NoteTitleButtons *noteButtons_ = nullptr;
  QToolButton *edit_;
  PinButton *pin_;
  QToolButton *menu_;
};
