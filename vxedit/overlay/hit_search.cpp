#include "vxedit/overlay/hit_search.h"

#include <execinfo.h>

#include <QWidget>
#include <cmath>
#include <limits>

#include "cobase/cl.h"
#include "coui/co_colored_box.h"
#include "coui/co_padding.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/line.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/lines/editable_box.h"
#include "vxedit/views/clickable_padding.h"
#include "vxedit/views/gap.h"
#include "vxedit/views/group_painters.h"

namespace {
constexpr int kDepthBound = 100;

QString stackTrace() {
  void *frames[32];
  const int n = backtrace(frames, 32);
  char **names = backtrace_symbols(frames, n);
  QString out;
  for (int i = 0; names && i < n; ++i) out += QString::fromLocal8Bit(names[i]) + "\n";
  free(names);
  return out;
}

/// A padding around a line (possibly through one layer link or proxy) whose inner box is the
/// line's editable proxy: a click into it counts as a click on the line.
RenderEditableProxyBox *linePaddingProxy(RenderBox *box) {
  if (!dynamic_cast<ClickablePadding *>(box)) return nullptr;
  RenderBox *inner = box->child();
  for (int hop = 0; inner && hop < 2; ++hop) {
    if (auto *proxy = dynamic_cast<RenderEditableProxyBox *>(inner)) return proxy;
    inner = inner->children().size() == 1 ? inner->child() : nullptr;
  }
  return nullptr;
}

bool isPainted(RenderBox *box) {
  return dynamic_cast<CustomDraw *>(box) || dynamic_cast<VxeTreePainter *>(box) ||
         dynamic_cast<VxeGroupPainter *>(box);
}

QRectF globalRect(const RenderBox *box) {
  const QWidget *host = box->host();
  return QRectF(host->mapToGlobal(box->localToHost({})), box->size());
}

/// The editable proxies below `box`, the nearest to host point `p` (by distance to its area).
void nearestBelow(RenderBox *box, QPointF p, RenderEditableProxyBox *&best, qreal &bestDist) {
  for (const auto &c : box->children()) {
    if (auto *proxy = dynamic_cast<RenderEditableProxyBox *>(c.get())) {
      const QRectF r(proxy->localToHost({}), proxy->size());
      const qreal dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
      const qreal dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
      if (const qreal d = std::hypot(dx, dy); d < bestDist) best = proxy, bestDist = d;
      continue;
    }
    nearestBelow(c.get(), p, best, bestDist);
  }
}

/// The line nearest to the point among those below the innermost box around the point that holds
/// any line (climbing from the hit box through its parents): where a search that ran out of steps
/// still puts the caret.
std::optional<TextPosition> nearestLine(RenderHost *host, QPointF hostPoint) {
  const HitTestResult hit = host->hitTest(hostPoint);
  RenderBox *innermost = hit.path().empty() ? host->root() : hit.path().front().box.get();
  for (RenderBox *box = innermost; box; box = box->parent()) {
    RenderEditableProxyBox *best = nullptr;
    qreal dist = std::numeric_limits<qreal>::infinity();
    nearestBelow(box, hostPoint, best, dist);
    if (best) return best->getPositionForOffset(best->hostToLocal(hostPoint));
  }
  return std::nullopt;
}

bool firstClickGoesToBlock(VxeLine *block) {
  const std::optional<BlockType> b = block ? block->attrGetBlock() : std::nullopt;
  return b &&
         (*b == BlockType::ms || *b == BlockType::box || *b == BlockType::grid || *b == BlockType::paper);
}
}  // namespace

QString VxClickable::toString() const {
  auto name = [](const RenderBox *b) { return QString::fromLatin1(typeid(*b).name()); };
  if (edit) return "VxClickable(edit:" + name(edit) + ")";
  if (gap) return "VxClickable(gap:" + name(gap) + ")";
  if (padding) return "VxClickable(padding:" + name(padding) + ")";
  return "VxClickable(paint:" + (paint ? name(paint) : QString()) + ")";
}

