#pragma once
// The version of a note its open copy last loaded or saved: the base a three-way merge with a
// version made elsewhere starts from. Few saves are ever merged, so a save keeps the content
// text its write made (shared with the write's record, not copied) rather than a copy of the
// note's tree; the text is parsed when a merge asks for the map.
#include <QString>

#include "cobase/json.h"
#include "vxproto/item_content.h"

class MergeBase {
 public:
  /// The content as an item holds it: loaded, reloaded, or the version a merge went into.
  void keep(ItemContent content);
  /// The text a save's write made of the content map.
  void keepWritten(QString text);
  /// The map, parsed first when a written text is kept; throws WireError for a text that
  /// holds no map.
  const Json &map();

 private:
  ItemContent content_ = Json::object();
  QString written_;  // when not null, the base (content_ is stale)
};
