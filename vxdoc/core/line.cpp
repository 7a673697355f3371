#include "vxdoc/core/line.h"

#include <algorithm>
#include <stdexcept>

#include "cobase/clock.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/json_depth.h"

VxeLine::VxeLine(VxeSubDoc *subDoc) : subDoc(subDoc) {}

VxeLine::~VxeLine() = default;

const LineSide VxeLine::kNoSide;

LineSide &VxeLine::sideEdit() {
  if (!side_) side_ = std::make_unique<LineSide>();
  return *side_;
}

VxeDoc *VxeLine::doc() const {
  return subDoc->doc;
}

void VxeLine::setIsPara(bool v) {
  isPara_ = v;
  if (v)
    attr_.set(LineAttr::p.key, 1);
  else
    attr_.erase(LineAttr::p.key);
}

bool VxeLine::enciphered() const {
  const Json *v = attr_.find(LineAttr::enc.key);
  return v && v->is_boolean() && v->get<bool>();
}

bool isFoldedValue(const AttrMap &attr) {
  const Json *v = attr.find(LineAttr::f.key);
  return v && v->is_number_integer() && v->get<qint64>() == 1;
}

bool isParaValue(const AttrMap &attr) {
  const Json *v = attr.find(LineAttr::p.key);
  return v && v->is_number_integer() && v->get<qint64>() == 1;
}

qint64 VxeLine::charIdGen() {
  // Past the reader's range a saved note would never open again: the edit is refused instead.
  if (doc()->charIdCnt >= kMaxId) throw std::runtime_error("no character ids are left in this note");
  return ++doc()->charIdCnt;
}

void VxeLine::charIdListFill(int index, int count) {
  if (count <= 0) return;
  qint64 &drawn = doc()->charIdCnt;
  if (drawn > kMaxId - count) throw std::runtime_error("no character ids are left in this note");
  ids_.insertRun(index, drawn + 1, count);
  drawn += count;
}

void VxeLine::charIdListAutoFill(int length) {
  if (int(ids_.size()) > length)
    ids_.truncate(std::max(length, 0));
  else
    charIdListFill(int(ids_.size()), length - int(ids_.size()));
}

void VxeLine::childrenAdd(VxeLine *child, int pos) {
  int n = childrenCount();
  if (pos > n + 1 || pos < -1) throw std::out_of_range("childrenAdd: position " + std::to_string(pos));
  if (pos == -1 || pos >= n) pos = n;
  kids_.insert(pos, child);
  allClimb(1 + child->kids_.all());
  child->parent_ = this;
  // An extra sub-document's root hangs under a line of the main tree and stays its own.
  if (!child->isSubDocRoot()) child->subDoc = subDoc;
  if (inTree_) child->treeAttach();
  indexRefresh();
}

void VxeLine::childrenRemove(VxeLine *child) {
  int i = child->parent_ == this ? child->parentIndex() : -1;
  if (i < 0) {
    const auto &kids = children();
    auto it = std::find(kids.begin(), kids.end(), child);
    if (it == kids.end()) return;
    i = int(it - kids.begin());
  }
  childrenRemoveAt(i);
}

void VxeLine::childrenRemoveAt(int index) {
  if (index < 0 || index >= childrenCount())
    throw std::out_of_range("childrenRemoveAt: index " + std::to_string(index));
  VxeLine *child = kids_.eraseAt(index);
  allClimb(-1 - child->kids_.all());
  if (inTree_) child->treeDetach();
  indexRefresh();
}

int VxeLine::childrenCountAll() const {
  return kids_.all();
}

std::optional<std::vector<qint64>> VxeLine::childrenIds() const {
  if (children().empty()) return std::nullopt;
  std::vector<qint64> out;
  for (const VxeLine *c : children()) out.push_back(c->uid);
  return out;
}

VxeLine *VxeLine::lineAdd(bool para, std::optional<qint64> lineId, LineType type, int pos) {
  VxeLine *line = doc()->lineNew(subDoc, nullptr, lineId);
  if (type == LineType::desc) {
    descSet(line);
  } else {
    childrenAdd(line, pos);
  }
  line->setIsPara(para);
  return line;
}

// ---- attributes

