#pragma once
// What the note screen's chrome shows for a note, apart from its widgets: the title row's
// editability and badges, the publication address its "Web" badge opens, whether the title
// area is centred over a fixed page, and the path bar's enclosing lines.
#include <QStringList>
#include <QUrl>
#include <optional>

#include "vxproto/note_display.h"

class NoteItem;
class VxeLine;

/// The production publication base (`NetServerBases::publish`, configuration of the
/// deliverable) unless `setPublishBase` replaced it; the "Web" badge is built from it and a
/// publication key only. An empty text restores the configured base.
void setPublishBase(const QString &base);
QString publishBase();

/// The base of the publication pages of the server in use: the test server's while the
/// developer switch `devServer` is on, else `publishBase()`.
QString publishBaseInUse();

/// The publication key that a note's "pub" text names: the text after its last "/", decoded. A
/// stored page address and a bare key both give the key, and only the key is ever opened.
QString publishKeyOf(const QString &pub);

/// The address of a publication: base, "/publish/" and the key as one percent-encoded path
/// segment. None unless the base is an https address with a host and the key is not empty, so
/// no attribute text (another user's "pub" included) is ever opened as an address.
std::optional<QUrl> publishAddress(const QString &base, const QString &key);

enum class TitleEdit { locked, selectOnly, editable };

/// The title editor's mode: nothing with `locked`; select only for a "non" note, a locked
/// encrypted note, and a publication outside demo mode; else editable.
TitleEdit titleEditMode(const NoteItem &note, bool locked);

/// Whether the row treats the note as a memo (tags on the second line) rather than a note
/// (folder path beside the title).
bool titleIsMemo(const NoteItem &note);

struct TitleBadge {
  QString label;            // "Web", "Demo", "ReadOnly", "Archive", "Q&A", or the edit mode's name
  std::optional<QUrl> url;  // the "Web" badge's address
};

/// The badges of the second line. `webPage`: a publication shown as a web page (no badges).
std::vector<TitleBadge> titleBadges(const NoteItem &note, bool webPage);

/// The title area's layout at `available` width: the page width (700 "normal", 1200 otherwise)
/// and whether the title stands centred over it (above page width + 95, never for "infinite").
struct TitleLayout {
  bool centred;
  int contentWidth;
};
TitleLayout titleLayout(double available, const DocWidth &width);

/// The path bar's texts: the lines enclosing `focus`, outermost first, the root excluded; empty
/// for a top-level line.
QStringList pathBarTexts(const VxeLine &focus);
