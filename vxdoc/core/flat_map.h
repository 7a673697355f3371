// A content map whose values are all scalars, laid out field after field in one run of bytes:
// a loaded inline item is held in its element's own heap block instead of an nlohmann object
// of several, and is written back from there without one.
#pragma once

#include <QtGlobal>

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
  void clear() { buf_.clear(); }
  std::string_view bytes() const { return buf_; }
  void addNull(std::string_view key) { head(FlatValue::Type::null, key); }
  void addBool(std::string_view key, bool v) {
    head(FlatValue::Type::boolean, key);
    buf_.push_back(v ? 1 : 0);
  }
  /// An integer as nlohmann reads it: unsigned when not negative.
  void addInt(std::string_view key, qint64 v) {
    if (v >= 0) return addUnsigned(key, quint64(v));
    head(FlatValue::Type::integer, key);
    word(v);
  }
  void addUnsigned(std::string_view key, quint64 v) {
    head(FlatValue::Type::unsigned_, key);
    word(v);
  }
  void addReal(std::string_view key, double v) {
    head(FlatValue::Type::real, key);
    word(v);
  }
  void addText(std::string_view key, std::string_view v) {
    head(FlatValue::Type::text, key);
    str(v);
  }

 private:
  void head(FlatValue::Type t, std::string_view key) {
    buf_.push_back(char(t));
    str(key);
  }
  void str(std::string_view s) {
    quint32 n = quint32(s.size());
    buf_.append(reinterpret_cast<const char *>(&n), sizeof n);
    buf_.append(s);
  }
  template <class T>
  void word(T v) {
    buf_.append(reinterpret_cast<const char *>(&v), sizeof v);
  }

  std::string buf_;
};
