#pragma once
// Colours written as text in stored documents and note items: line colour attributes
// ("blockBdCr", "cellFillCr", ...), vector shapes' "cr" and "strokeCr", icons, note colours.
#include <QColor>
#include <QString>
#include <optional>

/// A colour text to its colour: six or seven characters get "ff" (full alpha) in front, the
/// first "#" is dropped wherever it stands, and the rest is one hexadecimal number whose low 32
/// bits are alpha, red, green and blue. So "#rrggbb" and "rrggbb" are opaque and "#aarrggbb"
/// and "aarrggbb" carry their alpha; "#abc" is 0x00000abc (short forms are not expanded).
/// `fallback` (an invalid colour stands for none) for the empty text, and also for a text that
/// is no hexadecimal number: stored colours come from other devices and hand edits, and one bad
/// attribute must not stop a note from showing.
QColor hex2color(const QString &text, QColor fallback = Qt::black);

/// "#" and eight lower-case hexadecimal digits, alpha first: the one form colours are written in.
QString color2hex(const QColor &color);

/// A note's colour code: "r" red, "b" blue, "g" grey, "" none, anything else a colour text
/// (blue when it is none).
std::optional<QColor> note2color(const QString &code);
