#include "vxstore/records.h"

#include <QDateTime>
#include <stdexcept>

namespace {

qint64 intOr(const Json &map, const char *key, qint64 def) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return def;
  if (!it->is_number_integer()) throw std::runtime_error(std::string("record: \"") + key + "\" is not an integer");
  return it->get<qint64>();
}

QString textOf(const Json &map, const char *key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return {};
  if (!it->is_string()) throw std::runtime_error(std::string("record: \"") + key + "\" is not a text");
  return QString::fromStdString(it->get<std::string>());
}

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
  r.groupUid = intOr(map, "groupUid", 0);
  r.itemId = intOr(map, "itemId", 0);
  r.type = textOf(map, "type");
  r.act = textOf(map, "act");
  r.init();
  return r;
}

QDateTime RecordComOld::getDate() const {
  return QDateTime::fromMSecsSinceEpoch(date * 1000);
}

Json RecordComOld::toJson() const {
  Json j;
  j["rowid"] = rowid ? Json(*rowid) : Json(nullptr);
  j["groupUid"] = groupUid;
  j["dataId"] = dataId;
  j["rev"] = rev;
  j["date"] = date;
  j["sync"] = sync;
  j["pid"] = pid;
  j["data"] = textJson(data);
  return j;
}

RecordComOld RecordComOld::fromJson(const Json &map) {
  RecordComOld r;
  if (map.contains("rowid") && !map["rowid"].is_null()) r.rowid = intOr(map, "rowid", 0);
  r.groupUid = intOr(map, "groupUid", 0);
  r.dataId = intOr(map, "dataId", 0);
  r.rev = intOr(map, "rev", 0);
  r.date = intOr(map, "date", 0);
  r.sync = intOr(map, "sync", 0);
  r.pid = intOr(map, "pid", 0);
  r.data = textOf(map, "data");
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
  const qint64 gid = intOr(map, "groupUid", intOr(map, "gid", 0));
  const qint64 did = intOr(map, "dataId", intOr(map, "did", 0));
  const QString dt = map.contains("dType") ? textOf(map, "dType") : textOf(map, "dt");
  std::optional<QString> attr;
  if (map.contains("attr") && !map["attr"].is_null()) attr = textOf(map, "attr");
  return RecordLink(textOf(map, "type"), gid, did, dt, attr);
}

RecordPending::RecordPending(qint64 groupUid, QString type, HistoryAct hact, qint64 targetId, qint64 precedeId)
    : groupUid(groupUid),
      type(std::move(type)),
      hact(std::move(hact)),
      targetId(targetId),
      precedeId(precedeId),
      dtype(DataType::fromStr(this->type)) {}

Json RecordPending::toJson() const {
  const Json extra{{"subType", textJson(subType)}, {"hact", textJson(hact.code())}};
  return Json{{"rowid", rowid},       {"groupUid", groupUid},   {"type", textJson(type)},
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
