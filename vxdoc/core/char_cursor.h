#pragma once
// CharCursor: walks the characters of a content list, as the element it stands in and the
// offset in a run, for comparing and copying lists character by character.
#include "vxdoc/core/content.h"

struct CharCursor {
  const Content &c;
  size_t i = 0;
  int off = 0;
  /// Steps over zero-width maps and finished runs; false at the end of the list.
  bool settle() {
    for (; i < c.size(); ++i, off = 0) {
      const CNode &n = c[i];
      if (n.isText() ? off < n.width() : n.width() > 0) return true;
    }
    return false;
  }
};
