#include "vxproto/item_content.h"

#include <QtGlobal>
#include <algorithm>

#include "cobase/json_parse.h"
#include "vxproto/wire_error.h"

Json &ItemContent::operator*() {
  Q_ASSERT(has_value());
  parse();
  return *map_;
}

const Json &ItemContent::operator*() const {
  Q_ASSERT(has_value());
  parse();
  return *map_;
}

void ItemContent::setStored(std::string text) {
  reset();
  text_ = std::move(text);
}

void ItemContent::rootTaken(Json others) {
  Q_ASSERT(others.is_object());
  if (map_ || !text_) return;  // parsed meanwhile: the map is the one to keep
  map_ = std::move(others);
  rootTaken_ = true;
}

Json &ItemContent::others() {
  Q_ASSERT(has_value());
  return rootTaken_ ? *map_ : **this;
}

const Json &ItemContent::others() const {
  Q_ASSERT(has_value());
  return rootTaken_ ? *map_ : **this;
}

Json ItemContent::keysExcept(std::initializer_list<std::string_view> keys) const {
  const auto kept = [&](const std::string &key) {
    return std::find(keys.begin(), keys.end(), key) == keys.end();
  };
  const bool rootGoes = std::find(keys.begin(), keys.end(), "root") != keys.end();
  const Json &from = rootGoes ? others() : **this;
  Json out = Json::object();
  if (from.is_object())
    for (auto it = from.begin(); it != from.end(); ++it)
      if (kept(it.key())) out[it.key()] = it.value();
  return out;
}

void ItemContent::parse() const {
  if (!text_ || (map_ && !rootTaken_)) return;
  Json map;
  try {
    map = jsonParseLinear(*text_);
  } catch (const Json::exception &) {
    // Refused below as any other text that is not a map.
  }
  if (!map.is_object()) throw WireError("RecordNote: \"content\" is not a JSON object");
  if (rootTaken_) {
    // The other keys as they are now (they may have been edited), the root from the text.
    Json root = std::move(map["root"]);
    map = std::move(*map_);
    map["root"] = std::move(root);
  }
  map_ = std::move(map);
  text_.reset();
  rootTaken_ = false;
}
