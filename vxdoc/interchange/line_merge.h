#pragma once
// Sequence diff of content lists and the three-way merge of one line's content.
//
// A content list is compared as the sequence of its characters (UTF-16 code units) and inline
// items; style markers and the other zero-width maps are not in the sequence. Two items are
// equal when they are the same character, or inline items with equal maps.
#include <QString>
#include <stdexcept>
#include <vector>

#include "vxdoc/core/content.h"

/// The merge could not place a change (`failure`), or both sides changed the same text so that
/// one side's change would be lost (`conflict`). The caller decides what to keep.
class MergeError : public std::runtime_error {
 public:
  enum class Kind { failure, conflict };
  MergeError(Kind kind, const std::string &what) : std::runtime_error(what), kind(kind) {}
  Kind kind;
};

/// One item of a sequence diff: insert `ss` (items of the second sequence) or remove `ss`
/// (items of the first) at `oPos` of the first sequence, `mpos` of the second.
struct TextObjDiffItem {
  int oPos = 0;
  int mpos = 0;
  bool add = false;
  Content ss;
  /// "oPos:", oPos, ",mpos:", mpos, ",add:", add, ",ss:" and the items as a JSON list.
  QString toString() const;
};

/// A longest common subsequence: the common items and their indexes in the two sequences.
struct LcsResultObj {
  Content common;
  std::vector<int> firstIdx;
  std::vector<int> secondIdx;
};

/// The sequence of a content list: every code unit of the runs as a one-character run, inline
/// items whole, markers dropped.
Content contentSequence(const Content &c);
/// The longest common subsequence of two sequences; on a tie the one that drops the last item of
/// `a`. Time and space grow with the product of the lengths.
LcsResultObj lcsRecursionObj(const Content &a, const Content &b);
/// The removals and insertions that turn `a` into `b`; at one place the removal comes first.
std::vector<TextObjDiffItem> strObjDiff(const Content &a, const Content &b);
/// The content of a line that both sides changed: the remote content with the local changes
/// against the base carried over, each at the place its base text holds in the remote content.
/// Styles are merged per character (a local change of a character's style wins, else the
/// remote's stands). Throws MergeError (conflict) when the two sides changed overlapping text,
/// or one side inserted inside text the other replaced; and (failure) for lines too long to
/// compare.
Content lineMerge(const Content &orig, const Content &local, const Content &remote);
