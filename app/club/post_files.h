#pragma once
// Files dropped onto a post being edited. The editor of edit mode takes drags of local files;
// a drop hands them to the area, which puts them one after the other through the insert-file
// dialog (uploaded to the post's board and shown in the focus line).
#include <QObject>
#include <QPointer>

class ClubRoomState;
class QWidget;

class PostFileDrop : public QObject {
  Q_OBJECT
 public:
  /// Watches `editor` (and becomes its child) for the area `state`.
  PostFileDrop(QWidget *editor, ClubRoomState &state);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QPointer<ClubRoomState> state_;
};
