#include "vxdoc/items/line_items.h"

#include <stdexcept>

namespace {

[[noreturn]] void fail(std::string_view what, std::string_view key, std::string_view problem) {
  throw std::runtime_error(std::string(what) + ": \"" + std::string(key) + "\" " + std::string(problem));
}

const Json *find(const Json &m, std::string_view key) {
  auto it = m.find(key);
  return it == m.end() || it->is_null() ? nullptr : &*it;
}

const Json &need(const Json &m, std::string_view what, std::string_view key) {
  const Json *v = find(m, key);
  if (!v) fail(what, key, "is missing");
  return *v;
}

qint64 intOf(const Json &v, std::string_view what, std::string_view key) {
  if (!v.is_number_integer()) fail(what, key, "is not an integer");
  return v.get<qint64>();
}

std::string strOf(const Json &v, std::string_view what, std::string_view key) {
  if (!v.is_string()) fail(what, key, "is not text");
  return v.get<std::string>();
}

qint64 optInt(const Json &m, std::string_view what, std::string_view key, qint64 def) {
  const Json *v = find(m, key);
  return v ? intOf(*v, what, key) : def;
}

std::string optStr(const Json &m, std::string_view what, std::string_view key, std::string def = {}) {
  const Json *v = find(m, key);
  return v ? strOf(*v, what, key) : def;
}

bool optBool(const Json &m, std::string_view what, std::string_view key) {
  const Json *v = find(m, key);
  if (!v) return false;
  if (!v->is_boolean()) fail(what, key, "is not a boolean");
  return v->get<bool>();
}

QString qs(const std::string &s) {
  return QString::fromStdString(s);
}

Json itemHead(const ItemType &t) {
  Json j = Json::object();
  j["ty"] = "im";
  j["itype"] = std::string(t.itype);
  return j;
}

// Checks the itype of an item map against the kinds a reader accepts.
const ItemType &itemTypeOf(const Json &m, std::string_view what) {
  return ItemType::fromStr(strOf(need(m, what, "itype"), what, "itype"));
}

}  // namespace

const ItemType ItemType::chk{"chk"}, ItemType::icon{"icon"}, ItemType::doc{"doc"}, ItemType::link{"link"},
    ItemType::alarm{"alarm"}, ItemType::attach{"attach"}, ItemType::fileKey{"fileKey"};

const ItemType &ItemType::fromStr(std::string_view key) {
  for (const ItemType *t : {&chk, &icon, &doc, &link, &alarm, &attach, &fileKey})
    if (t->itype == key) return *t;
  throw std::runtime_error("unknown ItemType[" + std::string(key) + "]");
}

const FileGroupType FileGroupType::chat{"c", "chat", true}, FileGroupType::user{"u", "user", true},
    FileGroupType::group{"g", "group", true}, FileGroupType::board{"b", "board", true};

FileGroupType FileGroupType::fromStr(const std::string &key) {
  for (const FileGroupType *t : {&chat, &user, &group, &board})
    if (t->grpT == key) return *t;
  return FileGroupType{key, "", false};
}

FileKey FileKey::fromJson(Json map) {
  constexpr std::string_view what = "file key";
  if (!map.is_object()) throw std::runtime_error("file key is not an object");
  FileKey k;
  k.groupUid = intOf(need(map, what, "groupUid"), what, "groupUid");
  if (const Json *g = find(map, "grpT"))
    k.grpT = FileGroupType::fromStr(strOf(*g, what, "grpT"));
  else
    k.grpT = k.groupUid != 0 ? FileGroupType::chat : FileGroupType::user;
  k.method = strOf(need(map, what, "method"), what, "method");
  k.dataId = intOf(need(map, what, "dataId"), what, "dataId");
  k.name = strOf(need(map, what, "name"), what, "name");
  k.size = intOf(need(map, what, "size"), what, "size");
  k.preview = optStr(map, what, "preview");
  k.w = optInt(map, what, "w", 0);
  k.h = optInt(map, what, "h", 0);
  k.serUid = optInt(map, what, "serUid", 1);
  for (const char *key :
       {"groupUid", "grpT", "method", "dataId", "name", "size", "preview", "w", "h", "serUid"})
    map.erase(key);
  k.extra = std::move(map);
  return k;
}

Json FileKey::toJson() const {
  Json j = extra.is_object() ? extra : Json::object();
  j["method"] = method;
  j["groupUid"] = groupUid;
  j["dataId"] = dataId;
  j["name"] = name;
  j["size"] = size;
  j["preview"] = preview;
  j["grpT"] = grpT.grpT;
  j["w"] = w;
  j["h"] = h;
  j["serUid"] = serUid;
  return j;
}

