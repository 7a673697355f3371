#pragma once
// Small builders and tests over line maps (the stored form of a line).
#include <QString>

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
/// No non-empty text run in the map's own content (when `checkSelf`) nor in any child map.
bool nodeIsEmpty(const Json &map, bool checkSelf = true);
/// No map of the list has a non-empty text run under "c"; children are not looked at.
bool nodeLinesIsEmpty(const Json &maps);
/// `n` characters drawn from letters and digits (not for secrets).
QString uidGen(int n);
