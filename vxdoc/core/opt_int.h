#pragma once
// A nullable 64-bit integer in the space of one. Edit records and undo entries carry many
// optional ids; keeping each in 8 bytes instead of 16 keeps an undo entry small.
#include <QtGlobal>
#include <limits>
#include <optional>

class OptInt {
 public:
  constexpr OptInt() = default;
  constexpr OptInt(std::nullopt_t) {}
  constexpr OptInt(qint64 v) : v_(v) {}
  constexpr OptInt(const std::optional<qint64> &v) : v_(v ? *v : kNull) {}

  constexpr bool has_value() const { return v_ != kNull; }
  constexpr explicit operator bool() const { return has_value(); }
  /// The value; only meaningful when one is held.
  constexpr qint64 operator*() const { return v_; }
  constexpr qint64 value_or(qint64 other) const { return has_value() ? v_ : other; }
  constexpr void reset() { v_ = kNull; }
  constexpr operator std::optional<qint64>() const {
    return has_value() ? std::optional<qint64>(v_) : std::nullopt;
  }
  constexpr bool operator==(const OptInt &o) const = default;

 private:
  // No id, position or count of a document comes near the lowest 64-bit value.
  static constexpr qint64 kNull = std::numeric_limits<qint64>::min();
  qint64 v_ = kNull;
};
