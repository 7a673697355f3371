#pragma once
// A selection in document positions, and the range of one visual row of a line.
#include <algorithm>

enum class TextAffinity { upstream, downstream };

struct TextSelection {
  int base = 0;    // anchor
  int extent = 0;  // moving end
  TextAffinity affinity = TextAffinity::upstream;
  bool isDirectional = false;

  static TextSelection collapsed(int offset, TextAffinity a = TextAffinity::downstream) {
    return {offset, offset, a, false};
  }
  int start() const { return std::min(base, extent); }
  int end() const { return std::max(base, extent); }
  bool isCollapsed() const { return base == extent; }
  bool operator==(const TextSelection &o) const = default;
};

/// [start, end) of content positions of one line.
struct TextRange {
  int start = 0;
  int end = 0;
  bool operator==(const TextRange &o) const = default;
};
