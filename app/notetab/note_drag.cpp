#include "app/notetab/note_drag.h"

#include "vxnote/note.h"

QMimeData *noteDragMime(const NoteDragItem &drag) {
  auto *mime = new QMimeData;
  mime->setData(kNoteDragMime, (drag.kind + u'\n' + drag.item->gsId()).toUtf8());
  return mime;
}

std::optional<NoteDragItem> noteDragRead(const QMimeData *mime) {
  if (!mime || !mime->hasFormat(kNoteDragMime)) return std::nullopt;
  const QStringList parts = QString::fromUtf8(mime->data(kNoteDragMime)).split(u'\n');
  if (parts.size() != 2 || (parts[0] != NoteDragItem::kList && parts[0] != NoteDragItem::kTree))
    return std::nullopt;
  NoteItem *item = Note::g() ? Note::g()->getByGsId(parts[1]) : nullptr;
  if (!item) return std::nullopt;
  return NoteDragItem{parts[0], item->self()};
}
