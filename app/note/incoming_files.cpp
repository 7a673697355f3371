#include "app/note/incoming_files.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "cobase/ml.h"

QStringList droppedLocalFiles(const QMimeData *mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl &url : mime->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

bool uploadRefused(const QString &path) {
  if (QFileInfo(path).size() <= NoteEditState::kUploadMaxBytes) return false;
  QString title = ml("File upload"), text = ml("You cannot upload files over 10Mb.");
  NoteHost::g().warning(title, text);
  return true;
}