std::optional<VxClickable> _getClickable(const HitTestResult &hit) {
  for (const HitTestEntry &e : hit.path()) {
    RenderBox *box = e.box.get();
    if (!box) continue;
    if (auto *proxy = dynamic_cast<RenderEditableProxyBox *>(box)) return VxClickable{.edit = proxy};
    if (dynamic_cast<ClickablePadding *>(box)) {
      if (RenderEditableProxyBox *proxy = linePaddingProxy(box)) return VxClickable{.edit = proxy};
      continue;
    }
    if (auto *gap = dynamic_cast<RenderVxeGap *>(box)) return VxClickable{.gap = gap};
    if (auto *padding = dynamic_cast<CoPadding *>(box)) return VxClickable{.padding = padding};
    if (isPainted(box)) return VxClickable{.paint = box};
  }
  return std::nullopt;
}

RenderEditableProxyBox *_getEditableBox(const HitTestResult &hit) {
  const std::optional<VxClickable> c = _getClickable(hit);
  return c ? c->edit : nullptr;
}

std::optional<TextPosition> getTextOffset(const RenderBox *bound, QPointF point, int depth, bool first,
                                          std::optional<QPointF> firstOffset) {
  RenderHost *host = bound ? bound->host() : nullptr;
  if (!host) return std::nullopt;
  const QWidget *widget = host;
  const QRectF r = globalRect(bound);
  const QPointF from = firstOffset.value_or(point);
  qreal x = point.x(), y = point.y();
  if (x < r.left())
    x = r.left() + 10;
  else if (x > r.right())
    x = r.right() - 30;
  if (y < r.top())
    y = r.top() + 15;
  else if (y > r.bottom())
    y = r.bottom() - 10;
  const QPointF hostPoint = widget->mapFromGlobal(QPointF(x, y));
  const std::optional<VxClickable> c = _getClickable(host->hitTest(hostPoint));
  if (!c) return std::nullopt;
  if (depth > kDepthBound) {
    // Stepping ran out: the caret still goes to the line nearest the first point.
    ClLogger("vxeGroup").e("getTextOffset stack overflow\n" + stackTrace());
    return nearestLine(host, widget->mapFromGlobal(from));
  }
  if (RenderEditableProxyBox *proxy = c->edit) {
    if (first) {
      VxeLine *block = blockGetRoot(proxy->line(), true);
      if (firstClickGoesToBlock(block)) {
        auto *ui = static_cast<VxeLineUi *>(block);
        VxeLineViewState *view = ui->groupKey.current();
        RenderBox *box = view ? view->renderBox() : nullptr;
        if (box && box->host() == host && from.x() < globalRect(box).left())
          return TextPosition{block->docOffset()};
      }
      return proxy->getPositionForOffset({0, 0});
    }
    return proxy->getPositionForOffset(proxy->hostToLocal(widget->mapFromGlobal(point)));
  }
  if (c->paint) {
    if (x >= r.right() - 50) return std::nullopt;
    if (depth == kDepthBound) return getTextOffset(bound, from - QPointF(0, 10), depth + 1, false, from);
    return getTextOffset(bound, {x + 2, y}, depth + 1, true, from);
  }
  if (CoPadding *pad = c->padding) {
    const QRectF p = globalRect(pad);
    const QMarginsF in = pad->resolvedPadding();
    qreal px = point.x(), py = point.y();
    if (px < p.left() + in.left()) px = p.left() + in.left() + 1;
    if (px >= p.right() - in.right()) px = p.right() - in.right() - 1;
    if (py < p.top() + in.top()) py = p.top() + in.top() + 1;
    if (py >= p.bottom() - in.bottom()) py = p.bottom() - in.bottom() - 1;
    if (std::abs(px - point.x()) >= 1 || std::abs(py - point.y()) >= 1)
      return getTextOffset(bound, {px, py}, depth + 1, first, from);
    Cl::g().printLog(
        QString("no found more - click: (%1, %2), %3,%4").arg(point.x()).arg(point.y()).arg(px).arg(py));
    return std::nullopt;
  }
  RenderVxeGap *gap = c->gap;
  const QRectF g = globalRect(gap);
  const int jx = gap->retryAcross(), jy = gap->retryDown();
  const qreal gx = x + (jx > 0 ? g.width() + jx : jx);
  const qreal gy = g.top() + (jy > 0 ? g.height() + jy : jy);
  return getTextOffset(bound, {gx, gy}, depth + 1, first, from);
}
