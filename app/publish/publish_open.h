#pragma once
// The way to a note's publish settings page, from the note list's row menu and from the note
// screen's actions: a note that another user shared is refused before the page opens.
#include <qcoro/qcorotask.h>

#include <QString>

#include "vxnote/note_item.h"

class QWidget;

/// The route of the publish settings page of the note `strId`.
QString publishSettingPath(const QString &strId);

/// Opens the publish settings page of `note` on the navigator that shows `context`, and
/// completes when the page has closed. Throws ErrorMsg "You can't publish shared notes from
/// other users." for a note whose share id names another owner, and std::runtime_error when
/// `context` stands on no navigator.
QCoro::Task<> popupPublishSetting(QWidget *context, NoteItem::Ptr note);
