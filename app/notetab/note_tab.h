#pragma once
// The note tab widget the main screen hosts: the folder tree, the note list and the editor
// area side by side in a split bar whose widths are the user's settings. Made from the note
// model (through its state) and the editor area the note editing core supplies.
#include <QWidget>

class NoteTabState;
class NoteTabTree;
class NoteTabList;
class SplitBar;

class NoteTab : public QWidget {
  Q_OBJECT
 public:
  /// `state` must outlive the tab; `editorArea` (the open note's frame, may be a placeholder)
  /// becomes the tab's child. Left layout: tree, list, editor; with "app.rightLayout" the editor
  /// comes first and the handles resize the panels on their right.
  NoteTab(NoteTabState &state, QWidget *editorArea, QWidget *parent = nullptr);

  NoteTabState &state() const { return state_; }
  NoteTabTree *tree() const { return tree_; }
  NoteTabList *list() const { return list_; }
  SplitBar *splitBar() const { return bar_; }

 private:
  NoteTabState &state_;
  NoteTabTree *tree_;
  NoteTabList *list_;
  SplitBar *bar_;
};
