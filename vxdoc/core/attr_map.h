#pragma once
// The attribute map of a line: keys in the order they were first set, as the stored form
// writes them, each with any JSON value.
//
// Almost every line of a note carries two or three small attributes ("p", "m", maybe "t" or
// "i"); an nlohmann map of them costs about 150 bytes of heap. Up to kInline entries under
// keys of the named attributes (LineAttr) are therefore held inside the object, with the key as
// a one-byte index; a larger map, or one with any other key, is an nlohmann map as before.
// The value 1 (as most lines carry under "p") takes no value slot: the entry names one shared
// constant of the same number kind instead, so three entries fit in two slots.
// Which form holds a map is invisible to callers: every operation gives what the nlohmann map
// would give.
#include <cstdint>
#include <string_view>

#include "cobase/json.h"

class AttrMap {
 public:
  AttrMap() = default;
  /// `map` must be a JSON object.
  explicit AttrMap(Json map) { assign(std::move(map)); }

  /// The value under `key`; null when absent.
  const Json *find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  size_t size() const { return big() ? vals_[0].size() : size_t(count()); }
  bool empty() const { return size() == 0; }

  /// In place when the key is there, appended otherwise.
  void set(std::string_view key, Json value);
  /// Whether the key was there.
  bool erase(std::string_view key);
  /// The whole map becomes `map`, in its order (null: empty). Throws std::runtime_error when
  /// `map` is not a JSON object.
  void assign(Json map);

  /// Calls `fn(key, value)` for each entry in order.
  template <class Fn>
  void forEach(Fn &&fn) const {
    if (big()) {
      for (auto it = vals_[0].begin(); it != vals_[0].end(); ++it) fn(std::string_view(it.key()), *it);
      return;
    }
    for (int i = 0, n = count(); i < n; ++i) fn(keyName(keyAt(i)), value(i));
  }
  /// Calls `fn(key)` for each key in order: the walks that look at keys alone, once or more per
  /// line of a loaded note, without making each value's place.
  template <class Fn>
  void forEachKey(Fn &&fn) const {
    if (big()) {
      for (auto it = vals_[0].begin(); it != vals_[0].end(); ++it) fn(std::string_view(it.key()));
      return;
    }
    for (int i = 0, n = count(); i < n; ++i) fn(keyName(keyAt(i)));
  }
  /// Whether a key has more than one letter. The attributes the lists and the load's repairs
  /// look for all do ("cls", "toc", "blk", ...), and most lines carry one-letter keys alone
  /// ("p", "m", "t"): one walk of the keys rules their lookups out.
  bool hasLongKey() const {
    bool longKey = false;
    forEachKey([&](std::string_view k) { longKey = longKey || k.size() > 1; });
    return longKey;
  }
  /// The map as nlohmann's, in order.
  Json toJson() const;

  /// Equal keys with equal values in the same order, as nlohmann compares maps.
  friend bool operator==(const AttrMap &a, const AttrMap &b);

  /// Entries held inside the object.
  static constexpr int kInline = 3;

 private:
  static constexpr int kSlots = 2;
  // Entries not in use hold kEmpty, after those in use; the first holds kBig when the map is
  // nlohmann's in vals_[0]. Neither is a real entry: key indexes stay below 36.
  static constexpr uint8_t kEmpty = 0xFF;
  static constexpr uint8_t kBig = 0xFE;
  static constexpr uint8_t kNoKey = 0xFF;
  // Where an entry's value is: a slot of vals_, or one of the shared constants.
  enum Where : uint8_t { kSlot0 = 0, kSlot1 = 1, kIntOne = 2, kUnsignedOne = 3 };

  bool big() const { return ents_[0] == kBig; }
  // Entries in use, while not big.
  int count() const {
    int n = 0;
    while (n < kInline && ents_[n] != kEmpty) ++n;
    return n;
  }
  // An entry is one byte: the key's index above the two bits of its value's place.
  uint8_t keyAt(int i) const { return uint8_t(ents_[i] >> 2); }
  Where whereAt(int i) const { return Where(ents_[i] & 3); }
  void entSet(int i, uint8_t key, Where where) { ents_[i] = uint8_t(key << 2 | where); }
  int indexOf(std::string_view key) const;
  const Json &value(int i) const;
  // The one-byte index of a named attribute's key; kNoKey for any other key.
  static uint8_t keyIndex(std::string_view key);
  static std::string_view keyName(uint8_t index);
  // The shared constant equal to `v` in value and number kind; a slot (kSlot0) when none is.
  static Where constantOf(const Json &v);
  // A slot no entry uses; kSlots when both are taken.
  int freeSlot() const;
  // Entry `i` (present, or the next one) becomes `key` with `v`; false, with nothing changed,
  // when `v` needs a slot and none is free.
  bool place(int i, uint8_t key, Json &v);
  // The entries move into an nlohmann map in vals_[0].
  void toBig();

  Json vals_[kSlots];
  uint8_t ents_[kInline] = {kEmpty, kEmpty, kEmpty};
};
