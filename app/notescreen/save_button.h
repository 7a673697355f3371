#pragma once
// The save button of an open note's title bar ("btnSave"): its icon is blue while the note
// holds edits not saved yet, uncoloured otherwise; a press saves the note without finishing.
// It knows nothing of the note: the bar gives it the two questions and connects the note's
// save-state signal to `refresh`.
#include <QToolButton>
#include <functional>

#include "vxnote/note_item.h"

class NoteSaveButton : public QToolButton {
  Q_OBJECT
 public:
  /// `unsaved` answers whether the note holds unsaved edits; `save` starts its save.
  NoteSaveButton(std::function<bool()> unsaved, std::function<void()> save, QWidget *parent = nullptr);
  /// A note the title bar offers it for: one that may be written (not read-only, not in the
  /// bin, not a demo publication).
  static bool offeredFor(const NoteItem &item);
  /// Whether it shows the unsaved mark.
  bool marked() const { return marked_; }

 public slots:
  /// Shows the note's save state again.
  void refresh();

 private:
  std::function<bool()> unsaved_;
  bool marked_ = false;
};
