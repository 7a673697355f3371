#pragma once
// Copying and comparing values of any depth. nlohmann copies and compares a value by recursion,
// a frame per level, and a line map with its children nests two levels per line: the map of a
// deleted subtree, which an edit record holds, nests as deep as the reader accepts lines.
// (Destroying a value is a loop in nlohmann already.)
//
// An ordered map copies too where one would not expect it: its entries pair a const key with a
// value, a pair that has no move that cannot throw, so the vector holding them copies every
// value, subtree and all, each time it grows. Maps that may hold deep values grow through
// `jsonReserve`.
#include <optional>

#include "cobase/json.h"

/// A copy of `v`, equal to `Json(v)`, built without recursion.
Json jsonCopy(const Json &v);
/// `a == b` (maps equal key by key in their order, numbers by value), compared without
/// recursion.
bool jsonEqual(const Json &a, const Json &b);
/// How many values `v` holds, itself included: a size for logs, counted without recursion.
size_t jsonValueCount(const Json &v);
/// Room for `n` entries in `items`, made by moving the values over (swapping them), not by
/// copying them as the vector's own growth would.
void jsonReserve(Json::object_t &items, size_t n);
/// Appends `key` with `value` to the map `items`, which must not hold `key`; grows it through
/// `jsonReserve`.
Json &jsonAppend(Json::object_t &items, std::string key, Json value);
/// Sets `key` of the map `obj` to `value`; appended through `jsonAppend` when it is new.
void jsonPut(Json &obj, const std::string &key, Json value);

/// An optional value that copies through `jsonCopy`: a member holding a map of any depth keeps
/// its owner's copy constructor the default one.
class DeepOptionalJson : public std::optional<Json> {
 public:
  using std::optional<Json>::optional;
  using std::optional<Json>::operator=;
  DeepOptionalJson() = default;
  DeepOptionalJson(const DeepOptionalJson &o) : std::optional<Json>(copied(o)) {}
  DeepOptionalJson(DeepOptionalJson &&) noexcept = default;
  DeepOptionalJson &operator=(const DeepOptionalJson &o) {
    if (this != &o) std::optional<Json>::operator=(copied(o));
    return *this;
  }
  DeepOptionalJson &operator=(DeepOptionalJson &&) noexcept = default;

 private:
  static std::optional<Json> copied(const std::optional<Json> &v) {
    return v ? std::optional<Json>(jsonCopy(*v)) : std::nullopt;
  }
};
