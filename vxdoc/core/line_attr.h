#pragma once
// Named line attributes with their defaults, and the block kinds.
//
// A line keeps in its attribute map only what differs from the defaults, so every stored
// document carries exactly the attributes that were changed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cobase/json.h"

/// A line attribute: its key in the attribute map and the value assumed when it is absent.
class LineAttr {
 public:
  std::string_view key;
  /// None for an attribute without default (every value is stored).
  std::optional<Json> defaultValue;

  /// True when `v` equals the default in value and in type (1 never matches 1.0 or true).
  bool isDefault(const Json &v) const;

  /// The attribute of `key` among those an edit record may name. Throws std::runtime_error
  /// "unknown LineAttr[key]" for any other key (including attributes outside the lookup).
  static const LineAttr &fromStr(std::string_view key);

  // Every attribute the code names. The key "gridHeaderCrDart" is the stored spelling.
  static const LineAttr p, ha, va, blkHa, cls, lc, lcTs, lc3, nb, sp, ts, t, pshow, doc, box, toc, qna,
      gridTy, gridSepH, gridSepLastH, gridSepV, blockBdTy, blockBdTyDark, blockBdCr, blockBdCrDark,
      blockBdDotted, blockBdRadius, blockBdWidth, blockFillCr, blockFillCrDark, blockFillTy, blockFillTyDark,
      paperTy, paperSize, paperFlex, boxBdCr, colShow, cellW, cellH, cellFillCr, cellFillTy, cellFillTyDark,
      cellPadB, cellPadL, cellPadR, cellPadT, gridEvenRow, gridHeader, gridHeaderCr, tblFixedHeader, code,
      fillH, blk, ms, mergeV, mergeH, m, f, enc, fixed, exp, alarmMark, boxBdCrDark, boxBdTy, boxBdTyDark, c,
      cellFillCrDark, cellFlex, fill, fit, gMarginB, gMarginL, gMarginR, gMarginT, gridHeaderCrDart, hook,
      hookCell, i, imgClip, imgId, infiniteW, lineCr, noLeftMargin, origH, origW, paperSz, ptX, ptY, ptX2,
      ptY2, screenH, trans, widgetClip, widgetPlace, widgetType, widgetSvg;

 private:
  static const std::vector<const LineAttr *> &lookupTable();
};

/// A block kind (attribute "blk"). The nine known kinds are shared constants; an unknown key
/// gives a value that compares equal to nothing.
class BlockType {
 public:
  std::string key;
  bool known = false;

  static const BlockType paper, grid, grid2, mindmap, page, tbl, box, code, ms;

  /// The known kind of `key`, or a new unknown kind carrying the key.
  static BlockType fromStr(std::string_view key);

  bool operator==(const BlockType &o) const { return known && o.known && key == o.key; }
};
