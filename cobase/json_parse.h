#pragma once
// Maps read from outside are built in time linear in their keys: an ordered map finds a key by
// a search through the keys before it, so inserting key after key costs their number squared
// (a stored map of 100,000 keys took seconds).
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cobase/json.h"

/// Builds an ordered map key by key. A repeated key keeps its first place and its last value,
/// as nlohmann's parser gives it; past a few keys they are found through a hash.
///
/// The entries wait in a list of their own until the map is taken: an ordered map pairs a const
/// key with its value, a pair with no move that cannot throw, so the map's vector copies every
/// value, subtree and all and by recursion, each time it grows. The builder's pairs move.
class JsonObjectBuilder {
 public:
  /// Room for `keys` keys, when their number is known beforehand.
  void reserve(size_t keys) { items_.reserve(keys); }
  void add(std::string_view key, Json value);
  /// The map built; the builder is empty afterwards.
  Json take();

 private:
  std::vector<std::pair<std::string, Json>> items_;
  std::unordered_map<std::string, size_t> index_;
};

/// `text` parsed as nlohmann's `Json::parse` parses it, maps built by JsonObjectBuilder.
/// Throws what `Json::parse` throws on malformed text (its message names the byte). Builds
/// without recursion, whatever the nesting.
Json jsonParseLinear(std::string_view text);

/// The deepest nesting of maps and lists in a JSON text, counted on the text itself (strings
/// are skipped), so that a reader can refuse a deep text before it builds anything of it.
int jsonTextDepth(std::string_view text);
