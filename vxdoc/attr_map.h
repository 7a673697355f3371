#pragma once
// The attribute map of a line: keys in the order they were first set, as the stored form
// writes them, each with any JSON value.
//
// Almost every line of a note carries two or three small attributes ("p", "m", maybe "t" or
// "i"); an nlohmann map of them costs about 150 bytes of heap. Up to kInline entries under
// keys of the named attributes (LineAttr) are therefore held inside the object, with the key as
// a one-byte index; a larger map, or one with any other key, is an nlohmann map as before.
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
  size_t size() const { return big() ? vals_[0].size() : n_; }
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
    for (int i = 0; i < n_; ++i) fn(keyName(keys_[i]), vals_[i]);
  }
  /// The map as nlohmann's, in order.
  Json toJson() const;

  /// Equal keys with equal values in the same order, as nlohmann compares maps.
  friend bool operator==(const AttrMap &a, const AttrMap &b);

  /// Entries held inside the object.
  static constexpr int kInline = 3;

 private:
  static constexpr uint8_t kBig = 0xFF;  // n_ of a map held as nlohmann's in vals_[0]
  static constexpr uint8_t kNoKey = 0xFF;

  bool big() const { return n_ == kBig; }
  int indexOf(std::string_view key) const;
  // The one-byte index of a named attribute's key; kNoKey for any other key.
  static uint8_t keyIndex(std::string_view key);
  static std::string_view keyName(uint8_t index);
  // The entries move into an nlohmann map in vals_[0].
  void toBig();

  Json vals_[kInline];
  uint8_t keys_[kInline] = {};
  uint8_t n_ = 0;
};
