#include "app/club/post_files.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

#include "app/club/club_room_state.h"
#include "app/guarded.h"
#include "app/note/incoming_files.h"
#include "app/note/note_controller.h"

PostFileDrop::PostFileDrop(QWidget *editor, ClubRoomState &state) : QObject(editor), state_(&state) {
  editor->setAcceptDrops(true);
  editor->installEventFilter(this);
}

bool PostFileDrop::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return QObject::eventFilter(watched, event);
  auto *drag = static_cast<QDropEvent *>(event);
  QStringList paths = droppedLocalFiles(drag->mimeData());
  if (paths.isEmpty() || !state_) {
    drag->ignore();
    return true;
  }
  drag->acceptProposedAction();
  if (type == QEvent::Drop) appSpawn(state_->filesDrop(paths));
  return true;
}

QCoro::Task<> ClubRoomState::filesDrop(QStringList paths) {
  QPointer<ClubRoomState> self(this);
  auto dialog = NoteDialogs::g().imagePaste;
  for (const QString &path : paths) {
    // A live update of the post may have put a new controller in place since the last file.
    PostController *controller = self && self->editing ? self->controller.get() : nullptr;
    if (!controller || !dialog) co_return;
    QByteArray noData;
    QString noName;
    QString file = path;
    co_await dialog(*controller, noData, noName, file);
  }
  if (self) self->uiRefresh();
}
