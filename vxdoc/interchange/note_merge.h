#pragma once
// Two versions of a note compared line by line (lines matched by uid), and the three-way merge
// of this device's version and another one against their common base.
//
// The merge never asks the user: a local change it cannot place, and text both sides changed
// so that one side would be lost, raise MergeError (line_merge.h) and the caller decides.
#include <memory>
#include <vector>

#include "cobase/json.h"
#include "vxdoc/interchange/line_merge.h"

class VxeDoc;
class VxeLine;

/// A new plain document from a note map: its "lines" (the oldest flat form) or its "root".
/// Throws MergeError (failure) when the map has neither.
std::unique_ptr<VxeDoc> json2doc(const Json &note);

/// The lines one version added, removed, changed and moved against a base. Takes the end lines
/// out of both documents.
class DocDiffResult {
 public:
  /// Without `includeSubLine` only the topmost line of an added subtree, and only removed
  /// lines whose parent survived, are listed.
  DocDiffResult(VxeDoc &base, VxeDoc &local, bool includeSubLine = false);

  std::vector<VxeLine *> added;        // local lines whose uid the base lacks
  std::vector<VxeLine *> removed;      // base lines whose uid the local document lacks
  std::vector<VxeLine *> changed;      // local lines whose base twin differs
  std::vector<VxeLine *> changedOrig;  // their twins, in the same order
  std::vector<VxeLine *> moved;        // local lines whose place differs from their twin's
  VxeDoc *const origDoc;
  VxeDoc *const localDoc;
  std::vector<VxeLine *> addedRemoved;  // `added` then `removed`: what a place comparison skips
};

/// A copy of `remote` with the local changes against `orig` applied: removed lines removed,
/// added lines placed after their local previous sibling, changed lines merged (attributes,
/// content, club study states). Lines the local side only moved keep their remote place. Throws
/// MergeError when a changed line is gone from remote, an added line follows a line gone from
/// remote, both sides changed the same text of a line, or a version has no readable lines.
Json noteMerge3ways(const Json &orig, const Json &local, const Json &remote);
