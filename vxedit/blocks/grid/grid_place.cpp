#include "vxedit/blocks/grid/grid_place.h"

#include <QPointer>

#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/block_place.h"
#include "vxedit/blocks/block_scroll.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/views/text_hit.h"

namespace {

struct Taps {
  GridPlaceArgs args;

  VxeController *controller() const { return args.scope ? args.scope->controller() : nullptr; }

  void left(bool secondary, bool toolbar) const {
    VxeController *c = controller();
    if (!c || (secondary && !toolbar)) return;
    // The caret entering the block rebuilds it, and this area with it: nothing of this is read
    // after the move.
    QPointer<VxeScope> scope = args.scope;
    c->updateSelection(TextSelection::collapsed(args.line->docOffset()));
    // The overlay closes its toolbar at every press it sees, after this area: the toolbar opens
    // once the press has gone through.
    if (secondary)
      QMetaObject::invokeMethod(
          scope.data(),
          [scope] {
            if (VxeOverlayView *o = scope ? scope->selectionKey.current() : nullptr) o->editToolShow();
          },
          Qt::QueuedConnection);
  }

  void right(const BlockTapArea &area, QPointF host, bool secondary) const {
    VxeController *c = controller();
    if (!c || secondary) return;
    if (VxeLine *desc = args.desc ? args.desc() : nullptr; desc && desc->length() == 0) {
      c->updateSelection(TextSelection::collapsed(desc->docOffset()));
      return;
    }
    RenderHost *h = area.host();
    if (!h) return;
    const QPointF probe(area.localToHost({}).x() - 10, host.y());
    if (const std::optional<TextPosition> at = vxeTextPositionAt(*h, probe))
      c->updateSelection(TextSelection::collapsed(at->offset, at->affinity));
  }

  std::unique_ptr<RenderBox> leftArea(bool toolbar) const {
    return std::make_unique<BlockTapArea>(
        [t = *this, toolbar](const BlockTapArea &, QPointF, bool secondary) { t.left(secondary, toolbar); });
  }
  std::unique_ptr<RenderBox> rightArea() const {
    return std::make_unique<BlockTapArea>([t = *this](const BlockTapArea &area, QPointF host,
                                                      bool secondary) { t.right(area, host, secondary); });
  }
};

}  // namespace

std::unique_ptr<RenderBox> gridPlacement(std::unique_ptr<RenderBox> block, const GridPlaceArgs &args) {
  const VxeLine &line = *args.line;
  const Taps taps{args};
  const bool fill = line.attrGetBool(LineAttr::fillH);
  const QString align = line.attrGetStr(LineAttr::blkHa);
  const qint64 ml = fill || align == u"l" ? line.attrGetInt(LineAttr::gMarginL) : 0;
  const qint64 mr = fill || align == u"r" ? line.attrGetInt(LineAttr::gMarginR) : 0;
  if (ml != 0 || mr != 0)
    block = std::make_unique<BlockPlace>(
        std::move(block), BlockPlace::Side{taps.leftArea(false), qreal(std::max<qint64>(0, ml))},
        BlockPlace::Side{taps.rightArea(), qreal(std::max<qint64>(0, mr))}, fill);
  // The block in a place of its own at least, which lets it choose its width within the row.
  if (fill)
    return std::make_unique<BlockPlace>(std::move(block), BlockPlace::Side{}, BlockPlace::Side{}, true);
  const bool leftFree = align == u"c" || align == u"r", rightFree = align == u"c" || align == u"l";
  block = std::make_unique<BlockPlace>(std::move(block),
                                       BlockPlace::Side{leftFree ? taps.leftArea(true) : nullptr},
                                       BlockPlace::Side{rightFree ? taps.rightArea() : nullptr});
  auto scroll = std::make_unique<BlockHScroll>(std::move(block), VxeTunnel::g().isDark(), args.scrollPos);
  scroll->fitsWhole = true;
  // No layer of its own: a table's layer would be as large as the table, drawn again whole at
  // every key typed into one of its rows (the rows have layers of their own).
  scroll->setRepaintBoundary(false);
  scroll->onScrolls = args.onScrolls;
  scroll->onScrollStart = [scope = args.scope] {
    if (VxeOverlayView *o = scope ? scope->selectionKey.current() : nullptr) o->lineBtnHide();
  };
  return scroll;
}
