#include "vxdoc/core/line_attr.h"

#include <stdexcept>

const LineAttr LineAttr::p{"p", Json(0)};
const LineAttr LineAttr::ha{"ha", Json(std::string("l"))};
const LineAttr LineAttr::va{"va", Json(std::string("t"))};
const LineAttr LineAttr::blkHa{"blkHa", Json(std::string("l"))};
const LineAttr LineAttr::cls{"cls", Json(-1)};
const LineAttr LineAttr::lc{"lc", Json(-1)};
const LineAttr LineAttr::lcTs{"lcTs", Json(0)};
const LineAttr LineAttr::lc3{"lc3", Json(false)};
const LineAttr LineAttr::nb{"nb", Json(-1)};
const LineAttr LineAttr::sp{"sp", Json(-1)};
const LineAttr LineAttr::ts{"ts", Json(0)};
const LineAttr LineAttr::t{"t", Json(std::string(""))};
const LineAttr LineAttr::pshow{"pshow", Json(true)};
const LineAttr LineAttr::doc{"doc", Json(std::string(""))};
const LineAttr LineAttr::box{"box", std::nullopt};
const LineAttr LineAttr::toc{"toc", Json(-1)};
const LineAttr LineAttr::qna{"qna", Json(false)};
const LineAttr LineAttr::gridTy{"gridTy", Json(std::string(""))};
const LineAttr LineAttr::gridSepH{"gridSepH", Json(false)};
const LineAttr LineAttr::gridSepLastH{"gridSepLastH", Json(false)};
const LineAttr LineAttr::gridSepV{"gridSepV", Json(false)};
const LineAttr LineAttr::blockBdTy{"blockBdTy", Json(0)};
const LineAttr LineAttr::blockBdTyDark{"blockBdTyDark", Json(0)};
const LineAttr LineAttr::blockBdCr{"blockBdCr", Json(std::string(""))};
const LineAttr LineAttr::blockBdCrDark{"blockBdCrDark", Json(std::string(""))};
const LineAttr LineAttr::blockBdDotted{"blockBdDotted", Json(std::string(""))};
const LineAttr LineAttr::blockBdRadius{"blockBdRadius", Json(2)};
const LineAttr LineAttr::blockBdWidth{"blockBdWidth", Json(0.8)};
const LineAttr LineAttr::blockFillCr{"blockFillCr", Json(std::string(""))};
const LineAttr LineAttr::blockFillCrDark{"blockFillCrDark", Json(std::string(""))};
const LineAttr LineAttr::blockFillTy{"blockFillTy", Json(0)};
const LineAttr LineAttr::blockFillTyDark{"blockFillTyDark", Json(0)};
const LineAttr LineAttr::paperTy{"paperTy", Json(std::string(""))};
const LineAttr LineAttr::paperSize{"paperSize", Json(0)};
const LineAttr LineAttr::paperFlex{"paperFlex", Json(0)};
const LineAttr LineAttr::boxBdCr{"boxBdCr", Json(std::string(""))};
const LineAttr LineAttr::colShow{"colShow", Json(true)};
const LineAttr LineAttr::cellW{"cellW", Json(0)};
const LineAttr LineAttr::cellH{"cellH", Json(0)};
const LineAttr LineAttr::cellFillCr{"cellFillCr", Json(std::string(""))};
const LineAttr LineAttr::cellFillTy{"cellFillTy", Json(0)};
const LineAttr LineAttr::cellFillTyDark{"cellFillTyDark", Json(0)};
const LineAttr LineAttr::cellPadB{"cellPadB", Json(0)};
const LineAttr LineAttr::cellPadL{"cellPadL", Json(0)};
const LineAttr LineAttr::cellPadR{"cellPadR", Json(0)};
const LineAttr LineAttr::cellPadT{"cellPadT", Json(0)};
const LineAttr LineAttr::gridEvenRow{"gridEvenRow", Json(false)};
const LineAttr LineAttr::gridHeader{"gridHeader", Json(0)};
const LineAttr LineAttr::gridHeaderCr{"gridHeaderCr", Json(std::string(""))};
const LineAttr LineAttr::tblFixedHeader{"tblFixedHeader", Json(false)};
const LineAttr LineAttr::code{"code", Json(std::string(""))};
const LineAttr LineAttr::fillH{"fillH", Json(false)};
const LineAttr LineAttr::blk{"blk", Json(std::string(""))};
const LineAttr LineAttr::ms{"ms", Json(-1)};
const LineAttr LineAttr::mergeV{"mergeV", Json(0)};
const LineAttr LineAttr::mergeH{"mergeH", Json(0)};
const LineAttr LineAttr::m{"m", Json(0)};
const LineAttr LineAttr::f{"f", Json(-1)};
const LineAttr LineAttr::enc{"enc", Json(false)};
const LineAttr LineAttr::fixed{"fixed", Json(-1)};
const LineAttr LineAttr::exp{"exp", Json(false)};
const LineAttr LineAttr::alarmMark{"alarmMark", Json(false)};
const LineAttr LineAttr::boxBdCrDark{"boxBdCrDark", Json(std::string(""))};
const LineAttr LineAttr::boxBdTy{"boxBdTy", Json(1)};
const LineAttr LineAttr::boxBdTyDark{"boxBdTyDark", Json(1)};
const LineAttr LineAttr::c{"c", Json(0)};
const LineAttr LineAttr::cellFillCrDark{"cellFillCrDark", Json(std::string(""))};
const LineAttr LineAttr::cellFlex{"cellFlex", Json(0)};
const LineAttr LineAttr::fill{"fill", Json(std::string(""))};
const LineAttr LineAttr::fit{"fit", Json(std::string("none"))};
const LineAttr LineAttr::gMarginB{"gMarginB", Json(0)};
const LineAttr LineAttr::gMarginL{"gMarginL", Json(0)};
const LineAttr LineAttr::gMarginR{"gMarginR", Json(0)};
const LineAttr LineAttr::gMarginT{"gMarginT", Json(0)};
const LineAttr LineAttr::gridHeaderCrDart{"gridHeaderCrDart", Json(std::string(""))};
const LineAttr LineAttr::hook{"hook", Json(std::string("lt"))};
const LineAttr LineAttr::hookCell{"hookCell", Json(0)};
const LineAttr LineAttr::i{"i", Json(-1)};
const LineAttr LineAttr::imgClip{"imgClip", Json(false)};
const LineAttr LineAttr::imgId{"imgId", Json(std::string(""))};
const LineAttr LineAttr::infiniteW{"infiniteW", Json(true)};
const LineAttr LineAttr::lineCr{"lineCr", Json(std::string(""))};
const LineAttr LineAttr::noLeftMargin{"noLeftMargin", Json(false)};
const LineAttr LineAttr::origH{"origH", Json(0)};
const LineAttr LineAttr::origW{"origW", Json(0)};
const LineAttr LineAttr::paperSz{"paperSz", Json(100)};
const LineAttr LineAttr::ptX{"ptX", Json(0)};
const LineAttr LineAttr::ptY{"ptY", Json(0)};
const LineAttr LineAttr::ptX2{"ptX2", Json(0)};
const LineAttr LineAttr::ptY2{"ptY2", Json(0)};
const LineAttr LineAttr::screenH{"screenH", Json(false)};
const LineAttr LineAttr::trans{"trans", Json(255)};
const LineAttr LineAttr::widgetClip{"widgetClip", Json(true)};
const LineAttr LineAttr::widgetPlace{"widgetPlace", Json(std::string("bg"))};
const LineAttr LineAttr::widgetType{"widgetType", Json(std::string("rect"))};
// The vector shapes of a "vxv" floating object, a map the editor writes whole.
const LineAttr LineAttr::widgetSvg{"widgetSvg", std::nullopt};

