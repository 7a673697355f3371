#pragma once
// What one step changed in a document: one undo id's records (a keystroke, a command, an undo),
// or one applied peer record. Applying a record fills one (CharOpApplied::change) and the
// document hands it to its observers; an observer that adds up the records of a step has the
// step's summary, which the editor reads once to rebuild what shows the changed lines. The
// summary names lines and what happened to them, nothing of how they are shown.
#include <optional>
#include <unordered_set>
#include <vector>

#include "vxdoc/core/inline_vector.h"

class VxeLine;

/// Lines in the order they were first added, each once. A record changes a line or a few: up
/// to `kListed` lines are looked for in the list itself, and only a longer list gets a hash set
/// (which a keystroke would otherwise make, fill and free for its one line).
class DocLineSet {
 public:
  static constexpr size_t kListed = 16;
  /// Adds `line` unless it is listed; false when it was.
  bool add(VxeLine *line);
  bool contains(const VxeLine *line) const;
  std::vector<VxeLine *> lines() const { return {lines_.begin(), lines_.end()}; }
  bool empty() const { return lines_.empty(); }
  size_t size() const { return lines_.size(); }
  void clear();
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }

 private:
  InlineVector<VxeLine *> lines_;  // a keystroke's one line costs no heap block
  // Every listed line once there are more than kListed; none before, so that the summary of a
  // keystroke makes and frees no set.
  std::optional<std::unordered_set<VxeLine *>> seen_;
};

/// The selection the editor placed after a step, in document positions.
struct DocSelection {
  int base = 0;
  int extent = 0;
  bool operator==(const DocSelection &) const = default;
};

struct DocChange {
  DocLineSet content;  // text, styles or content items changed (a line split or joined too)
  DocLineSet attrs;    // attributes changed
  DocLineSet added;    // made and put into the tree (each line of an added subtree)
  DocLineSet removed;  // taken out of the tree (each line of a removed subtree)
  DocLineSet moved;    // put under another parent or at another place among its siblings
  /// The lines whose children or floating objects were added, removed, moved or replaced: the
  /// parents of the lines above, where they stood before and where they stand after.
  DocLineSet parents;
  /// Where the editor put the selection after the step; none when it did not place one.
  std::optional<DocSelection> selection;

  bool empty() const;
  void clear();
  /// Adds what `other` changed (its selection, when it has one, replaces this one's).
  void merge(const DocChange &other);
};
