#pragma once
// The menus of the note list's rows and of the folder tree's rows: which entries an item gets,
// and what each chosen entry does to the note tree. Every change runs as one item action
// (transaction, then the group's sync); the panels follow through the store's notices.
#include <QPointer>
#include <QString>
#include <vector>

#include "vxnote/note_item.h"

class NoteTabState;

struct MenuEntry {
  QString value;  // the short value that selects the action
  QString text;   // translated label
  bool barBefore = false;
};

/// The list row menu of `item`: a divider, a trash item, a folder, the today entry, any other note.
std::vector<MenuEntry> popupEntry(const NoteItem &item, bool isDev, bool isDevOrPreview);
/// The folder tree's group menu of `item` (the top package has no rename, move or trash).
std::vector<MenuEntry> groupMenuEntry(const NoteItem &item);

/// Runs the list row menu's `value` on `item`. Dialogs come from PanelDialogs.
QCoro::Task<> rowMenuDo(NoteTabState &tab, NoteItem::Ptr item, QString value);
/// Runs the group menu's `value` on `item`, then rebuilds the tree and list of `tab` where it
/// changed them; the folder choice dialog has no tab to rebuild.
QCoro::Task<> groupMenuDo(QPointer<NoteTabState> tab, NoteItem::Ptr item, QString value);
/// Moves `item` to the trash, or back out of it, after asking; the note tab's row menu and the
/// note screen's actions both use it.
QCoro::Task<> noteBinToggle(NoteItem::Ptr item);

/// The publish settings page of `item` on the navigator of `context`, until it closes; a refusal
/// (a note another user shared) or any other failure is shown under "Publish". The note tab's
/// row menu and the note screen's actions both use it.
QCoro::Task<> notePublishSetting(QWidget *context, NoteItem::Ptr item);

/// "ntstyle": absent becomes "b", any value is removed.
void toggleBold(NoteItem &item);
/// "ntcr": the same code again removes it, any other value becomes `code`.
void toggleColor(NoteItem &item, const QString &code);
