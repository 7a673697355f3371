#include "vxnet/record_alarm.h"

#include "vxproto/wire.h"

#include <stdexcept>

namespace {

QString isoText(const QDateTime &t) {
  return t.toString(Qt::ISODateWithMs);
}

RecordAlarm fromRow(const SqlRow &r) {
  return RecordAlarm::fromJson(Json{{"groupId", r.value("groupId").toString().toStdString()},
                                    {"id", r.value("id").toLongLong()},
                                    {"type", r.value("type").toString().toStdString()},
                                    {"at", r.value("at").toString().toStdString()},
                                    {"attr", r.value("attr").toString().toStdString()}});
}

QList<RecordAlarm> fromRows(const QList<SqlRow> &rows) {
  QList<RecordAlarm> out;
  for (const SqlRow &r : rows) out.push_back(fromRow(r));
  return out;
}

const QString kColumns = QStringLiteral("SELECT groupId, id, type, at, attr FROM workAlarm");

}  // namespace

Json RecordAlarm::toJson() const {
  return Json{{"groupId", groupId.toStdString()},
              {"id", id},
              {"type", type.toStdString()},
              {"at", isoText(at).toStdString()},
              {"attr", attr.dump()}};
}

RecordAlarm RecordAlarm::fromJson(const Json &map) {
  auto text = [&](const char *key) {
    auto it = map.find(key);
    if (it == map.end() || !it->is_string())
      throw std::runtime_error(std::string("RecordAlarm: \"") + key + "\" is not a text");
    return QString::fromStdString(it->get<std::string>());
  };
  RecordAlarm a;
  a.groupId = text("groupId");
  auto id = map.find("id");
  if (id == map.end() || !id->is_number_integer())
    throw std::runtime_error("RecordAlarm: \"id\" is not an integer");
  a.id = id->get<qint64>();
  a.type = text("type");
  if (a.type == QLatin1String("line")) a.type = QStringLiteral("onetime");
  a.at = QDateTime::fromString(text("at"), Qt::ISODateWithMs);
  if (!a.at.isValid()) throw std::runtime_error("RecordAlarm: \"at\" is not a date-time");
  a.attr = wireParse(text("attr").toStdString());
  if (!a.attr.is_object()) throw std::runtime_error("RecordAlarm: \"attr\" is not a map");
  return a;
}

RecordAlarm RecordAlarm::fromAlarm(const QString &groupId, const LineItemAlarm &alarm,
                                   std::optional<qint64> lineUid) {
  RecordAlarm a;
  a.groupId = groupId;
  a.id = alarm.id;
  a.type = QString::fromStdString(alarm.mode);
  a.at = alarm.at;
  a.attr = Json{{"name", alarm.name.toStdString()}, {"week", alarm.week.week}};
  if (lineUid) a.attr["lineUid"] = *lineUid;
  return a;
}

void alarmAdd(Txn txn, const QString &groupId, const LineItemAlarm &alarm, std::optional<qint64> lineUid) {
  const RecordAlarm a = RecordAlarm::fromAlarm(groupId, alarm, lineUid);
  txn.execute(QStringLiteral("INSERT INTO workAlarm (groupId, id, type, at, attr) VALUES (?, ?, ?, ?, ?)"),
              {a.groupId, a.id, a.type, isoText(a.at), QString::fromStdString(a.attr.dump())});
}

void alarmUpdate(Txn txn, const RecordAlarm &a) {
  txn.execute(QStringLiteral("UPDATE workAlarm SET type = ?, at = ?, attr = ? WHERE groupId = ? AND id = ?"),
              {a.type, isoText(a.at), QString::fromStdString(a.attr.dump()), a.groupId, a.id});
}

void alarmDel(Txn txn, const QString &groupId, qint64 id) {
  txn.execute(QStringLiteral("DELETE FROM workAlarm WHERE groupId = ? AND id = ?"), {groupId, id});
}

QList<RecordAlarm> alarmGet(Txn txn, const QString &groupId) {
  if (txn.db().tableEmpty("workAlarm")) return {};  // every note saved or pulled asks
  return fromRows(txn.query(kColumns + QStringLiteral(" WHERE groupId = ?"), {groupId}));
}

QList<RecordAlarm> alarmGetAll(Txn txn, std::optional<QDateTime> after) {
  if (!after) return fromRows(txn.query(kColumns));
  QList<RecordAlarm> out = fromRows(txn.query(
      kColumns + QStringLiteral(" WHERE type IN ('onetime', 'line') AND at > ?"), {isoText(*after)}));
  out += fromRows(txn.query(kColumns + QStringLiteral(" WHERE type = 'week'")));
  return out;
}
