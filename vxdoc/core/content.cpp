#include "vxdoc/core/content.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "cobase/cl.h"
#include "vxdoc/stored/json_depth.h"

// A text element's QString must put its size, never negative, where a map element keeps its
// tag: QString holds nothing but its data pointer, whose members are public and laid out
// (header, data, size) as the static_asserts pin down.
static_assert(std::is_standard_layout_v<QString> && std::is_standard_layout_v<QString::DataPointer>);
static_assert(sizeof(QString) == sizeof(QString::DataPointer) && sizeof(QString) == 3 * sizeof(void *));
static_assert(offsetof(QString::DataPointer, size) == 2 * sizeof(void *));
static_assert(std::is_same_v<decltype(QString::DataPointer::size), qint64>);
static_assert(alignof(QString) <= alignof(void *));
static_assert(std::is_standard_layout_v<CNode> && sizeof(CNode) == sizeof(QString));

CNode::MapNode *CNode::MapNode::make(std::string ty, std::string value, std::string_view flat) {
  void *at = ::operator new(sizeof(MapNode) + flat.size());
  auto *n = ::new (at) MapNode;
  n->ty = std::move(ty);
  n->value = std::move(value);
  n->flatSize = quint32(flat.size());
  if (!flat.empty()) std::memcpy(reinterpret_cast<char *>(n + 1), flat.data(), flat.size());
  return n;
}

void CNode::MapNode::free(const MapNode *n) noexcept {
  if (const Json *j = n->json.load(std::memory_order_acquire); j != &n->map) delete j;
  n->~MapNode();
  ::operator delete(const_cast<MapNode *>(n));
}

void CNode::holdMap(MapNode *n) noexcept {
  Kind kind = n->ty == "im"   ? Kind::item
              : n->ty == "at" ? Kind::attach
              : n->ty == "lk" ? Kind::link
              : n->ty == "ul" ? Kind::underline
                              : Kind::style;
  quint64 tag = kMapTag | code(n->value, kValueBytes) << 8 | quint64(kind);
  const quint64 tyCode = code(n->ty, kTyBytes);
  ::new (static_cast<void *>(raw_)) MapRef{n, tyCode, tag};
}

CNode::CNode(Json map) {
  auto ty = map.find("ty");
  std::string t = ty == map.end() || !ty->is_string() ? std::string("st") : ty->get<std::string>();
  std::string value;
  auto v = map.find("v");
  if (v != map.end() && v->is_string()) value = v->get<std::string>();
  MapNode *n = MapNode::make(std::move(t), std::move(value), {});
  n->map = std::move(map);
  n->json.store(&n->map, std::memory_order_relaxed);
  holdMap(n);
}

CNode::CNode(const FlatMapBuilder &flat) {
  std::string_view ty, value;
  FlatMapView(flat.bytes()).each([&](std::string_view key, const FlatValue &v) {
    if (v.type != FlatValue::Type::text) return;
    if (key == "ty")
      ty = v.text;
    else if (key == "v")
      value = v.text;
  });
  holdMap(MapNode::make(std::string(ty), std::string(value), flat.bytes()));
}

const Json &CNode::madeMap() const {
  const MapNode &n = node();
  // Two threads may both make it: one keeps its own, the other drops its copy.
  auto made = std::make_unique<const Json>(FlatMapView(n.flat()).toJson());
  const Json *before = nullptr;
  if (n.json.compare_exchange_strong(before, made.get(), std::memory_order_acq_rel,
                                     std::memory_order_acquire))
    return *made.release();
  return *before;
}

void CNode::copyFrom(const CNode &o) noexcept {
  if (o.isPieced()) {
    o.pieces().refs.fetch_add(1, std::memory_order_relaxed);
    std::memcpy(raw_, o.raw_, sizeof raw_);
  } else if (o.isText()) {
    ::new (static_cast<void *>(raw_)) QString(o.plain());
  } else {
    o.ref().node->refs.fetch_add(1, std::memory_order_relaxed);
    ::new (static_cast<void *>(raw_)) MapRef(o.ref());
  }
}

