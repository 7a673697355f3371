// Files dropped on an open note become its attachments through the file insert dialog.
#include <QDragEnterEvent>
#include <QDropEvent>

#include "app/guarded.h"
#include "app/note/incoming_files.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "cobase/while_alive.h"

bool NoteEditState::dropEnabled() {
  return NoteHost::g().currentScreen() == QLatin1String("main");
}

QCoro::Task<> NoteEditState::filesDrop(QStringList paths) {
  auto dialog = NoteDialogs::g().imagePaste;
  for (const QString &path : paths) {
    NoteController *controller = config_.noteData->controller();
    if (!controller || !dialog) co_return;
    QByteArray noData;
    QString noName;
    QString file = path;
    co_await whileAlive(this, dialog(*controller, noData, noName, file));
  }
  uiRefresh();
}

void NoteEditState::dragEnterEvent(QDragEnterEvent *event) {
  dragMoveEvent(event);
}

void NoteEditState::dragMoveEvent(QDragMoveEvent *event) {
  if (dropEnabled() && !droppedLocalFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void NoteEditState::dropEvent(QDropEvent *event) {
  QStringList paths = droppedLocalFiles(event->mimeData());
  if (!dropEnabled() || paths.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  appSpawn(filesDrop(paths));
}
