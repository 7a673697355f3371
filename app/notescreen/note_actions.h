#pragma once
// The action menu at the right end of an open note's title bar: which entries a note gets, and
// what each does. The note itself is reached through NoteScreenHost, the editing core's side.
#include <QPointer>
#include <QString>
#include <vector>

#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/note_screen_host.h"
#include "app/notetab/row_menu.h"

class NoteTabState;

/// The menu of `note` ("" values are dividers).
std::vector<MenuEntry> noteActionEntries(const NoteItem &note, bool isDev, bool isDevOrPreview);

/// Saves the note the host shows without finishing, then runs the action `value` on it. `tab`
/// (may be null) rebuilds its tree and list after a move and opens note windows. `downloads` is
/// the folder the ".vmx" export writes into and the PDF preview offers. `frame` (may be null: a
/// note window's toolbar) shows "Exporting..." during the PDF export. What reaches the host after
/// a dialog reaches it only while it still shows that note.
QCoro::Task<> noteActionDo(NoteScreenHostRef host, NoteTabState *tab, QString value, QString downloads,
                           QPointer<NoteEditWrap> frame = {});

/// "Save as file": writes the ".vmx" of the open note into `downloads`, shows it, and warns when
/// an encrypted note went out in plain. Answers the file's path.
QCoro::Task<QString> noteExportVmx(NoteScreenHost &host, QString downloads);
