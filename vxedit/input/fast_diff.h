#pragma once
// The one replacement that turns the platform's previous editing text into its new one.
#include <QString>

struct DiffResult {
  int start = 0;
  QString removed;
  QString inserted;
  bool operator==(const DiffResult &) const = default;
  /// DiffResult[start, "removed", "inserted"]
  QString toString() const;
};

/// The replacement from `oldText` to `newText` with the caret at `cursor` in the new text (UTF-16
/// code units). The common tail is taken no further left than the caret allows, so a character
/// typed inside a run of equal characters is found where it was typed.
DiffResult fastDiff(const QString &oldText, const QString &newText, int cursor);
