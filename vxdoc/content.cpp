#include "vxdoc/content.h"

#include <stdexcept>

#include "vxdoc/json_depth.h"

CNode::CNode(Json map) {
  auto n = std::make_shared<MapNode>();
  auto ty = map.find("ty");
  n->ty = ty == map.end() || !ty->is_string() ? std::string("st") : ty->get<std::string>();
  auto v = map.find("v");
  if (v != map.end() && v->is_string()) n->value = v->get<std::string>();
  if (n->ty == "im")
    n->kind = Kind::item;
  else if (n->ty == "at")
    n->kind = Kind::attach;
  else if (n->ty == "lk")
    n->kind = Kind::link;
  else if (n->ty == "ul")
    n->kind = Kind::underline;
  else
    n->kind = Kind::style;
  n->map = std::move(map);
  v_ = std::shared_ptr<const MapNode>(std::move(n));
}

const std::string &CNode::ty() const {
  static const std::string kNone;
  return isText() ? kNone : node().ty;
}

const std::string &CNode::value() const {
  static const std::string kNone;
  return isText() ? kNone : node().value;
}

bool CNode::operator==(const CNode &o) const {
  if (isText() != o.isText()) return false;
  if (isText()) return text() == o.text();
  return &node() == &o.node() || map() == o.map();
}

Json contentMapRepair(Json m) {
  Json out = std::move(m);
  auto ty = out.find("ty");
  if (ty == out.end()) {
    out["ty"] = "st";
  } else if (*ty == "at") {
    *ty = "im";
    out["itype"] = "attach";
  }
  return out;
}

Json contentToJson(const Content &c) {
  Json j = Json::array();
  j.get_ref<Json::array_t &>().reserve(c.size());
  for (const CNode &n : c) {
    if (n.isText())
      j.push_back(n.text().toStdString());
    else
      j.push_back(n.map());
  }
  return j;
}

int cnodeLength(const Content &c) {
  int n = 0;
  for (const CNode &e : c) n += e.width();
  return n;
}

bool cnodeIsEmpty(const Content &c) {
  for (const CNode &e : c)
    if (e.width() > 0) return false;
  return true;
}

int cnodeIndex(const Content &c, int pos) {
  int s = 0;
  for (int i = 0; i < int(c.size()); ++i) {
    const CNode &e = c[i];
    if (e.isText()) {
      int n = int(e.text().size());
      if (pos < s + n) return i;
      s += n;
    } else if (e.isObject()) {
      if (pos == s + 1) return i;
      s += 1;
    }
  }
  return -1;
}

bool cnodeSplitsPair(const Content &c, int pos) {
  bool highBefore = false, lowAt = false;
  int p = 0;
  for (const CNode &n : c) {
    if (p > pos) break;
    int w = n.width();
    if (n.isText()) {
      if (pos - 1 >= p && pos - 1 < p + w) highBefore = n.text()[pos - 1 - p].isHighSurrogate();
      if (pos >= p && pos < p + w) lowAt = n.text()[pos - p].isLowSurrogate();
    }
    p += w;
  }
  return highBefore && lowAt;
}

bool cnodeTextWhole(const Content &c) {
  for (const CNode &n : c)
    if (n.isText() && !QStringView(n.text()).isValidUtf16()) return false;
  return true;
}

int cnodePos(const Content &c, int idx) {
  if (idx < 0 || idx >= int(c.size())) return -1;
  int s = 0;
  for (int i = 0; i < idx; ++i) s += c[i].width();
  return s;
}

void cnodeCharAt(const Content &c, int pos, const std::function<void(const QString &, int, int)> &visit,
                 bool pre) {
  int s = 0;
  for (int i = 0; i < int(c.size()); ++i) {
    const CNode &e = c[i];
    if (e.isText()) {
      int n = int(e.text().size());
      if (pos < s + n || (pre && pos == s + n)) return visit(e.text(), i, pos - s);
      s += n;
    } else if (e.isItem()) {
      if (pos == s) return visit(QString(kObjectChar), i, -1);
      s += 1;
    }
  }
}

QString cnode2str(const Content &c) {
  QString out;
  for (const CNode &e : c) {
    if (e.isText())
      out += e.text();
    else if (e.isObject())
      out += e.ty() == "im" ? kObjectChar : QChar('A');
  }
  return out;
}

Content cnode2strObj(const Content &c) {
  Content out;
  for (const CNode &e : c) {
    if (e.isText()) {
      for (QChar ch : e.text()) out.emplace_back(QString(ch));
    } else if (e.isObject()) {
      out.push_back(e);
    }
  }
  return out;
}

bool cnodeContainsAscii(const Content &c) {
  for (const CNode &e : c)
    if (e.isText())
      for (QChar ch : e.text())
        if (ch.unicode() < 128) return true;
  return false;
}

const CNode *cnodeStyleNode(const Content &c, int pos, const std::string &kind) {
  int i = cnodeIndex(c, pos);
  if (i < 0) i = int(c.size()) - 1;
  for (int k = i - 1; k >= 0; --k)
    if (c[k].isMap() && c[k].ty() == kind) return &c[k];
  return nullptr;
}

std::string cnodeStyleGet(const Content &c, int pos, const std::string &kind) {
  const CNode *n = cnodeStyleNode(c, pos, kind);
  return n ? n->value() : std::string();
}

int cnodeStyleNextIdx(const Content &c, int idx, const std::string &kind) {
  for (int i = std::max(idx, 0); i < int(c.size()); ++i)
    if (c[i].isMap() && c[i].ty() == kind) return i;
  return -1;
}
