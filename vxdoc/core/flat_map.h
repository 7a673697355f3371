// A content map whose values are all scalars, laid out field after field in one run of bytes:
// a loaded inline item is held in its element's own heap block instead of an nlohmann object
// of several, and is written back from there without one.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "cobase/json.h"

/// One field's value.
struct FlatValue {
  enum class Type : char { null, boolean, integer, unsigned_, real, text };
  Type type = Type::null;
  bool boolean = false;
  qint64 integer = 0;
  quint64 unsigned_ = 0;
  double real = 0;
  std::string_view text;
};

/// Reads the bytes a FlatMapBuilder made.
class FlatMapView {
 public:
  explicit FlatMapView(std::string_view bytes) : bytes_(bytes) {}

  /// Calls `f(std::string_view key, const FlatValue &)` on each field, in order.
  template <class F>
  void each(F &&f) const {
    for (const char *p = bytes_.data(), *end = p + bytes_.size(); p < end;) {
      FlatValue v;
      v.type = FlatValue::Type(*p++);
      std::string_view key = str(p);
      switch (v.type) {
        case FlatValue::Type::null:
          break;
        case FlatValue::Type::boolean:
          v.boolean = *p++ != 0;
          break;
        case FlatValue::Type::integer:
          p = word(p, v.integer);
          break;
        case FlatValue::Type::unsigned_:
          p = word(p, v.unsigned_);
          break;
        case FlatValue::Type::real:
          p = word(p, v.real);
          break;
        case FlatValue::Type::text:
          v.text = str(p);
          break;
      }
      f(key, v);
    }
  }
  /// The map as nlohmann's reader of the same text gives it.
  Json toJson() const {
    Json out = Json::object();
    auto &map = out.get_ref<Json::object_t &>();
    each([&](std::string_view key, const FlatValue &v) {
      Json j;
      switch (v.type) {
        case FlatValue::Type::null:
          break;
        case FlatValue::Type::boolean:
          j = v.boolean;
          break;
        case FlatValue::Type::integer:
          j = v.integer;
          break;
        case FlatValue::Type::unsigned_:
          j = v.unsigned_;
          break;
        case FlatValue::Type::real:
          j = v.real;
          break;
        case FlatValue::Type::text:
          j = std::string(v.text);
          break;
      }
      map.emplace_back(std::string(key), std::move(j));
    });
    return out;
  }

 private:
  static std::string_view str(const char *&p) {
    quint32 n;
    std::memcpy(&n, p, sizeof n);
    std::string_view s(p + sizeof n, n);
    p += sizeof n + n;
    return s;
  }
  template <class T>
  static const char *word(const char *p, T &v) {
    std::memcpy(&v, p, sizeof v);
    return p + sizeof v;
  }

  std::string_view bytes_;
};

/// Builds the bytes of a flat map, field by field; kept from map to map, so that its buffer is
/// reused.
class FlatMapBuilder {
 public:
  void clear() { len_ = 0; }
  std::string_view bytes() const { return std::string_view(buf_.data(), len_); }
  void addNull(std::string_view key) { head(FlatValue::Type::null, key, 0); }
  void addBool(std::string_view key, bool v) { *head(FlatValue::Type::boolean, key, 1) = v ? 1 : 0; }
  /// An integer as nlohmann reads it: unsigned when not negative.
  void addInt(std::string_view key, qint64 v) {
    if (v >= 0) return addUnsigned(key, quint64(v));
    word(head(FlatValue::Type::integer, key, sizeof v), v);
  }
  void addUnsigned(std::string_view key, quint64 v) {
    word(head(FlatValue::Type::unsigned_, key, sizeof v), v);
  }
  void addReal(std::string_view key, double v) { word(head(FlatValue::Type::real, key, sizeof v), v); }
  void addText(std::string_view key, std::string_view v) {
    str(head(FlatValue::Type::text, key, sizeof(quint32) + v.size()), v);
  }

 private:
  // Writes the type and the key, making room for `more` bytes after them; the place of those.
  // Each field is one check for room and stores in place: an inline item's map is a handful of
  // fields of a few bytes, read for many lines of a loaded note, where an append per part costs
  // a call to copy each.
  char *head(FlatValue::Type t, std::string_view key, size_t more) {
    const size_t need = 1 + sizeof(quint32) + key.size() + more;
    if (len_ + need > buf_.size()) buf_.resize(std::max(2 * buf_.size(), len_ + need));
    char *o = buf_.data() + len_;
    len_ += need;
    *o++ = char(t);
    return str(o, key);
  }
  // `s` after its length at `o`; the place after it.
  static char *str(char *o, std::string_view s) {
    const quint32 n = quint32(s.size());
    std::memcpy(o, &n, sizeof n);
    o += sizeof n;
    if (s.size() > 16) {
      std::memcpy(o, s.data(), s.size());
      return o + s.size();
    }
    for (char c : s) *o++ = c;
    return o;
  }
  template <class T>
  static void word(char *o, T v) {
    std::memcpy(o, &v, sizeof v);
  }

  std::string buf_;  // its size is the room; the map is its first len_ bytes
  size_t len_ = 0;
};
