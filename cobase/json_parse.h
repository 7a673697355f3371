#pragma once
// Maps read from outside are built in time linear in their keys: an ordered map finds a key by
// a search through the keys before it, so inserting key after key costs their number squared
// (a stored map of 100,000 keys took seconds).
#include <string>
#include <string_view>
#include <unordered_map>

#include "cobase/json.h"

/// Builds an ordered map key by key. A repeated key keeps its first place and its last value,
/// as nlohmann's parser gives it; past a few keys they are found through a hash.
class JsonObjectBuilder {
 public:
  /// Room for `keys` keys, when their number is known beforehand.
  void reserve(size_t keys) { items().reserve(keys); }
  void add(std::string_view key, Json value);
  /// The map built; the builder is empty afterwards.
  Json take();

 private:
  // The map is made at its first use, so that a builder whose map was taken frees nothing
  // it did not use (the reader builds one per content map).
  Json::object_t &items() {
    if (obj_.is_null()) obj_ = Json::object();
    return obj_.get_ref<Json::object_t &>();
  }
  Json obj_;
  std::unordered_map<std::string, size_t> index_;
};

/// `text` parsed as nlohmann's `Json::parse` parses it, maps built by JsonObjectBuilder.
/// Throws what `Json::parse` throws on malformed text (its message names the byte). Builds
/// without recursion, whatever the nesting.
Json jsonParseLinear(std::string_view text);
