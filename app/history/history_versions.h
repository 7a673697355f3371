#pragma once
// The stored old versions of one note as the history page lists them: read from the local table
// of old copies or from the server, compared each with the version before it (lines matched by
// uid), and turned into the texts of the list's entries.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "cobase/json.h"
#include "vxproto/record_com_old.h"

class NoteItem;

/// What one version changed against the version before it, kept as plain texts and uids so
/// that neither version's document has to stay loaded.
struct VersionChanges {
  struct Added {
    qint64 uid;
    QString text;
  };
  struct Removed {
    std::optional<qint64> at;  // the nearest earlier line this version also has
    QString text;
  };
  struct Changed {
    qint64 uid;
    QString oldText, newText;
    qint64 oldLc, newLc;  // the check state; -1 when absent
    bool newLc3;
  };
  std::vector<Added> added;
  std::vector<Removed> removed;
  std::vector<Changed> changed;
};

struct HistoryVersion {
  RecordComOld record;
  std::optional<VersionChanges> changes;  // none for the oldest version of the list

  /// The version whole: {"attr": map, "data": map}. Either may arrive as a JSON text of its own;
  /// both are read as maps. Throws on a text that is no JSON.
  Json decoded() const;
  /// The version's attributes (read anew from the stored text).
  Json attr() const;
  /// Whether the attributes `attr` of a version mark it encrypted.
  static bool encrypted(const Json &attr);
  /// Two entries name one version when they are the same stored copy.
  bool sameAs(const HistoryVersion &other) const;
};

/// The versions of `note`, newest first: the server's list when `server`, else the local copies.
QCoro::Task<std::vector<RecordComOld>> historyFetch(NoteItem &note, bool server);

/// Each version compared with the next one in the list (its predecessor). At most two versions
/// are decoded at a time. Throws when a version cannot be read.
std::vector<HistoryVersion> historyCompare(std::vector<RecordComOld> records);

/// The text of a version's entry: "r12 - 05-09 14:30 - 2.0KB " and, when `summary`, the change
/// summary "(+a -d Mm)", then " by " and the last editor's e-mail when there is one.
QString historyVersionTitle(const HistoryVersion &version, bool summary, const QDateTime &now);

/// One entry under a version: a label ("+", "-", "S", "M", "" or none for a check box), the
/// text, and the line a tap puts the caret on.
struct HistoryLineEntry {
  enum class Style { plain, struck, check };
  QString label;
  QString text;
  Style style = Style::plain;
  qint64 checkState = 0;  // a check box's state: 0 empty, 1 checked, 2 in progress
  bool tristate = false;
  std::optional<qint64> lineUid;
};

/// The entries under a version: added lines, removed lines, then the changed lines.
std::vector<HistoryLineEntry> historyLineEntries(const VersionChanges &changes);
