#pragma once
// A small reader of CSS declarations, as an element's `style` attribute holds them: the
// properties in order with their value text, and the colour forms the import reads.
#include <QString>
#include <optional>
#include <vector>

struct CssDeclaration {
  QString property;  // lower-case; a leading "*" (the star hack) stays
  QString value;     // trimmed, without "!important"
};

/// The declarations of `text` ("color: red; display: block"), in order; empty parts skipped.
/// Semicolons inside parentheses or quotes do not end a declaration.
std::vector<CssDeclaration> cssDeclarations(const QString &text);

/// The first term of a value: a function with its parenthesised arguments, or the text up to
/// the first blank or comma. Empty when the value is.
QString cssFirstTerm(const QString &value);

/// The colour of a value's first term as red * 65536 + green * 256 + blue: "#" and hexadecimal
/// digits read as one number, `var(--x, #hex)` its fallback, `rgb(r, g, b)` of decimal
/// integers; none for any other term and for a `var` without fallback. Throws
/// std::runtime_error for a fallback that is not a hexadecimal colour and for `rgb` arguments
/// that are not three integers.
std::optional<quint32> cssColor(const QString &value);
