#include "vxdoc/core/attr_map.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "vxdoc/core/line_attr.h"

namespace {

// The keys an entry held inside the map may have: the attributes ordinary lines carry. Any
// other key makes the map an nlohmann one, which costs memory, never correctness.
const std::array<std::string_view, 36> &inlineKeys() {
  static const std::array<std::string_view, 36> keys{
      LineAttr::p.key,      LineAttr::m.key,         LineAttr::t.key,      LineAttr::i.key,
      LineAttr::f.key,      LineAttr::doc.key,       LineAttr::toc.key,    LineAttr::ha.key,
      LineAttr::va.key,     LineAttr::lc.key,        LineAttr::lcTs.key,   LineAttr::lc3.key,
      LineAttr::nb.key,     LineAttr::sp.key,        LineAttr::ts.key,     LineAttr::pshow.key,
      LineAttr::qna.key,    LineAttr::blk.key,       LineAttr::box.key,    LineAttr::cls.key,
      LineAttr::code.key,   LineAttr::enc.key,       LineAttr::c.key,      LineAttr::exp.key,
      LineAttr::fixed.key,  LineAttr::alarmMark.key, LineAttr::ms.key,     LineAttr::cellW.key,
      LineAttr::cellH.key,  LineAttr::mergeV.key,    LineAttr::mergeH.key, LineAttr::lineCr.key,
      LineAttr::gridTy.key, LineAttr::paperTy.key,   LineAttr::blkHa.key,  LineAttr::colShow.key};
  return keys;
}

}  // namespace

uint8_t AttrMap::keyIndex(std::string_view key) {
  const auto &keys = inlineKeys();
  static_assert(std::tuple_size_v<std::decay_t<decltype(keys)>> < 64, "a key index takes six bits");
  // A length and a first letter rule out nearly every key before a call to compare: each new
  // key of a map is looked for here, every attribute of every line of a loaded note.
  if (key.empty()) return kNoKey;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].size() == key.size() && keys[i][0] == key[0] &&
        (key.size() == 1 || std::memcmp(keys[i].data(), key.data(), key.size()) == 0))
      return uint8_t(i);
  return kNoKey;
}

std::string_view AttrMap::keyName(uint8_t index) {
  return inlineKeys()[index];
}

namespace {

// Key equality for the lookups a walk makes once per line: a key named by its LineAttr shares
// the inline table's text, so the same pointer settles it, and a first and last letter rule out
// nearly every other key before the letters are compared.
bool sameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.data() == b.data() || a.empty()) return true;
  return a.front() == b.front() && a.back() == b.back() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

int AttrMap::indexOf(std::string_view key) const {
  const auto &keys = inlineKeys();
  for (int i = 0, n = count(); i < n; ++i)
    if (sameKey(keys[keyAt(i)], key)) return i;
  return -1;
}

const Json &AttrMap::value(int i) const {
  static const Json intOne = 1, unsignedOne = 1u;
  switch (whereAt(i)) {
    case kIntOne:
      return intOne;
    case kUnsignedOne:
      return unsignedOne;
    default:
      return vals_[whereAt(i)];
  }
}

AttrMap::Where AttrMap::constantOf(const Json &v) {
  // Read in place: nlohmann's conversion dispatches on the kind again, for every value set.
  if (const auto *u = v.get_ptr<const Json::number_unsigned_t *>()) return *u == 1 ? kUnsignedOne : kSlot0;
  if (const auto *i = v.get_ptr<const Json::number_integer_t *>()) return *i == 1 ? kIntOne : kSlot0;
  return kSlot0;
}

int AttrMap::freeSlot() const {
  bool used[kSlots] = {};
  for (int i = 0, n = count(); i < n; ++i)
    if (whereAt(i) < kSlots) used[whereAt(i)] = true;
  int k = 0;
  while (k < kSlots && used[k]) ++k;
  return k;
}

const Json *AttrMap::find(std::string_view key) const {
  if (big()) {
    // A linear search either way (the map keeps its keys in order); this one rules out keys by
    // their length and letters before comparing them.
    for (const auto &[k, v] : vals_[0].get_ref<const Json::object_t &>())
      if (sameKey(k, key)) return &v;
    return nullptr;
  }
  int i = indexOf(key);
  return i < 0 ? nullptr : &value(i);
}

