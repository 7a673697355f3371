#pragma once
// Copying, comparing and writing JSON recurse once per level, so values read from outside are
// refused beyond a depth no stored document needs.
#include "cobase/json.h"

/// Levels of maps and lists a value read into a line may have (the value itself is level 1).
inline constexpr int kMaxValueDepth = 64;

/// True when `v` holds maps or lists nested deeper than `limit` levels. Walks without recursion.
bool jsonNestedDeeper(const Json &v, int limit = kMaxValueDepth);
