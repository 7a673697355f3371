#pragma once
// VxeGap: the empty box of every spacing between lines, margins and the wide-document margin.
// A click into it is not lost: the gap lies on the hit path without counting as hit, and the
// editor's text-position lookup repeats the search at the gap's retry point, just above or below
// it (onto the line before or after) or to its right.
#include <optional>

#include "render/render_box.h"

class RenderVxeGap : public RenderBox {
 public:
  /// A fixed size along each axis that is given, any size along one that is not.
  RenderVxeGap(std::optional<qreal> width, std::optional<qreal> height, int retryAcross, int retryDown);

  void update(std::optional<qreal> width, std::optional<qreal> height, int retryAcross, int retryDown);
  int retryAcross() const { return retryAcross_; }
  int retryDown() const { return retryDown_; }
  const BoxConstraints &additionalConstraints() const { return extra_; }

  /// Records itself inside its size but answers false, so the search goes on behind and beside.
  bool hitTest(HitTestResult &result, QPointF local) override;
  /// Where a click at `hostPoint` inside this gap is looked up again (host coordinates): across
  /// by the gap's width plus the retry when it is above 0, else by the retry; down from the gap's
  /// top by its height plus the retry when that is above 0, by the retry when it is below 0;
  /// the click's own height when there is no vertical retry.
  QPointF retryPoint(QPointF hostPoint) const;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  BoxConstraints extra_;
  int retryAcross_;
  int retryDown_;
};

/// The retry point of the first gap on a hit path, when the path's first clickable box is a gap:
/// none when something else was hit first. `isClickable` tells the boxes that end the search
/// (the lines' editable boxes).
std::optional<QPointF> gapRetryPoint(const HitTestResult &hit,
                                     const std::function<bool(RenderBox *)> &isClickable);
