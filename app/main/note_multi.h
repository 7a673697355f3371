#pragma once
// The editor area of the notes tab (`NoteMulti`): the notes of a bulk of open notes. With the
// preference "edit.tab" (read at every refresh) a tab bar, one tab per open note named after it,
// stands over the frame of the current note; without it the frame of the bulk's first note
// alone. Opening a note in the main window replaces the one open, so the bar shows one tab. The
// frames are the host's: the area asks for the one it shows (`genNoteEdit`) and only shows it.
#include <QWidget>
#include <functional>

class NoteData;
class NoteDataBulk;
class QStackedWidget;
class QTabBar;

class NoteMulti : public QWidget {
  Q_OBJECT
 public:
  /// The frame of an open note; null when the host has none for it.
  using FrameOf = std::function<QWidget *(NoteData *)>;
  NoteMulti(NoteDataBulk &bulk, FrameOf genNoteEdit, QWidget *parent = nullptr);

  /// Shows the bulk as it is now: the tabs are made again when their number differs from the
  /// number of open notes, else named again; the frame shown is the current note's.
  void refresh();
  /// The tab bar while "edit.tab" is on, else null.
  QTabBar *tabBar() const { return tabs_; }
  /// The frame shown now, or null.
  QWidget *shownFrame() const;

 private:
  /// Makes or removes the tab bar as "edit.tab" says now.
  void tabBarPlace();

  NoteDataBulk &bulk_;
  FrameOf genNoteEdit_;
  QTabBar *tabs_ = nullptr;
  QStackedWidget *stack_;
};
