#pragma once
// An item's content map ("root", "scripts", ...), used like the `std::optional<Json>` it
// replaces, that can also hold the stored text unparsed. A note of some size is opened by the
// model reading its stored text straight into lines (`VxeDoc::loadStoredMember`); building the
// whole map first only to read it again cost as much as the model's load. So a long stored text
// stays text until something asks for the map (`*`, `->`), which parses it then, once.
//
// States: none; a map; the stored text (`storedText()`); the stored text whose "root" the model
// has read (`rootTaken`), the other keys parsed beside it: reading and writing them
// (`others()`, `keysExcept`) leaves the root unparsed, and only `*` parses it into the map.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "cobase/json.h"

class ItemContent {
 public:
  ItemContent() = default;
  ItemContent(std::nullopt_t) {}                   // NOLINT: as std::optional
  ItemContent(Json map) : map_(std::move(map)) {}  // NOLINT: as std::optional
  ItemContent &operator=(std::nullopt_t) {
    reset();
    return *this;
  }
  ItemContent &operator=(Json map) {
    reset();
    map_ = std::move(map);
    return *this;
  }
  ItemContent &operator=(std::optional<Json> map) {
    reset();
    map_ = std::move(map);
    return *this;
  }

  bool has_value() const { return map_.has_value() || text_.has_value(); }
  explicit operator bool() const { return has_value(); }
  void reset() {
    map_.reset();
    text_.reset();
    rootTaken_ = false;
  }
  // The map, parsed from the stored text first when it is still text. Call only with a value.
  Json &operator*();
  const Json &operator*() const;
  Json *operator->() { return &**this; }
  const Json *operator->() const { return &**this; }
  Json value_or(Json fallback) const { return has_value() ? **this : std::move(fallback); }
  // The map as an optional, parsed as `*` parses it.
  std::optional<Json> toOptional() const { return has_value() ? std::optional<Json>(**this) : std::nullopt; }

  // Holds `text`, a stored content map's text, unparsed. The caller has checked that it opens a
  // map; a text that turns out malformed throws WireError from the first `*`.
  void setStored(std::string text);
  // The stored text while the map has not been parsed from it, else null.
  const std::string *storedText() const { return !map_ && text_ ? &*text_ : nullptr; }
  // The model has read the stored text's "root": `others` are the text's other keys. The root
  // stays unparsed until the whole map is asked for.
  void rootTaken(Json others);
  // The map for the keys other than "root": after rootTaken those keys alone (the root
  // unparsed), else the whole map (`*`). Call only with a value.
  Json &others();
  const Json &others() const;
  // The map without `keys`, without parsing a root the model has taken when "root" is one.
  Json keysExcept(std::initializer_list<std::string_view> keys) const;

 private:
  void parse() const;

  // The map; with rootTaken_ its keys other than "root", the root still in text_.
  mutable std::optional<Json> map_;
  mutable std::optional<std::string> text_;  // the stored text, until the map is parsed from it
  mutable bool rootTaken_ = false;
};
