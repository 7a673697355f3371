#include "vxdoc/attr_map.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "vxdoc/line_attr.h"

namespace {

// The keys an entry held inside the map may have: the attributes ordinary lines carry. Any
// other key makes the map an nlohmann one, which costs memory, never correctness.
const std::array<std::string_view, 36> &inlineKeys() {
  static const std::array<std::string_view, 36> keys{
      LineAttr::p.key,      LineAttr::m.key,     LineAttr::t.key,    LineAttr::i.key,      LineAttr::f.key,
      LineAttr::doc.key,    LineAttr::toc.key,   LineAttr::ha.key,   LineAttr::va.key,     LineAttr::lc.key,
      LineAttr::lcTs.key,   LineAttr::lc3.key,   LineAttr::nb.key,   LineAttr::sp.key,     LineAttr::ts.key,
      LineAttr::pshow.key,  LineAttr::qna.key,   LineAttr::blk.key,  LineAttr::box.key,    LineAttr::cls.key,
      LineAttr::code.key,   LineAttr::enc.key,   LineAttr::c.key,    LineAttr::exp.key,    LineAttr::fixed.key,
      LineAttr::alarmMark.key, LineAttr::ms.key, LineAttr::cellW.key, LineAttr::cellH.key, LineAttr::mergeV.key,
      LineAttr::mergeH.key, LineAttr::lineCr.key, LineAttr::gridTy.key, LineAttr::paperTy.key,
      LineAttr::blkHa.key,  LineAttr::colShow.key};
  return keys;
}

}  // namespace

uint8_t AttrMap::keyIndex(std::string_view key) {
  const auto &keys = inlineKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return uint8_t(i);
  return kNoKey;
}

std::string_view AttrMap::keyName(uint8_t index) {
  return inlineKeys()[index];
}

int AttrMap::indexOf(std::string_view key) const {
  for (int i = 0; i < n_; ++i)
    if (keyName(keys_[i]) == key) return i;
  return -1;
}

const Json *AttrMap::find(std::string_view key) const {
  if (big()) {
    auto it = vals_[0].find(key);
    return it == vals_[0].end() ? nullptr : &*it;
  }
  int i = indexOf(key);
  return i < 0 ? nullptr : &vals_[i];
}

void AttrMap::toBig() {
  Json map = Json::object();
  auto &items = map.get_ref<Json::object_t &>();
  items.reserve(size_t(n_) + 1);
  for (int i = 0; i < n_; ++i) {
    items.emplace_back(std::string(keyName(keys_[i])), std::move(vals_[i]));
    vals_[i] = Json();
  }
  vals_[0] = std::move(map);
  n_ = kBig;
}

void AttrMap::set(std::string_view key, Json value) {
  if (!big()) {
    if (int i = indexOf(key); i >= 0) return void(vals_[i] = std::move(value));
    uint8_t k = n_ < kInline ? keyIndex(key) : kNoKey;
    if (k != kNoKey) {
      keys_[n_] = k;
      vals_[n_++] = std::move(value);
      return;
    }
    toBig();
  }
  vals_[0][std::string(key)] = std::move(value);
}

bool AttrMap::erase(std::string_view key) {
  if (big()) return vals_[0].erase(std::string(key)) > 0;
  int i = indexOf(key);
  if (i < 0) return false;
  for (int j = i; j + 1 < n_; ++j) {
    keys_[j] = keys_[j + 1];
    vals_[j] = std::move(vals_[j + 1]);
  }
  vals_[--n_] = Json();
  return true;
}

void AttrMap::assign(Json map) {
  if (map.is_null()) map = Json::object();
  if (!map.is_object()) throw std::runtime_error("attributes are not a map");
  for (Json &v : vals_) v = Json();
  n_ = 0;
  if (map.size() <= size_t(kInline)) {
    uint8_t k[kInline];
    bool inlined = true;
    int n = 0;
    for (auto it = map.begin(); it != map.end() && inlined; ++it)
      inlined = (k[n++] = keyIndex(it.key())) != kNoKey;
    if (inlined) {
      n = 0;
      for (auto &item : map.get_ref<Json::object_t &>()) {
        keys_[n] = k[n];
        vals_[n++] = std::move(item.second);
      }
      n_ = uint8_t(n);
      return;
    }
  }
  vals_[0] = std::move(map);
  n_ = kBig;
}

Json AttrMap::toJson() const {
  if (big()) return vals_[0];
  Json map = Json::object();
  auto &items = map.get_ref<Json::object_t &>();
  items.reserve(n_);
  for (int i = 0; i < n_; ++i) items.emplace_back(std::string(keyName(keys_[i])), vals_[i]);
  return map;
}

bool operator==(const AttrMap &a, const AttrMap &b) {
  if (a.big() && b.big()) return a.vals_[0] == b.vals_[0];
  if (a.size() != b.size()) return false;
  if (a.big() || b.big()) return a.toJson() == b.toJson();
  for (int i = 0; i < a.n_; ++i)
    if (a.keys_[i] != b.keys_[i] || a.vals_[i] != b.vals_[i]) return false;
  return true;
}
