#pragma once
// The oldest stored notes keep no tree but a flat list of line maps in document order, each
// with its indent level in attribute "i" (absent or -1: a plain line of the paragraph above it)
// and attribute "c" 1 for a line that sits at its level without opening one of its own. The
// first item stands for the root.
#include "cobase/json.h"

/// The root line map of the tree the flat list describes, for the normal reader to load. Takes
/// the list by value: pass a copy (or move it) when the list is needed afterwards. Items may use
/// the older keys "uid", "attr" and "content". Throws DocReadError naming the item when the
/// argument is not a list or an item is not a map.
Json lines2root(Json lines);
