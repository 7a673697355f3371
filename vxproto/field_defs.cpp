#include "vxproto/field_defs.h"

#include <stdexcept>

namespace {

// The value under `key`, or nullptr when the key is missing or null (both read as missing).
const Json *fieldPresent(const Json &map, const char *key) {
  if (!map.is_object()) return nullptr;
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

[[noreturn]] void wrongKind(const char *key, const char *kind) {
  throw std::runtime_error(std::string("attribute \"") + key + "\" is not " + kind);
}

}  // namespace

std::optional<QString> FieldDefStr::read(const Json &map) const {
  if (const Json *v = fieldPresent(map, key)) {
    if (!v->is_string()) wrongKind(key, "a text");
    return QString::fromStdString(v->get_ref<const std::string &>());
  }
  if (!defaultValue) return std::nullopt;
  return QString::fromUtf8(defaultValue);
}

void FieldDefStr::write(Json &map, const std::optional<QString> &value) const {
  // No value removes the key too: a key with a default has no stored form for "no value".
  if (!value || (defaultValue && *value == QString::fromUtf8(defaultValue))) {
    if (map.is_object()) map.erase(key);
    return;
  }
  map[key] = value->toStdString();
}

qint64 FieldDefInt::read(const Json &map) const {
  if (const Json *v = fieldPresent(map, key)) {
    if (!v->is_number_integer()) wrongKind(key, "an integer");
    return v->get<qint64>();
  }
  return defaultValue;
}

void FieldDefInt::write(Json &map, qint64 value) const {
  if (value == defaultValue) {
    if (map.is_object()) map.erase(key);
    return;
  }
  map[key] = value;
}

bool FieldDefBool::read(const Json &map) const {
  if (const Json *v = fieldPresent(map, key)) {
    if (!v->is_boolean()) wrongKind(key, "a boolean");
    return v->get<bool>();
  }
  return false;
}

void FieldDefBool::write(Json &map, bool value) const {
  if (!value) {
    if (map.is_object()) map.erase(key);
    return;
  }
  map[key] = true;
}
