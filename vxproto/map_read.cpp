#include "vxproto/map_read.h"

#include <limits>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const char *key, const char *what) {
  throw std::runtime_error(std::string("record: \"") + key + "\" " + what);
}

// The value under `key`, or nullptr when it is missing or null; fails when `map` is no map.
const Json *present(const Json &map, const char *key) {
  if (!map.is_object()) throw std::runtime_error("record: is not a map");
  const auto it = map.find(key);
  return it == map.end() || it->is_null() ? nullptr : &*it;
}

qint64 intOf(const Json &v, const char *key) {
  if (!v.is_number_integer()) fail(key, "is not an integer");
  // A positive number beyond the signed range parses as unsigned; it would wrap.
  if (v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
    fail(key, "is out of range");
  return v.get<qint64>();
}

QString textOf(const Json &v, const char *key) {
  if (!v.is_string()) fail(key, "is not a text");
  return QString::fromStdString(v.get_ref<const std::string &>());
}

}  // namespace

qint64 mapInt(const Json &map, const char *key, qint64 def) {
  const Json *v = present(map, key);
  return v ? intOf(*v, key) : def;
}

qint64 mapIntReq(const Json &map, const char *key) {
  const Json *v = present(map, key);
  if (!v) fail(key, "is missing");
  return intOf(*v, key);
}

QString mapText(const Json &map, const char *key) {
  const Json *v = present(map, key);
  return v ? textOf(*v, key) : QString();
}

QString mapTextReq(const Json &map, const char *key) {
  const Json *v = present(map, key);
  if (!v) fail(key, "is missing");
  return textOf(*v, key);
}
