#pragma once
// The buttons at the right end of an open note's title row: the note's history page, the save
// button with its unsaved mark and the note's action menu. A note window's toolbar takes the
// save button and the menu.
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "app/notescreen/note_screen_host.h"

class NoteEditWrap;
class NoteSaveButton;
class QHBoxLayout;
class QToolButton;

/// Shows the Material icon `glyph` as `button`'s text in the packaged icon font, so that the
/// button's palette paints it in the theme's colour, on a button as narrow as the save button.
void titleGlyphSet(QToolButton *button, const char *glyph);

class NoteTitleButtons : public QWidget {
  Q_OBJECT
 public:
  /// The history button shows only in a title bar wider than this.
  static constexpr int kHistoryMinWidth = 400;

  /// `inNoteWindow`: no history button (the note window has no page to show it on).
  explicit NoteTitleButtons(NoteScreenHost *host, QWidget *parent = nullptr, bool inNoteWindow = false);
  /// Shows or hides the history button for a title bar `width` wide.
  void widthSet(int width);
  /// Puts `button` before the menu button (the frame's side-bar button).
  void insertBeforeLast(QWidget *button);
  QToolButton *historyButton() const { return history_; }
  QToolButton *menuButton() const { return menu_; }
  /// The save button, or null for a note that is never saved from here.
  NoteSaveButton *saveButton() const { return save_; }
  /// The action menu shown now, or null.
  QMenu *shownMenu() const { return shown_; }

 private:
  void menuOpen();
  /// The note frame the buttons stand in; null in a note window's toolbar.
  NoteEditWrap *frame() const;

  NoteScreenHost *host_;
  QHBoxLayout *row_;
  QToolButton *history_ = nullptr;
  NoteSaveButton *save_ = nullptr;
  QToolButton *menu_;
  QPointer<QMenu> shown_;
};

/// Opens the history page of the host's note through the router of `from` and waits until it
/// closes; then, while `from` still stands, builds the note again from its item, so that a
/// restored version shows.
QCoro::Task<> noteHistoryOpen(QPointer<QWidget> from, NoteScreenHost *host);
