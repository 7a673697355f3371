#pragma once
// The long lists of character ids of a stored note, taken out of its text before the text is
// parsed. A parsed document costs about 24 bytes per number (two tape words and two structural
// indexes) against the 8 to 10 bytes of its text, so the ids of a long line saved with them made
// the parse many times the size of the note; taken out, they cost a run (16 bytes) per range of
// consecutive ids, one run for a line typed in order.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vxdoc/core/char_ids.h"

struct LongIdLists {
  /// The note with each long list of ids replaced by a marker ["<its index>"], with room after
  /// it for the parser's padding. A list of ids never holds a text, so a true list cannot pass
  /// for a marker and be read as one.
  std::string text;
  /// The runs of list k are runs[starts[k]] to runs[starts[k + 1]] (exclusive).
  std::vector<CharIds::Run> runs;
  std::vector<size_t> starts;

  /// The runs of list `index` (the marker's text), marking it taken; none when there is no such
  /// list or it was taken before (a marker in the note itself, not one of ours).
  std::optional<std::span<const CharIds::Run>> take(std::string_view index);
  /// Every list was taken, each by the line it came from.
  bool allTaken() const { return takenCount_ == starts.size() - 1; }

 private:
  std::vector<bool> taken_;
  size_t takenCount_ = 0;
};

/// Finds, by a look for the key in quotes (not behind an escape), each value of a key "ids" that is a list of
/// at least `minBytes` bytes of integers within the id range (JSON's form, no fraction or
/// exponent) and takes it out. None when there is no such list. The scan does not check the
/// rest of the text: a key "ids" elsewhere than a line's, or a text that is not JSON, leaves a
/// marker that its reader must not take (and then reads the note as it stands).
std::optional<LongIdLists> longIdListsTakeOut(std::string_view text, size_t minBytes);
