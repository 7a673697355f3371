#include "vxedit/views/group_painters.h"

#include <QPainter>

#include "coui/cu.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"

namespace {
const QPen &treePen() {
  static const QPen pen(QColor::fromRgba(kTreeLineColor), 1);
  return pen;
}

bool isBoxBlock(const VxeLine *l) {
  return l && l->attrGetStr(LineAttr::blk) == u"box";
}

/// The next later sibling that is a paragraph line.
VxeLine *nextParaSibling(const VxeLine *l) {
  for (VxeLine *s = l->siblingNext(); s; s = s->siblingNext())
    if (s->isPara()) return s;
  return nullptr;
}

bool isGroupParent(const VxeLine *l) {
  return !l->attrGetStr(LineAttr::doc).isEmpty();
}
}  // namespace

std::vector<QLineF> treeRunLines(const TreeRunGeometry &g) {
  qreal a = g.firstPara.y() + g.firstHeight / 2;
  if (g.firstChildOfFirstIsBox) a -= 2 * g.parentGapTop;
  if (g.firstIsBox) a -= g.firstPara.y() - g.group.y() - g.firstHeight / 2;
  std::vector<QLineF> lines{QLineF(g.group.x(), a, g.group.x(), g.lastPara.y() + g.lastHeight / 2)};
  if (g.parentHasParent) lines.emplace_back(g.group.x(), g.group.y(), g.group.x(), a);
  return lines;
}

VxeTreePainter::VxeTreePainter(VxeScope *scope, VxeLineUi *parent, std::vector<VxeLineUi *> runLines)
    : scope_(scope) {
  setRun(parent, std::move(runLines));
}

VxeTreePainter::~VxeTreePainter() {
  QObject::disconnect(repaint_);
}

void VxeTreePainter::setRun(VxeLineUi *parent, std::vector<VxeLineUi *> runLines) {
  parent_ = parent;
  lines_ = std::move(runLines);
  QObject::disconnect(repaint_);
  if (!lines_.empty())
    repaint_ = QObject::connect(&lines_.front()->treeRepaint(), &CustomNotifier::notified,
                                [this] { markNeedsPaint(); });
  markNeedsPaint();
}

void VxeTreePainter::paint(QPainter &p, QPointF offset) {
  if (lines_.empty()) return;
  try {
    auto here = [this](const RenderBox *b) { return hostToLocal(b->localToHost({})); };
    p.save();
    p.setPen(treePen());
    if (!parent_->isSubDocRoot()) {
      VxeLineUi *first = lines_.front(), *last = lines_.back();
      RenderBox *group = first->groupBox();
      RenderBox *p1 = first->paraBox(), *p2 = last->paraBox();
      if (!group || !p1 || !p2) {
        logger_.e("broken paraBox");
        p.restore();
        return;
      }
      TreeRunGeometry g;
      g.group = here(group);
      g.firstPara = here(p1);
      g.firstHeight = p1->size().height();
      g.lastPara = here(p2);
      g.lastHeight = p2->size().height();
      g.parentGapTop = parent_->gapTop;
      g.firstChildOfFirstIsBox = !first->children().empty() && isBoxBlock(first->children().front());
      g.firstIsBox = isBoxBlock(first);
      g.parentHasParent = parent_->parent() != nullptr;
      for (const QLineF &l : treeRunLines(g)) p.drawLine(l.translated(offset));
    }
    const VxeLine *grand = parent_->parent();
    if (!parent_->isPara() && grand && grand->attrGetStr(LineAttr::t).isEmpty() && !isGroupParent(grand))
      if (VxeLine *next = nextParaSibling(parent_))
        if (RenderBox *nextGroup = static_cast<VxeLineUi *>(next)->groupBox())
          if (RenderBox *runTop = lines_.front()->groupBox())
            p.drawLine(QLineF(0, here(runTop).y(), 0, here(nextGroup).y()).translated(offset));
    p.restore();
  } catch (const std::exception &e) {
    p.restore();
    VxeController *c = scope_ ? scope_->controller() : nullptr;
    (c ? c->logger : logger_).ex("tree painter err", e);
  }
}

VxeGroupPainter::VxeGroupPainter(VxeLineUi *line, std::shared_ptr<VxeTickKey> key)
    : line_(line), key_(std::move(key)) {
  Q_ASSERT(key_);
  key_->attach(this);
}

VxeGroupPainter::~VxeGroupPainter() {
  key_->detach(this);
}

void VxeGroupPainter::paint(QPainter &p, QPointF offset) {
  try {
    if (line_->isEndLine()) return;
    RenderBox *para = line_->paraBox();
    if (!para) {
      logger_.e("broken paraBox");
      return;
    }
    RenderBox *ref = key_->current();
    if (!ref) return;
    // The stroke is placed in the reference box and drawn from where this box paints.
    const QPointF refHere = hostToLocal(ref->localToHost({}));
    const qreal y = ref->hostToLocal(para->localToHost({})).y() + para->size().height() / 2;
    // Only the pen changes: the whole painter state is not saved for one stroke per line.
    const QPen pen = p.pen();
    p.setPen(treePen());
    p.drawLine(QLineF(0, y, size().width() - 6, y).translated(offset + refHere));
    p.setPen(pen);
  } catch (const std::exception &e) {
    cuDevE("groupPainter", std::nullopt, e);
  }
}
