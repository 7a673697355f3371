#pragma once
// Where the document column stands across the editor view: full width, behind a 30 px gap, or
// centred in a band 700 ("normal") or 1200 ("wide") px wide; and the page band (the band plus
// 80 px, clear of a 12 px strip at the right) drawn behind a centred document.
#include <QRectF>
#include <optional>

#include "vxedit/controller/edit_mode.h"

struct DocBand {
  qreal left = 0;
  qreal width = 0;
  std::optional<QRectF> page;  // x range of the page band (height left to the caller)
  bool operator==(const DocBand &) const = default;
};

inline constexpr qreal kDocGap = 30;
inline constexpr qreal kPageBandExtra = 80;
inline constexpr qreal kPageBandRightGap = 12;

/// The band for a view `viewWidth` wide. `singleLine`: a one-line field (no page band).
DocBand docBandLayout(qreal viewWidth, const DocWidth &width, const DocPadding &padding, bool centered,
                      bool noScroll, bool singleLine);
