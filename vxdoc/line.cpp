#include "vxdoc/line.h"

#include <algorithm>
#include <stdexcept>

#include "cobase/clock.h"
#include "vxdoc/doc.h"
#include "vxdoc/sub_doc.h"

VxeLine::VxeLine(VxeSubDoc *subDoc) : subDoc(subDoc) {}

VxeLine::~VxeLine() = default;

VxeDoc *VxeLine::doc() const {
  return subDoc->doc;
}

void VxeLine::setIsPara(bool v) {
  isPara_ = v;
  if (v)
    attr[std::string(LineAttr::p.key)] = 1;
  else
    attr.erase(std::string(LineAttr::p.key));
}

qint64 VxeLine::charIdGen() {
  return ++doc()->charIdCnt;
}

void VxeLine::charIdListFill(int index, int count) {
  std::vector<qint64> fresh(std::max(count, 0));
  for (qint64 &id : fresh) id = charIdGen();
  ids.insert(ids.begin() + std::clamp(index, 0, int(ids.size())), fresh.begin(), fresh.end());
}

void VxeLine::charIdListAutoFill(int length) {
  if (int(ids.size()) > length)
    ids.resize(std::max(length, 0));
  else
    charIdListFill(int(ids.size()), length - int(ids.size()));
}

void VxeLine::childrenAdd(VxeLine *child, int pos) {
  int n = int(children.size());
  if (pos > n + 1 || pos < -1) throw std::out_of_range("childrenAdd: position " + std::to_string(pos));
  if (pos == -1 || pos >= n)
    children.push_back(child);
  else
    children.insert(children.begin() + pos, child);
  child->parent = this;
  child->subDoc = subDoc;
}

void VxeLine::childrenRemove(VxeLine *child) {
  std::erase(children, child);
}

void VxeLine::childrenRemoveAt(int index) {
  if (index < 0 || index >= int(children.size()))
    throw std::out_of_range("childrenRemoveAt: index " + std::to_string(index));
  children.erase(children.begin() + index);
}

int VxeLine::childrenCountAll() const {
  int n = int(children.size());
  for (const VxeLine *c : children) n += c->childrenCountAll();
  return n;
}

std::optional<std::vector<qint64>> VxeLine::childrenIds() const {
  if (children.empty()) return std::nullopt;
  std::vector<qint64> out;
  for (const VxeLine *c : children) out.push_back(c->uid);
  return out;
}

VxeLine *VxeLine::lineAdd(bool para, std::optional<qint64> lineId, LineType type, int pos) {
  VxeLine *line = doc()->lineNew(subDoc, nullptr, lineId);
  if (type == LineType::desc) {
    desc = line;
    line->parent = this;
  } else {
    childrenAdd(line, pos);
  }
  line->setIsPara(para);
  return line;
}

// ---- attributes

namespace {

const Json *attrValue(const Json &attr, const LineAttr &a) {
  auto it = attr.find(a.key);
  return it == attr.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void wrongKind(const LineAttr &a, const char *kind) {
  throw std::runtime_error("attribute \"" + std::string(a.key) + "\" is not " + kind);
}

void storeOrDrop(Json &attr, const LineAttr &a, Json v) {
  if (a.isDefault(v))
    attr.erase(std::string(a.key));
  else
    attr[std::string(a.key)] = std::move(v);
}

}  // namespace

QString VxeLine::attrGetStr(const LineAttr &a) const {
  const Json *v = attrValue(attr, a);
  if (!v) v = a.defaultValue && a.defaultValue->is_string() ? &*a.defaultValue : nullptr;
  if (!v) return {};
  if (!v->is_string()) wrongKind(a, "text");
  return QString::fromStdString(v->get_ref<const std::string &>());
}

qint64 VxeLine::attrGetInt(const LineAttr &a) const {
  const Json *v = attrValue(attr, a);
  if (!v) return a.defaultValue && a.defaultValue->is_number_integer() ? a.defaultValue->get<qint64>() : 0;
  if (!v->is_number_integer()) wrongKind(a, "an integer");
  return v->get<qint64>();
}

bool VxeLine::attrGetBool(const LineAttr &a) const {
  const Json *v = attrValue(attr, a);
  if (!v) return a.defaultValue && a.defaultValue->is_boolean() && a.defaultValue->get<bool>();
  if (!v->is_boolean()) wrongKind(a, "a boolean");
  return v->get<bool>();
}

double VxeLine::attrGetDouble() const {
  const Json *v = attrValue(attr, LineAttr::blockBdWidth);
  if (!v) return 0.8;
  if (!v->is_number()) wrongKind(LineAttr::blockBdWidth, "a number");
  return v->get<double>();
}

std::optional<BlockType> VxeLine::attrGetBlock() const {
  QString k = attrGetStr(LineAttr::blk);
  if (k.isEmpty()) return std::nullopt;
  return BlockType::fromStr(k.toStdString());
}

std::optional<Json> VxeLine::attrGetArray() const {
  const Json *v = attrValue(attr, LineAttr::cls);
  if (!v) return std::nullopt;
  if (!v->is_array()) throw std::runtime_error("attr nodecls is not array");
  return *v;
}

std::optional<QStringList> VxeLine::attrGetStrList() const {
  std::optional<Json> list = attrGetArray();
  if (!list) return std::nullopt;
  QStringList out;
  for (const Json &e : *list) {
    if (!e.is_string()) wrongKind(LineAttr::cls, "a list of texts");
    out.append(QString::fromStdString(e.get<std::string>()));
  }
  return out;
}

std::optional<std::string> VxeLine::attrGetListType() const {
  auto it = attr.find("list");
  if (it == attr.end() || it->is_null()) return std::nullopt;
  if (!it->is_object()) throw std::runtime_error("attribute \"list\" is not a map");
  auto ty = it->find("type");
  if (ty == it->end() || ty->is_null()) return std::string();
  if (!ty->is_string()) throw std::runtime_error("attribute \"list\" has a type that is not text");
  return ty->get<std::string>();
}

void VxeLine::attrSetInt(const LineAttr &a, qint64 v) {
  storeOrDrop(attr, a, Json(v));
}

void VxeLine::attrSetBool(const LineAttr &a, bool v) {
  storeOrDrop(attr, a, Json(v));
}

void VxeLine::attrSetStr(const LineAttr &a, const QString &v) {
  Json j = v.toStdString();
  bool isDefault = a.isDefault(j);
  storeOrDrop(attr, a, std::move(j));
  if (!isDefault) updateMts();
}

bool VxeLine::isFolded() const {
  // Read leniently: the walks ask for every line and must not fail on a stray value.
  const Json *v = attrValue(attr, LineAttr::f);
  return v && v->is_number_integer() && v->get<qint64>() == 1;
}

void VxeLine::updateMts() {
  attrSetInt(LineAttr::m, CoClock::nowSec());
  subDoc->changeMark();
}
