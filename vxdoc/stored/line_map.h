#pragma once
// Small builders, walks and tests over line maps (the stored form of a line), for the readers
// that look into a stored note without loading it (previews, search, emptiness).
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "cobase/json.h"

/// {"u": uid, "a": {"p": 1}, "c": content}.
Json genLineNode(qint64 uid, Json content);
/// A root map (uid 1, content [""]) with one child line (uid 2) holding `content`.
Json genTitleLineNode(Json content);
/// The map without its children ("l"), copied without them: a copy of the whole costs the
/// subtree, so copying each map of a chain of lines whole would cost the square of its depth.
Json lineMapOwn(const Json &map);
/// The map without anything that hangs on the line: children ("l"), comment ("cmts"),
/// floating-object ("widgets") and description ("desc") lines.
Json lineMapBare(const Json &map);
/// Calls `visit` with `top` and then with every line map below it through "l", a line before
/// its children and before its next sibling, until `visit` returns false. Entries that are not
/// maps are passed over. The maps still to visit are a list, not recursion: line maps nest as
/// deep as the reader accepts.
void lineMapVisit(const Json &top, const std::function<bool(const Json &)> &visit);
/// The plain text of a line map: its content ("c", else "content"; with `lang`, the entry for
/// `lang` of a non-empty "ml" map instead, which may be missing), its non-empty text runs
/// joined; inline items add nothing, and no content list gives the empty text.
QString lineMapText(const Json &map, const std::optional<std::string> &lang = std::nullopt);
/// No non-empty text run in the map's own content (when `checkSelf`) nor in any child map.
bool nodeIsEmpty(const Json &map, bool checkSelf = true);
/// No map of the list has a non-empty text run under "c"; children are not looked at.
bool nodeLinesIsEmpty(const Json &maps);
/// `n` characters drawn from letters and digits (not for secrets).
QString uidGen(int n);
