#pragma once
// The part of a line's content an inverse record gives back: the markers and runs of a window
// of positions around what the record changed, not the whole line, so that an undo entry costs
// what the edit touched whatever the line's length.
//
// Before a record changes a line, `LineBefore` notes the line's elements: the maps themselves,
// the runs by buffer and width only, so that the record still writes the line's runs in place
// (a copy sharing them would make it copy the run it edits). Once the record has applied,
// `window` compares the two lists from both ends and takes the stretch where they differ
// (normalising may drop a marker far from the change: the window then reaches it), widened to
// one position on each side of the changed characters and kept from halving a surrogate pair.
// The inverse's own change touches nothing outside that window, so putting the window back
// (`cnodeSplice`) after it gives the line exactly as it was.
#include <QString>
#include <span>
#include <vector>

#include "vxdoc/core/content.h"

/// A stretch of a line's content as it was, placed by its distance from where an inverse's
/// change starts.
struct RestoreWindow {
  Content items;  // the positions of the window with the zero-width items at its ends
  int lead = 0;   // positions of the window before the change
  bool joinLeft = false, joinRight = false;  // a run crosses the window's start, its end
};

/// Positions [from, to) of a content list.
struct ContentStretch {
  const Content *content;
  int from, to;
};

/// `items` holds the characters and inline items of `parts`, one after the other (markers of
/// either side left out). Reads the lists in place: a record checks its window this way.
bool cnodeSameCharsAs(const Content &items, std::span<const ContentStretch> parts);

class LineBefore {
 public:
  /// The one a thread uses: applying a record notes one line at a time, and the lists keep
  /// their room from keystroke to keystroke.
  static LineBefore &scratch();

  /// Notes `c` before a change.
  void take(const Content &c);
  /// After the change, with `after` the content now: the noted positions [from, from +
  /// removed.size()) (their characters `removed`, an item's taken by any one) gave way to
  /// `inserted` positions.
  RestoreWindow window(const Content &after, int from, const QString &removed, int inserted) const;

 private:
  struct Element {
    CNode map;  // a map itself; an empty run for a run
    const void *identity;
    int width;
    bool text;
  };
  // The text of the noted positions [from, to), all in runs.
  QString textOf(const Content &after, int from, int to, int changeFrom, const QString &removed,
                 int inserted) const;

  std::vector<Element> els_;
  int length_ = 0;
};
