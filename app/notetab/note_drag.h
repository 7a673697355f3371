#pragma once
// The payload of a drag in the navigation panels as MIME data: the kind and the item's gsId.
#include <QMimeData>

#include "app/notetab/note_list_item.h"

inline const QString kNoteDragMime = QStringLiteral("application/x-vellumix-note-drag");

/// The MIME data of `drag` (the caller owns it).
QMimeData *noteDragMime(const NoteDragItem &drag);
/// The payload of `mime`, or none when it holds no drag of ours or the item is not loaded.
std::optional<NoteDragItem> noteDragRead(const QMimeData *mime);
