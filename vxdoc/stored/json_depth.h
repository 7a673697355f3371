#pragma once
// Copying, comparing and writing JSON recurse once per level, so values read from outside are
// refused beyond a depth no stored document needs.
#include <QtGlobal>
#include <limits>

#include "cobase/json.h"

/// Levels of maps and lists a value read into a line may have (the value itself is level 1).
inline constexpr int kMaxValueDepth = 64;

/// True when `v` holds maps or lists nested deeper than `limit` levels. Walks without recursion.
bool jsonNestedDeeper(const Json &v, int limit = kMaxValueDepth);

/// Line maps nested deeper than this are refused: the tree is read recursively. The root is
/// level 1, so a line at `levelRaw` L is read at level L + 2.
inline constexpr int kMaxLineDepth = 1000;

/// The largest uid and character id the reader takes: fresh ids count up from the highest one
/// read, and edit records take the lowest 64-bit value for "no id", so ids must leave the
/// counters room on both sides.
inline constexpr qint64 kMaxId = std::numeric_limits<qint64>::max() / 2;
inline bool idReadable(qint64 id) {
  return id >= -kMaxId && id <= kMaxId;
}
