#include "vxnote/item_link.h"

#include "cobase/cl.h"

void ItemLink::setByNode(Json &attr) {
  auto it = attr.find("links");
  if (it == attr.end()) {
    links_.reset();
    return;
  }
  QList<RecordLink> out;
  if (it->is_array())
    for (const Json &entry : *it) {
      if (!entry.is_object()) continue;
      try {
        out.append(RecordLink::fromJson(entry));
      } catch (const std::exception &e) {
        ClLogger("noteItem").w(QStringLiteral("link skipped: %1").arg(QString::fromUtf8(e.what())));
      }
    }
  attr.erase(it);
  links_ = out;
}

void ItemLink::add(const RecordLink &link) {
  if (!links_) links_.emplace();
  links_->append(link);
}

void ItemLink::remove(const RecordLink &link) {
  if (!links_) return;
  links_->removeIf([&](const RecordLink &l) { return l.isSame(link); });
  if (links_->isEmpty()) links_.reset();
}

const RecordLink *ItemLink::getSafe(const LinkType &type, qint64 groupUid, qint64 dataId) const {
  if (!links_) return nullptr;
  for (const RecordLink &l : *links_)
    if (l.ltype == type && l.groupUid == groupUid && l.dataId == dataId) return &l;
  return nullptr;
}

std::optional<Json> ItemLink::toJson() const {
  if (!links_) return std::nullopt;
  Json out = Json::array();
  for (const RecordLink &l : *links_) out.push_back(l.toJson());
  return out;
}
