#pragma once
// The line tag panel: finds the user's line tags by name, puts them on a line or takes them
// off, and creates, renames and deletes the tags themselves. A line carries its tags under "cls"
// as {"id": tag strId}; each change of that list is a record of the document.
#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/note/note_line_ref.h"
#include "vxnote/note_item.h"

class QLineEdit;
class QVBoxLayout;

class LineTag : public QWidget {
  Q_OBJECT
 public:
  /// Works on the line `target` names, looked up again before every read and write: when the
  /// note was closed or reloaded without it, the panel writes nothing and `close` ends the
  /// dialog around it.
  LineTag(NoteLineRef target, std::function<void()> close, QWidget *parent = nullptr);

  QLineEdit *searchField = nullptr;
  /// The tags shown, in the root's order, and the keyboard's row (none: no row).
  const NoteItem::List &shown() const { return shown_; }
  NoteItem::Ptr highlighted() const { return highlighted_; }
  /// The shown rows (the tests press them), in the order of `shown`.
  QList<QWidget *> rows() const { return rows_; }
  bool loaded() const { return loaded_; }

  /// Loads the tags of the line-tag root and takes the line's tag list (an empty one is stored
  /// when the line has none).
  QCoro::Task<> init();
  /// Whether the line carries `tag`.
  bool carries(const NoteItem &tag) const;
  /// Puts `tag` on the line or takes it off: one record under a new undo id; closes instead when
  /// the line is gone.
  void tagToggle(const NoteItem &tag);
  /// The shown list again from the root's children and the search text (compared with case).
  void tagPrepare();
  /// "+": asks for a name and a description and stores a new tag.
  QCoro::Task<> tagCreate();
  QCoro::Task<> tagModify(NoteItem::Ptr tag);
  QCoro::Task<> tagDelete(NoteItem::Ptr tag);
  /// The row menu of `tag` at global `pos`: "Modify Tag", "Delete Tag".
  QCoro::Task<> rowMenu(NoteItem::Ptr tag, QPoint pos);
  /// A tap on the row: toggle, then close.
  void rowTap(const NoteItem &tag);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QCoro::Task<> loadTags();
  /// Enter and the arrow keys; whether the key was used.
  bool key(int key);
  void redraw();
  Json clsList() const;

  NoteLineRef target_;
  std::function<void()> close_;
  NoteItem *root_ = nullptr;
  bool loaded_ = false;
  NoteItem::List shown_;
  NoteItem::Ptr highlighted_;
  QWidget *progress_ = nullptr;
  QWidget *listBody_ = nullptr;
  QVBoxLayout *listColumn_ = nullptr;
  QList<QWidget *> rows_;
};

/// A tag's name and description, asked in a dialog titled `title` over `context`: none when
/// cancelled; the confirm button ("btnCreate") does nothing while the name is empty.
QCoro::Task<std::optional<std::pair<QString, QString>>> lineTagInput(QWidget *context, QString title,
                                                                     QString name, QString description,
                                                                     QString confirm = QStringLiteral("OK"));

/// The modal "Line Tag" dialog over `context` on the line `target` names; true once it has closed.
QCoro::Task<bool> popupLineTag(QWidget *context, NoteLineRef target);