namespace {

const Json *attrValue(const AttrMap &attr_, const LineAttr &a) {
  const Json *v = attr_.find(a.key);
  return !v || v->is_null() ? nullptr : v;
}

[[noreturn]] void wrongKind(const LineAttr &a, const char *kind) {
  throw std::runtime_error("attribute \"" + std::string(a.key) + "\" is not " + kind);
}

// A null value is no value: "box", which has no default, would otherwise be written as null and
// read back as a box block.
void storeOrDrop(AttrMap &attr_, const LineAttr &a, Json v) {
  if (v.is_null() || a.isDefault(v))
    attr_.erase(a.key);
  else
    attr_.set(a.key, std::move(v));
}

}  // namespace

QString VxeLine::attrGetStr(const LineAttr &a) const {
  const Json *v = attrValue(attr_, a);
  if (!v) v = a.defaultValue && a.defaultValue->is_string() ? &*a.defaultValue : nullptr;
  if (!v) return {};
  if (!v->is_string()) wrongKind(a, "text");
  return QString::fromStdString(v->get_ref<const std::string &>());
}

qint64 VxeLine::attrGetInt(const LineAttr &a) const {
  const Json *v = attrValue(attr_, a);
  if (!v) return a.defaultValue && a.defaultValue->is_number_integer() ? a.defaultValue->get<qint64>() : 0;
  if (!v->is_number_integer()) wrongKind(a, "an integer");
  return v->get<qint64>();
}

bool VxeLine::attrGetBool(const LineAttr &a) const {
  const Json *v = attrValue(attr_, a);
  if (!v) return a.defaultValue && a.defaultValue->is_boolean() && a.defaultValue->get<bool>();
  if (!v->is_boolean()) wrongKind(a, "a boolean");
  return v->get<bool>();
}

double VxeLine::attrGetDouble() const {
  const Json *v = attrValue(attr_, LineAttr::blockBdWidth);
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
  const Json *v = attrValue(attr_, LineAttr::cls);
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
  const Json *it = attr_.find("list");
  if (!it || it->is_null()) return std::nullopt;
  if (!it->is_object()) throw std::runtime_error("attribute \"list\" is not a map");
  auto ty = it->find("type");
  if (ty == it->end() || ty->is_null()) return std::string();
  if (!ty->is_string()) throw std::runtime_error("attribute \"list\" has a type that is not text");
  return ty->get<std::string>();
}

void VxeLine::attrSetInt(const LineAttr &a, qint64 v) {
  attrSetValue(a, Json(v));
}

void VxeLine::attrSetBool(const LineAttr &a, bool v) {
  attrSetValue(a, Json(v));
}

void VxeLine::attrSetStr(const LineAttr &a, const QString &v) {
  Json j = v.toStdString();
  bool isDefault = a.isDefault(j);
  storeOrDrop(attr_, a, std::move(j));
  if (!isDefault) updateMts();
}

namespace {

// Keys that decide whether a line stands in the heading or tag lists.
bool listedKey(std::string_view key) {
  return key == LineAttr::toc.key || key == LineAttr::alarmMark.key || key == LineAttr::lc.key ||
         key == LineAttr::cls.key;
}

}  // namespace

void VxeLine::attrSetValue(const LineAttr &a, Json v) {
  storeOrDrop(attr_, a, std::move(v));
  if (listedKey(a.key)) doc()->listsTouch(this, false);
  if (&a == &LineAttr::p) isPara_ = isParaValue(attr_);
  if (&a == &LineAttr::f) ownLenRefresh();
}

void VxeLine::attrErase(const std::string &key) {
  if (!attr_.erase(key)) return;
  if (listedKey(key)) doc()->listsTouch(this, false);
  if (key == LineAttr::p.key) isPara_ = false;
  if (key == LineAttr::f.key) ownLenRefresh();
}

void VxeLine::attrReplace(Json attr) {
  attr_.assign(std::move(attr));
  setIsPara(isParaValue(attr_));
  ownLenRefresh();
  doc()->listsTouch(this, false);
}

void VxeLine::updateMts() {
  // One clock reading stamps both the line and its sub-document.
  const qint64 nowMs = CoClock::nowMs();
  attrSetInt(LineAttr::m, nowMs / 1000);
  subDoc->changeMark(nowMs);
}
