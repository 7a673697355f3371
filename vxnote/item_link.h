#pragma once
// The links of a note item to other items (its tags, linked notes): the list that the item's
// row keeps in the table "comLink" and that an upload sends under the attribute "links".
#include <QList>
#include <optional>

#include "cobase/json.h"
#include "vxstore/records.h"

class ItemLink {
 public:
  /// The down links of a row (the link text of its query); the up links are not kept.
  void init(const std::optional<QList<RecordLink>> &down) { links_ = down; }
  /// Takes "links" out of `attr` and makes the list from it; no key leaves no list. An entry
  /// that is not a map is skipped: links from another device never stop a load.
  void setByNode(Json &attr);
  void add(const RecordLink &link);
  /// Removes every link of the same type, group and id; an emptied list becomes none.
  void remove(const RecordLink &link);
  const RecordLink *getSafe(const LinkType &type, qint64 groupUid, qint64 dataId) const;
  /// The list's map form, or none without a list.
  std::optional<Json> toJson() const;
  const std::optional<QList<RecordLink>> &links() const { return links_; }

 private:
  std::optional<QList<RecordLink>> links_;
};
