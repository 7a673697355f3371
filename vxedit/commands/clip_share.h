#pragma once
// The editor's own copy of the last copy or cut, kept beside the system clipboard: the stored
// maps of the copied lines with their attributes, runs, markers, items and children. A paste
// whose clipboard text equals the kept text is the editor's own copy and rebuilds these lines
// exactly; one share serves every editor of the application.
#include <QString>
#include <optional>

#include "cobase/json.h"

class VxeSubDoc;

/// The kind of the kept copy.
enum class ClipActType {
  normal,   // a selected range: the maps of its lines (none for table cells)
  oneline,  // the focus line without children
  group,    // a line with all its descendants, made a paragraph
};

struct ClipShare {
  /// Whether the next paste gives the lines fresh uids: after a copy always; after a cut not
  /// for the first paste (the cut lines are gone, their uids free), but for every later one.
  bool renew = true;
  ClipActType kind = ClipActType::normal;
  std::optional<QString> text;  // what the copy wrote as plain text
  Json lines = Json::array();   // the line maps ("u", "a", "c", "l")

  /// Sets every map's "u", depth first, to a fresh uid of `subDoc`; the maps change in place.
  void allocNewUid(VxeSubDoc &subDoc);
};

/// The application's one share.
ClipShare &g_clip();
