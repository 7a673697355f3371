#pragma once
// What the typing primitive (VxeDoc::doReplace) tells the editor controller after an edit:
// whether to push the text state back to the platform input, and where the caret goes. What
// the edit changed reaches the editor through the step's change summary (DocChange).
#include <optional>

struct DocReplaceResult {
  bool syncInput = false;          // push the text state back to the platform input
  bool applySelection = false;     // apply the new selection; false with syncInput only
                                   // re-sends the text state, which takes back a refused key
  std::optional<int> caretOffset;  // a collapsed caret's document position; none: the
                                   // controller places the caret itself
};

/// The named options of VxeDoc::doReplace.
struct DocReplaceOpt {
  bool bs = false;             // the deletion came from Backspace (matters when it joins lines)
  bool forceNonGroup = false;  // a line split by Enter never becomes a group line
  std::optional<int> inPos;    // the caret offset inside the line as the platform input has it
  bool undoing = false;        // a replay of history: the redo list is kept
};
