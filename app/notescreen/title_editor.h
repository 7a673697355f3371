#pragma once
// The note's title in its title row: the title line as plain text, turned into a one-line editor
// on the note's title document when the user clicks it, and back into text when the editor loses
// the keyboard focus. What is typed goes into the title document, whose controller copies it into
// the note's name; the note's save stores it.
#include <QPointer>
#include <QWidget>

#include "app/notescreen/title_state.h"

class NoteScreenHost;
class QLabel;
class VxeEditor;

class NoteTitleEdit : public QWidget {
  Q_OBJECT
 public:
  /// `popup`: the title of a note window (size 16).
  NoteTitleEdit(NoteScreenHost *host, TitleEdit mode, bool popup, QWidget *parent = nullptr);
  ~NoteTitleEdit() override;

  /// Takes a new mode; an editor shown in another mode is built again, one left locked goes.
  void setMode(TitleEdit mode);
  TitleEdit mode() const { return mode_; }
  /// Shows the editor and gives it the keyboard focus, the caret at the end of the title. Nothing
  /// while locked, for the daily view, or where the host has no title document.
  void editStart();
  /// The editor is shown (the title has or is about to take the focus).
  bool editing() const { return scaffold_ != nullptr; }
  VxeEditor *editor() const { return scaffold_ ? editor_ : nullptr; }
  /// The title as the text shows it: the title line, or the hint when it is empty.
  QString text() const;
  /// Reads the title line again (the text; an editor shows its document itself).
  void uiRefresh();

 signals:
  /// The editor lost the keyboard focus and the title shows as text again.
  void editEnded();

 protected:
  void mousePressEvent(QMouseEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  QString titleLine() const;
  void editorBuild();
  void editorDrop();
  /// Sizes the editor to its document.
  void editorFit();
  /// The editor lost the focus: back to text once the focus change has run its course.
  void focusLeft();

  NoteScreenHost *host_;
  TitleEdit mode_;
  bool popup_;
  QLabel *text_;
  QPointer<QWidget> scaffold_;  // holds the editor
  VxeEditor *editor_ = nullptr;
  QMetaObject::Connection focusConn_;
};
