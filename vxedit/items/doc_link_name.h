#pragma once
// The name a link to another note shows.
#include <QString>
#include <optional>

/// The label shown on a link to a note whose current name is `name` (none when the note is
/// gone): an empty stored name takes the current one, or "<DeletedNote>"; a stored name of a gone
/// note gets "<DeletedNote>" appended; otherwise the stored name stays, even when the note was
/// renamed since.
QString docNameCorrect(const QString &storedName, const std::optional<QString> &name);
