#pragma once
// The header above the folder tree, which stays while the tag list takes the tree's place: the
// tag list switch, today's daily memo and, for developers, the study button.
#include <qcoro/qcorotask.h>
#include <QWidget>

class NoteTabState;
class QToolButton;

class NoteTreeHeader : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 30;
  explicit NoteTreeHeader(NoteTabState &tab, QWidget *parent = nullptr);

 signals:
  /// "Study": the tree below repaints.
  void treeRepaint();

 private:
  /// The tag button's colour follows the tag list switch.
  void refresh();
  /// Makes a new change list current and opens today's daily memo in it.
  QCoro::Task<> todayNote();
  NoteTabState &tab_;
  QToolButton *tag_;
};
