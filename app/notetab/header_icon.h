#pragma once
// The icons of the note tab's panel headers: Material glyphs of the editor's icon table, so each
// one is drawn from an installed icon font.
#include <QIcon>

/// The glyph `name` (a name `materialGlyph` knows) in `color`; `corner`, when given, is drawn
/// small and grey at the lower right.
QIcon headerIcon(const QString &name, QColor color, const QString &corner = QString());
