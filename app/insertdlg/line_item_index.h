#pragma once
// Finding again an inline item that a dialog read when it opened: the line may have been read
// anew (a reload) or edited meanwhile, so the item is known by its map, not by a place.
#include "cobase/json.h"

class VxeLine;

/// The index in `line`'s content of the inline item whose map is `item`: `hint` when that
/// place still holds it, else the first place that does; -1 when none does.
int lineItemIndex(const VxeLine &line, const Json &item, int hint = -1);
