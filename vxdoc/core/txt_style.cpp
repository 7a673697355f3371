#include "vxdoc/core/txt_style.h"

#include <array>

#include "vxdoc/core/content.h"

const TxtStyle TxtStyle::sr{"sr"}, TxtStyle::ud{"ud"}, TxtStyle::fb{"fb"}, TxtStyle::fi{"fi"},
    TxtStyle::fs{"fs"}, TxtStyle::fc{"fc"}, TxtStyle::ss{"ss"}, TxtStyle::cd{"cd"},
    TxtStyle::formula{"formula"}, TxtStyle::expression{"expression"}, TxtStyle::bc{"bc"},
    TxtStyle::lbs{"lbs"}, TxtStyle::lbe{"lbe"}, TxtStyle::st{"st"}, TxtStyle::lk{"lk"}, TxtStyle::ul{"ul"},
    TxtStyle::at{"at"}, TxtStyle::im{"im"}, TxtStyle::uk{"uk"};

namespace {

// A key of at most 7 bytes as one word, its length in the top byte: equal words, equal keys.
// 0 for a longer key.
quint64 shortCode(std::string_view key) {
  if (key.size() > 7) return 0;
  quint64 c = quint64(key.size()) << 56;
  for (size_t i = 0; i < key.size(); ++i) c |= quint64(quint8(key[i])) << (8 * i);
  return c;
}

}  // namespace

const TxtStyle &TxtStyle::fromStr(std::string_view key) {
  static const std::array<const TxtStyle *, 18> all{&sr,  &ud, &fb,      &fi,         &fs, &fc,
                                                    &ss,  &cd, &formula, &expression, &bc, &lbs,
                                                    &lbe, &st, &lk,      &ul,         &at, &im};
  // Style queries look up every marker before a position, on every keystroke: the short keys
  // are compared as words, not through a byte compare each.
  static const std::array<quint64, 18> codes = [] {
    std::array<quint64, 18> c{};
    for (size_t i = 0; i < all.size(); ++i) c[i] = shortCode(all[i]->ty);
    return c;
  }();
  if (quint64 code = shortCode(key)) {
    for (size_t i = 0; i < codes.size(); ++i)
      if (codes[i] == code) return *all[i];
    return uk;
  }
  for (const TxtStyle *s : all)
    if (s->ty == key) return *s;
  return uk;
}

std::optional<std::string> TxtStyle::getStyleType(const CNode &node) {
  if (!node.isStyle()) return std::nullopt;
  return node.ty();
}
