#include "vxstore/records.h"

#include "vxproto/map_read.h"

#include <QDateTime>
#include <stdexcept>

namespace {

Json textJson(const QString &s) {
  return s.toStdString();
}

qint64 parseInt(const QString &field) {
  bool ok = false;
  const qint64 v = field.toLongLong(&ok);
  if (!ok) throw std::runtime_error("link text: \"" + field.toStdString() + "\" is not an integer");
  return v;
}

}  // namespace

void RecordHistory::init() {
  dtype = DataType::fromStr(type);
  hact = HistoryAct::fromStr(act);
}

Json RecordHistory::toJson() const {
  return Json{{"groupUid", groupUid}, {"itemId", itemId}, {"type", textJson(type)}, {"act", textJson(act)}};
}

RecordHistory RecordHistory::fromJson(const Json &map) {
  RecordHistory r;
  r.groupUid = mapInt(map, "groupUid", 0);
  r.itemId = mapInt(map, "itemId", 0);
  r.type = mapText(map, "type");
  r.act = mapText(map, "act");
  r.init();
  return r;
}

RecordLink::RecordLink(QString typeCode, qint64 groupUid, qint64 dataId, QString dataTypeStr,
                       std::optional<QString> attr)
    : typeCode(std::move(typeCode)),
      groupUid(groupUid),
      dataId(dataId),
      dataTypeStr(std::move(dataTypeStr)),
      attr(std::move(attr)),
      ltype(LinkType::fromStr(this->typeCode)),
      dtype(DataType::fromStr(this->dataTypeStr)) {}

bool RecordLink::isSame(const RecordLink &other) const {
  return ltype == other.ltype && groupUid == other.groupUid && dataId == other.dataId;
}

Json RecordLink::toJson() const {
  return Json{{"type", textJson(typeCode)},
              {"gid", groupUid},
              {"did", dataId},
              {"dt", textJson(dataTypeStr)},
              {"attr", attr ? Json(attr->toStdString()) : Json(nullptr)}};
}

RecordLink RecordLink::fromJson(const Json &map) {
  const qint64 gid = mapInt(map, "groupUid", mapInt(map, "gid", 0));
  const qint64 did = mapInt(map, "dataId", mapInt(map, "did", 0));
  const QString dt = map.contains("dType") ? mapText(map, "dType") : mapText(map, "dt");
  std::optional<QString> attr;
  if (map.contains("attr") && !map["attr"].is_null()) attr = mapText(map, "attr");
  return RecordLink(mapText(map, "type"), gid, did, dt, attr);
}

RecordPending::RecordPending(qint64 groupUid, QString type, HistoryAct hact, qint64 targetId,
                             qint64 precedeId)
    : groupUid(groupUid),
      type(std::move(type)),
      hact(std::move(hact)),
      targetId(targetId),
      precedeId(precedeId),
      dtype(DataType::fromStr(this->type)) {}

Json RecordPending::toJson() const {
  const Json extra{{"subType", textJson(subType)}, {"hact", textJson(hact.code())}};
  return Json{{"rowid", rowid},        {"groupUid", groupUid}, {"type", textJson(type)},
              {"extra", extra.dump()}, {"targetId", targetId}, {"precedeId", precedeId}};
}

std::optional<QList<RecordLink>> linksFromDbStr(const std::optional<QString> &text) {
  if (!text || text->isEmpty()) return std::nullopt;
  QList<RecordLink> links;
  for (const QString &record : text->split(kLinkRecordSep)) {
    QStringList f = record.split(kLinkFieldSep);
    if (f.size() > 5) f = f.mid(0, 4) << f.mid(4).join(kLinkFieldSep);
    while (f.size() < 4) f << QString();
    std::optional<QString> attr;
    if (f.size() >= 5 && !f[4].isEmpty()) attr = f[4];
    links.append(RecordLink(f[3], parseInt(f[0]), parseInt(f[1]), f[2], attr));
  }
  return links;
}
