#pragma once
// The app id: tells parallel installations apart (single instance, data folder, title).
#include <QByteArray>
#include <QString>

/// The app id of the start file's text: 9999 for an empty text; otherwise its leading decimal
/// integer (leading white space and one sign allowed, ending at the first other character; a text
/// that does not begin with a number gives 0). Values beyond 32 bits saturate.
int parseAppId(const QByteArray &text);

/// The text of the start file: at most its first 1024 bytes, up to the first zero byte; empty
/// when the file is missing or cannot be read.
QByteArray readAppIdFile(const QString &path);
