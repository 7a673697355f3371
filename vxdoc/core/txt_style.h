#pragma once
// The kinds of the maps that stand in a content list.
#include <optional>
#include <string>
#include <string_view>

class CNode;

/// A content map kind ("ty"). Unknown keys all map to `uk`, never to an error.
class TxtStyle {
 public:
  std::string_view ty;

  static const TxtStyle sr, ud, fb, fi, fs, fc, ss, cd, formula, expression, bc, lbs, lbe, st, lk, ul, at, im,
      uk;

  /// The constant of `key`; `uk` for any key outside the table.
  static const TxtStyle &fromStr(std::string_view key);
  /// The kind of a style marker; nullopt for a text run and for "ul", "lk", "at" and "im".
  static std::optional<std::string> getStyleType(const CNode &node);

  bool operator==(const TxtStyle &o) const { return ty == o.ty; }
};