const std::vector<const LineAttr *> &LineAttr::lookupTable() {
  static const std::vector<const LineAttr *> t{&LineAttr::p,
                                               &LineAttr::ha,
                                               &LineAttr::va,
                                               &LineAttr::blkHa,
                                               &LineAttr::cls,
                                               &LineAttr::lc,
                                               &LineAttr::lcTs,
                                               &LineAttr::lc3,
                                               &LineAttr::nb,
                                               &LineAttr::sp,
                                               &LineAttr::ts,
                                               &LineAttr::t,
                                               &LineAttr::pshow,
                                               &LineAttr::doc,
                                               &LineAttr::box,
                                               &LineAttr::toc,
                                               &LineAttr::qna,
                                               &LineAttr::gridTy,
                                               &LineAttr::gridSepH,
                                               &LineAttr::gridSepLastH,
                                               &LineAttr::gridSepV,
                                               &LineAttr::blockBdTy,
                                               &LineAttr::blockBdTyDark,
                                               &LineAttr::blockBdCr,
                                               &LineAttr::blockBdCrDark,
                                               &LineAttr::blockBdDotted,
                                               &LineAttr::blockBdRadius,
                                               &LineAttr::blockBdWidth,
                                               &LineAttr::blockFillCr,
                                               &LineAttr::blockFillCrDark,
                                               &LineAttr::blockFillTy,
                                               &LineAttr::blockFillTyDark,
                                               &LineAttr::paperTy,
                                               &LineAttr::paperSize,
                                               &LineAttr::paperFlex,
                                               &LineAttr::boxBdCr,
                                               &LineAttr::colShow,
                                               &LineAttr::cellW,
                                               &LineAttr::cellH,
                                               &LineAttr::cellFillCr,
                                               &LineAttr::cellFillTy,
                                               &LineAttr::cellFillTyDark,
                                               &LineAttr::cellPadB,
                                               &LineAttr::cellPadL,
                                               &LineAttr::cellPadR,
                                               &LineAttr::cellPadT,
                                               &LineAttr::gridEvenRow,
                                               &LineAttr::gridHeader,
                                               &LineAttr::gridHeaderCr,
                                               &LineAttr::tblFixedHeader,
                                               &LineAttr::code,
                                               &LineAttr::fillH,
                                               &LineAttr::blk,
                                               &LineAttr::ms,
                                               &LineAttr::mergeV,
                                               &LineAttr::mergeH,
                                               &LineAttr::m,
                                               &LineAttr::f,
                                               &LineAttr::enc,
                                               &LineAttr::fixed,
                                               &LineAttr::exp};
  return t;
}

bool LineAttr::isDefault(const Json &v) const {
  if (!defaultValue) return false;
  const Json &d = *defaultValue;
  if (d.is_number_integer()) return v.is_number_integer() && v == d;
  if (d.is_number_float()) return v.is_number_float() && v == d;
  return v.type() == d.type() && v == d;
}

const LineAttr &LineAttr::fromStr(std::string_view key) {
  for (const LineAttr *a : lookupTable())
    if (a->key == key) return *a;
  throw std::runtime_error("unknown LineAttr[" + std::string(key) + "]");
}

const BlockType BlockType::paper{"paper", true}, BlockType::grid{"grid", true},
    BlockType::grid2{"grid2", true}, BlockType::mindmap{"mindmap", true}, BlockType::page{"page", true},
    BlockType::tbl{"tbl", true}, BlockType::box{"box", true}, BlockType::code{"code", true},
    BlockType::ms{"ms", true};

BlockType BlockType::fromStr(std::string_view key) {
  for (const BlockType *b : {&paper, &grid, &grid2, &mindmap, &page, &tbl, &box, &code, &ms})
    if (b->key == key) return *b;
  return BlockType{std::string(key), false};
}
