#include "vxproto/record_com_old.h"

#include "vxproto/map_read.h"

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
  j["data"] = data.toStdString();
  return j;
}

RecordComOld RecordComOld::fromJson(const Json &map) {
  RecordComOld r;
  const auto it = map.is_object() ? map.find("rowid") : map.end();
  if (it != map.end() && !it->is_null()) r.rowid = mapIntReq(map, "rowid");
  r.groupUid = mapInt(map, "groupUid", 0);
  r.dataId = mapInt(map, "dataId", 0);
  r.rev = mapIntReq(map, "rev");
  r.date = mapIntReq(map, "date");
  r.sync = mapInt(map, "sync", 0);
  r.pid = mapIntReq(map, "pid");
  r.data = mapTextReq(map, "data");
  return r;
}