std::optional<AlarmMode> alarmModeFromStr(std::string_view key) {
  if (key == "onetime") return AlarmMode::onetime;
  if (key == "week") return AlarmMode::week;
  if (key == "month") return AlarmMode::month;
  return std::nullopt;
}

std::string_view alarmModeKey(AlarmMode m) {
  switch (m) {
    case AlarmMode::onetime:
      return "onetime";
    case AlarmMode::week:
      return "week";
    case AlarmMode::month:
      return "month";
  }
  return "onetime";
}

LineItemFile LineItemFile::fromJson(Json &map) {
  constexpr std::string_view what = "file item";
  LineItemFile f;
  f.isFileKey = itemTypeOf(map, what) == ItemType::fileKey;
  const char *idKey = f.isFileKey ? "key" : "id";
  f.id = strOf(need(map, what, idKey), what, idKey);
  f.ow = intOf(need(map, what, "ow"), what, "ow");
  f.oh = intOf(need(map, what, "oh"), what, "oh");
  if (const Json *s = find(map, "scale")) {
    if (!s->is_number()) fail(what, "scale", "is not a number");
    f.scale = s->get<double>();
    if (s->is_number_integer()) map["scale"] = f.scale;
  }
  return f;
}

Json LineItemFile::toJson() const {
  Json j = itemHead(isFileKey ? ItemType::fileKey : ItemType::attach);
  j[isFileKey ? "key" : "id"] = id;
  j["ow"] = ow;
  j["oh"] = oh;
  j["scale"] = scale;
  return j;
}

LineItemAlarm LineItemAlarm::fromJson(const Json &map) {
  constexpr std::string_view what = "alarm item";
  LineItemAlarm a;
  a.id = intOf(need(map, what, "id"), what, "id");
  a.name = qs(optStr(map, what, "name"));
  a.at = QDateTime::fromString(qs(strOf(need(map, what, "at"), what, "at")), Qt::ISODateWithMs);
  if (!a.at.isValid()) fail(what, "at", "is not a date and time");
  a.mode = optStr(map, what, "mode", "onetime");
  a.week.week = int(optInt(map, what, "week", 0));
  return a;
}

Json LineItemAlarm::toJson() const {
  Json j = itemHead(ItemType::alarm);
  j["id"] = id;
  j["name"] = name.toStdString();
  j["at"] = at.toLocalTime().toString("yyyy-MM-ddTHH:mm:ss.zzz").toStdString();
  j["mode"] = mode;
  j["week"] = week.week;
  return j;
}

LineItemDoc LineItemDoc::fromJson(const Json &map) {
  constexpr std::string_view what = "note link item";
  LineItemDoc d;
  d.name = qs(optStr(map, what, "name"));
  d.gsId = optStr(map, what, "gsId");
  d.highlight = qs(optStr(map, what, "highlight"));
  if (const Json *u = find(map, "lineUid")) d.lineUid = intOf(*u, what, "lineUid");
  return d;
}

Json LineItemDoc::toJson() const {
  Json j = itemHead(ItemType::doc);
  j["name"] = name.toStdString();
  j["gsId"] = gsId;
  j["highlight"] = highlight.toStdString();
  if (lineUid) j["lineUid"] = *lineUid;
  return j;
}

LineItemLink LineItemLink::fromJson(const Json &map) {
  constexpr std::string_view what = "web link item";
  LineItemLink l;
  l.name = qs(optStr(map, what, "name"));
  l.url = qs(optStr(map, what, "url"));
  l.preview = optBool(map, what, "preview");
  return l;
}

Json LineItemLink::toJson() const {
  Json j = itemHead(ItemType::link);
  j["name"] = name.toStdString();
  j["url"] = url.toStdString();
  j["preview"] = preview;
  return j;
}

LineItemIcon LineItemIcon::fromJson(const Json &map) {
  constexpr std::string_view what = "icon item";
  return {optStr(map, what, "id"), optStr(map, what, "cr")};
}

Json LineItemIcon::toJson() const {
  Json j = itemHead(ItemType::icon);
  j["id"] = id;
  j["cr"] = cr;
  return j;
}

LineItemCheckBox LineItemCheckBox::fromJson(const Json &map) {
  constexpr std::string_view what = "check box item";
  return {int(optInt(map, what, "vv", 0)), optBool(map, what, "tri")};
}

Json LineItemCheckBox::toJson() const {
  Json j = itemHead(ItemType::chk);
  j["vv"] = vv;
  j["tri"] = tri;
  return j;
}
