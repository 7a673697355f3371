// The line map: reading (initJson) and writing (jsonGet).
#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "vxdoc/doc.h"
#include "vxdoc/json_depth.h"
#include "vxdoc/line.h"
#include "vxdoc/read_error.h"
#include "vxdoc/sub_doc.h"

namespace {

constexpr std::array<std::string_view, 16> kKnownKeys{"u",    "uid",     "a",  "attr", "c",       "content",
                                                      "enc",  "ids",     "ml", "qna",  "clubQna", "qnaListA",
                                                      "cmts", "widgets", "l",  "desc"};

// The value under `key`, or under `alias` when `key` is absent or null; null when neither.
const Json *pick(const Json &map, std::string_view key, std::string_view alias = {}) {
  auto it = map.find(key);
  if (it != map.end() && !it->is_null()) return &*it;
  if (alias.empty()) return nullptr;
  it = map.find(alias);
  return it != map.end() && !it->is_null() ? &*it : nullptr;
}

qint64 readId(const Json &v, const std::string &what) {
  if (!v.is_number_integer()) throw DocReadError(what + " is not an integer");
  bool inRange = v.is_number_unsigned() ? v.get<quint64>() <= quint64(kMaxId)
                                        : v.get<qint64>() >= -kMaxId && v.get<qint64>() <= kMaxId;
  if (!inRange) throw DocReadError(what + " is out of range");
  return v.get<qint64>();
}

// Reads the line maps of a list, each with its place in the error of a failure.
template <class Fn>
void forEachLineMap(const Json &list, const std::string &key, Fn &&fn) {
  if (!list.is_array()) throw DocReadError("\"" + key + "\" is not a list");
  for (size_t i = 0; i < list.size(); ++i) {
    try {
      if (!list[i].is_object()) throw DocReadError("line map is not an object");
      fn(list[i]);
    } catch (DocReadError &e) {
      e.prependPlace(key + "[" + std::to_string(i) + "]");
      throw;
    }
  }
}

// Attribute "enc" set to true: the content is stored enciphered. Read leniently, as both the
// reader and the writer ask it of every line.
bool enciphered(const Json &attr_) {
  auto it = attr_.find("enc");
  return it != attr_.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void VxeLine::initJson(const Json *map, std::optional<qint64> lineId, bool initChild) {
  if (!map) {
    uid = lineId ? *lineId : subDoc->genUid();
    setIsPara(true);
    return;
  }
  const Json &m = *map;
  if (!m.is_object()) throw DocReadError("line map is not an object");

  const Json *u = pick(m, "u", "uid");
  if (!u) throw DocReadError("line map has no uid (\"u\")");
  uid = readId(*u, "uid");

  if (const Json *a = pick(m, "a", "attr")) {
    if (!a->is_object()) throw DocReadError("attributes (\"a\") are not a map");
    if (jsonNestedDeeper(*a)) throw DocReadError("attributes (\"a\") are nested too deeply");
    attr_ = *a;
    folded_ = isFoldedValue(attr_);
  }
  {
    auto p = attr_.find("p");
    isPara_ = p != attr_.end() && p->is_number_integer() && p->get<qint64>() == 1;
  }

  if (enciphered(attr_)) {
    if (const Json *e = pick(m, "enc")) {
      if (!e->is_string()) throw DocReadError("enciphered content (\"enc\") is not text");
      enc = QString::fromStdString(e->get<std::string>());
    }
  } else {
    const Json *c = pick(m, "c", "content");
    if (!c) throw DocReadError("line map has no content (\"c\")");
    try {
      content_ = contentFromJson(*c);
    } catch (const std::runtime_error &e) {
      throw DocReadError(e.what());
    }
  }

  ownLenRefresh();
  int len = length();
  if (const Json *idList = pick(m, "ids")) {
    if (!idList->is_array()) throw DocReadError("character ids (\"ids\") are not a list");
    std::vector<qint64> read;
    read.reserve(std::min<size_t>(len, idList->size()));
    qint64 highest = 0;
    for (const Json &e : *idList) {
      qint64 id = readId(e, "character id");
      highest = std::max(highest, id);
      if (int(read.size()) < len) read.push_back(id);
    }
    ids_ = CharIds(read);
    // A fresh id must never repeat one the document already holds.
    doc()->charIdCnt = std::max(doc()->charIdCnt, highest);
  }
  charIdListAutoFill(len);

  if (const Json *ml = pick(m, "ml"); ml && !ml->is_object()) throw DocReadError("\"ml\" is not a map");

  if (const Json *q = pick(m, "qna")) qna = VxeQnaSt::fromJson(*q);
  if (const Json *cq = pick(m, "clubQna")) {
    if (!cq->is_object()) throw DocReadError("\"clubQna\" is not a map");
    clubQna.emplace();
    for (auto it = cq->begin(); it != cq->end(); ++it)
      clubQna->emplace_back(it.key(), VxeQnaSt::fromJson(*it));
  }
  if (const Json *la = pick(m, "qnaListA")) {
    if (!la->is_array()) throw DocReadError("\"qnaListA\" is not a list");
    if (!qna) qna.emplace();
    qna->inputList = QStringList();
    for (const Json &e : *la) {
      if (!e.is_string()) throw DocReadError("\"qnaListA\" holds an entry that is not text");
      qna->inputList->append(QString::fromStdString(e.get<std::string>()));
    }
  }

  // Comment and floating-object lines: outside the positions, paragraphs of this sub-document.
  auto readAttached = [&](const Json &list, const std::string &key, bool floating) {
    std::vector<VxeLine *> out;
    forEachLineMap(list, key, [&](const Json &entry) {
      VxeLine *l = doc()->lineNew(subDoc, &entry);
      l->setTextCounted(false);
      l->parent_ = floating ? this : nullptr;
      l->setIsPara(true);
      l->isFloating = floating;
      l->subDoc = subDoc;
      out.push_back(l);
    });
    return out;
  };
  if (const Json *cl = pick(m, "cmts")) {
    cmts = readAttached(*cl, "cmts", false);
    subDoc->commentLineAdd(this);
  }
  if (const Json *wl = pick(m, "widgets")) widgets = readAttached(*wl, "widgets", true);
  if (initChild) initChildren(m);
  if (const Json *d = pick(m, "desc")) {
    try {
      if (!d->is_object()) throw DocReadError("line map is not an object");
      descSet(doc()->lineNew(subDoc, d));
    } catch (DocReadError &e) {
      e.prependPlace("desc");
      throw;
    }
  }

  // Older forms of group and box attributes.
  if (attrGetStr(LineAttr::t) == "para") {
    attrSetStr(LineAttr::doc, "num");
    attrErase(std::string(LineAttr::t.key));
  }
  if (attr_.contains("box") || attr_.contains("b")) {
    attrSetStr(LineAttr::blk, "box");
    attrErase("box");
    attrErase("b");
  }
  if (std::optional<std::string> listType = attrGetListType()) {
    if (*listType == "doc")
      attrSetValue(LineAttr::doc, "num");
    else
      attrSetStr(LineAttr::t, QString::fromStdString(*listType));
    attrErase("list");
  }

  for (auto it = m.begin(); it != m.end(); ++it) {
    if (std::find(kKnownKeys.begin(), kKnownKeys.end(), it.key()) != kKnownKeys.end()) continue;
    if (jsonNestedDeeper(*it)) throw DocReadError("\"" + it.key() + "\" is nested too deeply");
    if (extraKeys.is_null()) extraKeys = Json::object();
    extraKeys[it.key()] = *it;
  }
}

void VxeLine::snapshotRestore(const Json &map) {
  auto attached = [this](bool enter) {
    if (!inTree_) return;
    for (auto *list : {&cmts, &widgets})
      if (*list)
        for (VxeLine *l : **list) enter ? l->treeAttach() : l->treeDetach();
    if (desc_) enter ? desc_->treeAttach() : desc_->treeDetach();
  };
  attached(false);
  // The comment, floating-object and description lines the map names again are re-read into
  // the same objects (VxeDoc::lineNew), so restoring makes no new lines.
  auto keepAttached = [this](bool keep) {
    for (auto *list : {&cmts, &widgets})
      if (*list)
        for (VxeLine *l : **list) keep ? subDoc->lineKeep(l) : void(subDoc->lineKept(l->uid));
    if (desc_) keep ? subDoc->lineKeep(desc_) : void(subDoc->lineKept(desc_->uid));
  };
  keepAttached(true);
  // What the line holds now comes back when the map fails to read.
  Json attr = std::move(attr_);
  Content content = std::move(content_);
  CharIds ids = std::move(ids_);
  auto oldCmts = std::move(cmts);
  auto oldWidgets = std::move(widgets);
  auto oldQna = std::move(qna);
  auto oldClubQna = std::move(clubQna);
  auto oldEnc = std::move(enc);
  Json extra = std::move(extraKeys);
  VxeLine *oldDesc = desc_;
  bool para = isPara_;
  qint64 oldUid = uid;
  auto clear = [this] {
    attr_ = Json::object();
    content_.clear();
    ids_.clear();
    cmts.reset();
    widgets.reset();
    qna.reset();
    clubQna.reset();
    enc.reset();
    extraKeys = Json();
    desc_ = nullptr;
  };
  clear();
  try {
    initJson(&map, {}, false);
  } catch (...) {
    if (desc_) desc_->treeDetach();
    clear();
    attr_ = std::move(attr);
    content_ = std::move(content);
    ids_ = std::move(ids);
    cmts = std::move(oldCmts);
    widgets = std::move(oldWidgets);
    qna = std::move(oldQna);
    clubQna = std::move(oldClubQna);
    enc = std::move(oldEnc);
    extraKeys = std::move(extra);
    desc_ = oldDesc;
    isPara_ = para;
    uid = oldUid;
    keepAttached(false);
    attached(true);
    ownLenRefresh();
    throw;
  }
  if (inTree_)
    for (auto *list : {&cmts, &widgets})
      if (*list)
        for (VxeLine *l : **list) l->treeAttach();
  ownLenRefresh();
  doc()->listsTouch(this, true);
  subDoc->changeMark();
}

void VxeLine::initChildren(const Json &map) {
  const Json *l = pick(map, "l");
  if (!l) return;
  children_.reserve(children_.size() + l->size());
  forEachLineMap(*l, "l", [&](const Json &entry) { childrenAdd(doc()->lineNew(subDoc, &entry)); });
}

Json VxeLine::jsonGet(const JsonGetOpt &opt) const {
  Json j = extraKeys.is_object() ? extraKeys : Json::object();
  j["u"] = uid;
  if (opt.end && *opt.end == 0) {
    Json a = Json::object();
    auto p = attr_.find("p");
    a["p"] = p != attr_.end() ? *p : Json();
    j["a"] = std::move(a);
    j["c"] = Json::array();
    return j;
  }
  j["a"] = attr_;
  if (desc_) j["desc"] = desc_->jsonGet({.withCharId = opt.withCharId, .withChildren = true});
  auto linesJson = [](const std::vector<VxeLine *> &lines) {
    Json list = Json::array();
    for (const VxeLine *l : lines) list.push_back(l->jsonGet({.withChildren = true}));
    return list;
  };
  if (cmts) j["cmts"] = linesJson(*cmts);
  if (qna) j["qna"] = qna->toJson();
  if (clubQna) {
    Json cq = Json::object();
    for (const auto &[club, st] : *clubQna) cq[club] = st.toJson();
    j["clubQna"] = std::move(cq);
  }
  if (widgets) j["widgets"] = linesJson(*widgets);
  if (enciphered(attr_)) {
    j["enc"] = enc ? Json(enc->toStdString()) : Json();
  } else {
    int len = length();
    int start = opt.start.value_or(0), end = opt.end.value_or(len);
    bool whole = start <= 0 && end >= len;
    j["c"] = contentToJson(whole ? content_ : contentCut(start, end));
    if (opt.withCharId && whole) j["ids"] = ids_.toVector();
  }
  if (opt.withChildren && !children_.empty()) {
    Json l = Json::array();
    l.get_ref<Json::array_t &>().reserve(children_.size());
    for (const VxeLine *c : children_)
      l.push_back(c->jsonGet({.withCharId = opt.withCharId, .withChildren = true}));
    j["l"] = std::move(l);
  }
  return j;
}
