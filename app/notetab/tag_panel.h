#pragma once
// NoteTags: the tags panel of the note tab. It lists the memo filter entries of the memo list
// model (the star entry, each memo tag, the no-tag entry), filters the change list by the one
// tapped, renames and deletes stored tags from a row's menu, and creates tags. It follows the
// model's tag list through its tag notifier while it lives.
#include <qcoro/qcorotask.h>

#include <QWidget>

class NoteTabState;
class QListWidget;
class QProgressBar;
class QPushButton;
struct MyTagItem;

class NoteTags : public QWidget {
  Q_OBJECT
 public:
  explicit NoteTags(NoteTabState &tab, QWidget *parent = nullptr);
  ~NoteTags() override;

  QListWidget *list() const { return list_; }
  QProgressBar *progress() const { return progress_; }
  QPushButton *newButton() const { return new_; }

  /// Rebuilds the rows from the model's tag list.
  void uiRefresh();
  /// Filters the change list by the entry at `index` and shows it in the note list.
  QCoro::Task<> tap(int index);
  /// The row menu of `index` at `pos` (global): the star entry refuses it with a notice, the
  /// no-tag entry has none.
  QCoro::Task<> rowMenu(int index, QPoint pos);
  QCoro::Task<> rename(int index);
  QCoro::Task<> remove(int index);
  /// Asks for a name and creates a memo tag of it; an empty name or a cancel does nothing.
  QCoro::Task<> newTag();

 private:
  /// The stored tag at `index`, or null for the star and no-tag entries.
  const MyTagItem *storedTag(int index) const;

  NoteTabState &tab_;
  QListWidget *list_;
  QProgressBar *progress_;
  QPushButton *new_;
};
