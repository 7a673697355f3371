#include "vxdoc/items/script_item.h"

#include <stdexcept>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"
#include "vxdoc/stored/line_map.h"

ScriptItem::ScriptItem(VxeDoc *doc, std::optional<QString> uid, QString name)
    : uid(uid ? *uid : uidGen(15)), name(std::move(name)), doc(doc) {}

namespace {

const Json &scriptNeed(const Json &map, const char *key, bool (Json::*is)() const, const char *kind) {
  auto it = map.find(key);
  if (it == map.end() || !((*it).*is)())
    throw std::runtime_error(std::string("script: \"") + key + "\" is not " + kind);
  return *it;
}

}  // namespace

ScriptItem ScriptItem::fromJson(VxeDoc *doc, const Json &map) {
  if (!map.is_object()) throw std::runtime_error("script: not a map");
  std::optional<QString> uid;
  if (auto u = map.find("uid"); u != map.end() && !u->is_null()) {
    if (!u->is_string()) throw std::runtime_error("script: \"uid\" is not text");
    uid = QString::fromStdString(u->get<std::string>());
  }
  ScriptItem s(doc, uid,
               QString::fromStdString(scriptNeed(map, "name", &Json::is_string, "text").get<std::string>()));
  if (auto r = map.find("rev"); r != map.end() && !r->is_null()) {
    if (!r->is_number_integer()) throw std::runtime_error("script: \"rev\" is not an integer");
    s.rev = r->get<qint64>();
  }
  s.code = QString::fromStdString(scriptNeed(map, "code", &Json::is_string, "text").get<std::string>());
  for (const Json &t : scriptNeed(map, "targets", &Json::is_array, "a list")) {
    if (!t.is_object()) throw std::runtime_error("script: a target is not a map");
    s.targetLines.push_back(t);
  }
  return s;
}

Json ScriptItem::toJson() const {
  Json j = Json::object();
  j["uid"] = uid.toStdString();
  j["rev"] = rev;
  j["name"] = name.toStdString();
  j["code"] = code.toStdString();
  j["targets"] = Json(targetLines);
  return j;
}

void ScriptItem::targetAdd(const VxeLine *line) {
  Json t = Json::object();
  t["type"] = "line";
  t["id"] = line->uid;
  targetLines.push_back(std::move(t));
}

// ---- the document's list and its records

Json VxeDoc::scriptGet() const {
  Json lst = Json::array();
  for (const ScriptItem &s : scripts) lst.push_back(s.toJson());
  Json j = Json::object();
  j["lst"] = std::move(lst);
  return j;
}

void VxeDoc::scriptApply(const CharOp &op) {
  ScriptAction act = scriptActionFromStr(op.ext().scriptAct.value_or(""));
  ScriptItem item = ScriptItem::fromJson(this, *op.ext().node);
  if (act != ScriptAction::add)
    std::erase_if(scripts, [&](const ScriptItem &s) { return s.uid == item.uid; });
  if (act != ScriptAction::del) scripts.push_back(std::move(item));
}

namespace {

void scriptRecord(VxeDoc &doc, ScriptAction act, const ScriptItem &script) {
  CharOp op = CharOp::script(doc.rootSubDoc()->id, act, script.toJson());
  doc.charOpDo(OpFrom::local(), op, OptInt(), doc.genUndoUid());
}

}  // namespace

void VxeDoc::opScriptAdd(const ScriptItem &script) {
  scriptRecord(*this, ScriptAction::add, script);
}

void VxeDoc::opScriptModify(const ScriptItem &script) {
  scriptRecord(*this, ScriptAction::modify, script);
}

void VxeLine::opScriptRun() {
  CharOp op = CharOp::scriptRun(subDoc->id, uid);
  doc()->charOpDo(OpFrom::local(), op, 0, 0);
}
