#pragma once
// Colours written as text in stored documents.
#include <QColor>
#include <QString>

/// "#" (optional) and six hexadecimal digits (red, green, blue; opaque) or eight (alpha first);
/// `fallback` for the empty text and for any text that is not such a colour.
QColor hex2color(const QString &text, QColor fallback = Qt::black);

/// "#" and eight lower-case hexadecimal digits, alpha first: the form colours are stored in.
QString color2hex(const QColor &color);
