#include "vxdoc/core/txt_style.h"

#include <array>

#include "vxdoc/core/content.h"

const TxtStyle TxtStyle::sr{"sr"}, TxtStyle::ud{"ud"}, TxtStyle::fb{"fb"}, TxtStyle::fi{"fi"},
    TxtStyle::fs{"fs"}, TxtStyle::fc{"fc"}, TxtStyle::ss{"ss"}, TxtStyle::cd{"cd"},
    TxtStyle::formula{"formula"}, TxtStyle::expression{"expression"}, TxtStyle::bc{"bc"},
    TxtStyle::lbs{"lbs"}, TxtStyle::lbe{"lbe"}, TxtStyle::st{"st"}, TxtStyle::lk{"lk"}, TxtStyle::ul{"ul"},
    TxtStyle::at{"at"}, TxtStyle::im{"im"}, TxtStyle::uk{"uk"};

const TxtStyle &TxtStyle::fromStr(std::string_view key) {
  static const std::array<const TxtStyle *, 18> all{&sr,  &ud, &fb,      &fi,         &fs, &fc,
                                                    &ss,  &cd, &formula, &expression, &bc, &lbs,
                                                    &lbe, &st, &lk,      &ul,         &at, &im};
  for (const TxtStyle *s : all)
    if (s->ty == key) return *s;
  return uk;
}

std::optional<std::string> TxtStyle::getStyleType(const CNode &node) {
  if (!node.isStyle()) return std::nullopt;
  return node.ty();
}