void CNode::moveFrom(CNode &o) noexcept {
  if (o.isPieced()) {
    std::memcpy(raw_, o.raw_, sizeof raw_);
    ::new (static_cast<void *>(o.raw_)) QString();
  } else if (o.isText()) {
    ::new (static_cast<void *>(raw_)) QString(std::move(o.plain()));
  } else {
    ::new (static_cast<void *>(raw_)) MapRef(o.ref());
    ::new (static_cast<void *>(o.raw_)) QString();
  }
}

void CNode::destroy() noexcept {
  if (isPieced()) {
    release(&pieces());
  } else if (isText()) {
    std::destroy_at(&plain());
  } else {
    const MapNode *n = ref().node;
    if (n->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) MapNode::free(n);
  }
}

CNode &CNode::operator=(const CNode &o) noexcept {
  if (this == &o) return *this;
  if (isText() && o.isText() && !isPieced() && !o.isPieced()) {
    plain() = o.plain();
  } else {
    destroy();
    copyFrom(o);
  }
  return *this;
}

CNode &CNode::operator=(CNode &&o) noexcept {
  if (this == &o) return *this;
  if (isText() && o.isText() && !isPieced() && !o.isPieced()) {
    plain() = std::move(o.plain());
  } else {
    destroy();
    moveFrom(o);
  }
  return *this;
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
  if (isText()) return sameText(o);
  if (&node() == &o.node()) return true;
  // One field layout per map, so equal bytes are equal maps.
  std::string_view a = flatFields(), b = o.flatFields();
  if (!a.empty() && a == b) return true;
  return map() == o.map();
}

Json contentMapRepair(Json m) {
  Json out = std::move(m);
  auto ty = out.find("ty");
  if (ty == out.end()) {
    // Read as a style map, whose keys the views know or leave out.
    ClLogger(QStringLiteral("vxdoc")).w(QStringLiteral("content map without \"ty\" read as a style map"));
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
      int n = e.width();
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
  // The code unit after `pos` is read only after a high surrogate before it: each read of a
  // long run finds its part.
  bool highBefore = false;
  int p = 0;
  for (const CNode &n : c) {
    if (p > pos) break;
    int w = n.width();
    if (n.isText()) {
      if (pos - 1 >= p && pos - 1 < p + w) {
        highBefore = n.charAt(pos - 1 - p).isHighSurrogate();
        if (!highBefore) return false;
      }
      if (pos >= p && pos < p + w) return highBefore && n.charAt(pos - p).isLowSurrogate();
    }
    p += w;
  }
  return false;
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
      int n = e.width();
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
      out += e.isItem() ? kObjectChar : QChar('A');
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
  bool found = false;
  for (const CNode &e : c)
    if (e.isText())
      e.textParts(0, e.width(), [&](QStringView v) {
        found = found || std::any_of(v.begin(), v.end(), [](QChar ch) { return ch.unicode() < 128; });
      });
  return found;
}

const CNode *cnodeStyleNode(const Content &c, int pos, const std::string &kind) {
  int i = cnodeIndex(c, pos);
  if (i < 0) i = int(c.size()) - 1;
  for (int k = i - 1; k >= 0; --k)
    if (c[k].tyIs(kind)) return &c[k];
  return nullptr;
}

std::string cnodeStyleGet(const Content &c, int pos, const std::string &kind) {
  const CNode *n = cnodeStyleNode(c, pos, kind);
  return n ? n->value() : std::string();
}

int cnodeStyleNextIdx(const Content &c, int idx, const std::string &kind) {
  for (int i = std::max(idx, 0); i < int(c.size()); ++i)
    if (c[i].tyIs(kind)) return i;
  return -1;
}