void AttrMap::toBig() {
  Json map = Json::object();
  auto &items = map.get_ref<Json::object_t &>();
  const int n = count();
  items.reserve(size_t(n) + 1);
  for (int i = 0; i < n; ++i) {
    if (whereAt(i) < kSlots)
      items.emplace_back(std::string(keyName(keyAt(i))), std::move(vals_[whereAt(i)]));
    else
      items.emplace_back(std::string(keyName(keyAt(i))), value(i));
  }
  for (Json &v : vals_) v = Json();
  vals_[0] = std::move(map);
  std::fill(std::begin(ents_), std::end(ents_), kEmpty);
  ents_[0] = kBig;
}

bool AttrMap::place(int i, uint8_t key, Json &v) {
  // The entry's own slot (if it has one) is free for its new value.
  const Where old = ents_[i] != kEmpty ? whereAt(i) : kIntOne;
  Where w = constantOf(v);
  if (w == kSlot0) {
    if (old < kSlots) {
      w = old;
    } else {
      int k = freeSlot();
      if (k == kSlots) return false;
      w = Where(k);
    }
    vals_[w] = std::move(v);
  } else if (old < kSlots) {
    vals_[old] = Json();
  }
  entSet(i, key, w);
  return true;
}

void AttrMap::set(std::string_view key, Json value) {
  if (!big()) {
    if (int i = indexOf(key); i >= 0) {
      if (place(i, keyAt(i), value)) return;
    } else if (int n = count(); n < kInline) {
      if (uint8_t k = keyIndex(key); k != kNoKey && place(n, k, value)) return;
    }
    toBig();
  }
  vals_[0][std::string(key)] = std::move(value);
}

bool AttrMap::erase(std::string_view key) {
  if (big()) return vals_[0].erase(std::string(key)) > 0;
  int i = indexOf(key);
  if (i < 0) return false;
  if (whereAt(i) < kSlots) vals_[whereAt(i)] = Json();
  for (int j = i; j + 1 < kInline; ++j) ents_[j] = ents_[j + 1];
  ents_[kInline - 1] = kEmpty;
  return true;
}

void AttrMap::assign(Json map) {
  if (map.is_null()) map = Json::object();
  if (!map.is_object()) throw std::runtime_error("attributes are not a map");
  for (Json &v : vals_) v = Json();
  std::fill(std::begin(ents_), std::end(ents_), kEmpty);
  if (map.size() <= size_t(kInline)) {
    uint8_t k[kInline];
    int n = 0, slotsUsed = 0;
    bool inlined = true;
    for (auto it = map.begin(); it != map.end() && inlined; ++it) {
      inlined = (k[n++] = keyIndex(it.key())) != kNoKey;
      if (constantOf(*it) == kSlot0) inlined = inlined && ++slotsUsed <= kSlots;
    }
    if (inlined) {
      n = 0;
      for (auto &item : map.get_ref<Json::object_t &>()) {
        place(n, k[n], item.second);
        ++n;
      }
      return;
    }
  }
  vals_[0] = std::move(map);
  ents_[0] = kBig;
}

Json AttrMap::toJson() const {
  if (big()) return vals_[0];
  Json map = Json::object();
  auto &items = map.get_ref<Json::object_t &>();
  const int n = count();
  items.reserve(size_t(n));
  for (int i = 0; i < n; ++i) items.emplace_back(std::string(keyName(keyAt(i))), value(i));
  return map;
}

bool operator==(const AttrMap &a, const AttrMap &b) {
  if (a.big() && b.big()) return a.vals_[0] == b.vals_[0];
  if (a.size() != b.size()) return false;
  if (a.big() || b.big()) return a.toJson() == b.toJson();
  for (int i = 0, n = a.count(); i < n; ++i)
    if (a.keyAt(i) != b.keyAt(i) || a.value(i) != b.value(i)) return false;
  return true;
}
