#pragma once
// Translation of user-visible texts. Every text the user sees is written in English and passed
// through ml(); the application loads the one translation table with mlInit() at start and
// whenever the interface language changes.
#include <QByteArray>
#include <QString>

/// Sets the interface language and loads the table: a JSON list of {"ss": English, "trans":
/// translation}. The language is set first, even when the table is refused. Throws
/// std::runtime_error when the text is not JSON, not a list, or holds an entry that is not an
/// object; the table loaded before stays then.
void mlInit(const QString &langCode, const QByteArray &tableJson);

/// The text in the interface language. Unchanged for the language "en", before any table is
/// loaded, and for texts without a translation. The key must match exactly (case and spaces);
/// when the table holds a text twice, its first entry counts.
QString ml(const QString &text);
