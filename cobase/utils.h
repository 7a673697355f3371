#pragma once
// Small shared helpers on texts, numbers and durations. Lengths and positions
// count UTF-16 code units.
#include <QRegularExpression>
#include <QString>
#include <chrono>

/// The text when it has at most 3000 characters; else its first 3000 followed by " ...".
QString strLimit(const QString &text);

/// major * 10000 + minor * 100 + patch of "major.minor.patch" ("2.11.25" gives 21125). Throws
/// std::invalid_argument for a part that is not a number, std::out_of_range for fewer than
/// three parts.
int versionName2Code(const QString &version);

/// The shortest text that reads back as the same number, always with a point or an exponent:
/// "2.0", "0.1", "1e+21", "1.5e-7" (the form numbers are written in the stored formats).
QString realText(double value);
/// realText without the ".0" of whole numbers: "2", "0.5", "1e+21".
QString double2str(double value);

/// The number padded on the left with "0" to at least two characters: "05", "123".
QString twoDigits(int value);

/// "hh:mm", preceded by the day count and "D " when there is a whole day: "01:30", "1D 02:05".
QString duration2strMin(std::chrono::milliseconds duration);

/// True when the first occurrence of the word in the text (ignoring case) stands alone: no
/// ASCII letter or digit right before or after it.
bool wholeWordMatch(const QString &text, const QString &word);

/// Web addresses: http, https or ftp, "://", a host, an optional path and an optional query;
/// case-insensitive.
const QRegularExpression &urlRegExp();

/// True when the text looks like program code: every line that is not blank or inside a
/// triple-quoted string starts with an ASCII character other than a digit, and none of them has
/// five leading words all without one of - = ( { [ ; $.
bool codeIs(const QString &text);

/// The text without its leading spaces and tabs (other white space stays).
QString strSkipSpace(const QString &text);
