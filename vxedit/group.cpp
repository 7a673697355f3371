#include "vxedit/group.h"

#include "cobase/ml.h"
#include "coui/my_container.h"
#include "render/render_flex.h"
#include "render/render_host.h"
#include "render/render_proxy.h"
#include "vxedit/click_guard.h"
#include "vxedit/gap.h"
#include "vxedit/group_painters.h"
#include "vxedit/label_box.h"
#include "vxedit/list_prefix.h"
#include "vxedit/paragraph_view.h"
#include "vxedit/scope.h"

namespace {
VxeLineUi *ui(VxeLine *l) { return static_cast<VxeLineUi *>(l); }

std::unique_ptr<RenderFlex> column() {
  return std::make_unique<RenderFlex>(RenderFlex::Axis::vertical, RenderFlex::Cross::stretch,
                                      RenderFlex::MainSize::min);
}
std::unique_ptr<RenderFlex> row(RenderFlex::Cross cross = RenderFlex::Cross::start) {
  return std::make_unique<RenderFlex>(RenderFlex::Axis::horizontal, cross, RenderFlex::MainSize::max);
}

bool isGroupParent(const VxeLine *l) { return !l->attrGetStr(LineAttr::doc).isEmpty(); }

/// The gap above a line outside group parents, by the previous line in document order.
qreal lineGap(const VxeLine *l) {
  const VxeLine *q = l->linePrevious();
  if (!q || !l->isPara()) return 0;
  const int lv = l->levelIndent(), lq = q->levelIndent();
  if (q->isPara()) {
    if (lq == lv) return 5;
    if (lq > lv) return 10;
    return l->parent() && !l->parent()->attrGetStr(LineAttr::t).isEmpty() ? 5 : 0;
  }
  if (lv == lq + 1) return 5;
  if (lv > lq + 1) return 10;
  return 0;
}

/// The gap inside group parents, by the raw levels.
qreal paraLineGap(const VxeLine *l) {
  const VxeLine *q = l->linePrevious();
  if (!q || !l->isPara()) return 0;
  const int lv = l->levelRaw(), lq = q->levelRaw();
  if (q->isPara()) {
    if (lq == lv) return 5;
    return lq > lv ? 10 : 0;
  }
  if (lv == lq - 1) return 5;
  if (lv < lq - 1) return 10;
  return 0;
}

qreal lineGapG(const VxeLine *l) {
  return l->parent() && isGroupParent(l->parent()) ? paraLineGap(l) : lineGap(l);
}

/// Whether a line's first line sits in a version-1 grid cell or a paper cell (no gap above).
bool firstInCell(const VxeLine *l) {
  const VxeLine *p = l->parent();
  if (!p || p->children().empty() || p->children().front() != l) return false;
  const VxeLine *g = p->parent() ? p->parent()->parent() : nullptr;
  return (g && g->attrGetStr(LineAttr::blk) == u"grid") || !p->attrGetStr(LineAttr::paperTy).isEmpty();
}

std::unique_ptr<RenderBox> bordered(std::unique_ptr<RenderBox> child, QRgb color, qreal radius,
                                    std::optional<qreal> padding = {}) {
  CoContainer c;
  c.child = std::move(child);
  CoBoxDecoration d = CoBoxDecoration::bordered(CoBorderSide{QColor::fromRgba(color), 1});
  d.borderRadius = radius;
  c.decoration = d;
  if (padding) c.padding = EdgeInsets::all(*padding);
  return std::move(c).build();
}
}  // namespace

VxeParagraphFactory vxeParagraphViews() {
  return [](VxeLineUi *line, const VxeGroupEnv &env) -> std::unique_ptr<RenderBox> {
    VxeParagraph::Args a;
    a.line.line = line;
    a.line.scope = env.scope;
    a.line.noScroll = env.noScroll;
    a.line.renderContext = env.renderContext;
    return std::make_unique<VxeParagraph>(std::move(a));
  };
}

QString blockUpdateNotice(const QString &kind) {
  return ml("Please update your app to access this block type[") + kind + "]";
}

// ---- VxeGroup

VxeGroup::VxeGroup(const VxeGroupEnv &env, VxeGroupArgs args) : env_(env), a_(std::move(args)) {
  if (a_.keyed) a_.line->groupKey.attach(this);
  build();
}

VxeGroup::~VxeGroup() {
  if (a_.keyed) a_.line->groupKey.detach(this);
}

QRectF VxeGroup::globalRect() const {
  const QPointF topLeft = host() ? QPointF(host()->mapToGlobal(localToHost({}))) : localToHost({});
  return QRectF(topLeft, size());
}

void VxeGroup::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  build();
}

bool VxeGroup::splittable() const {
  return !a_.line->children().empty() && a_.line->attrGetStr(LineAttr::blk).isEmpty();
}

std::vector<LazyGroup *> VxeGroup::childGroups() const {
  std::vector<LazyGroup *> out;
  if (!shown_) return out;
  for (VxeLine *c : a_.line->children())
    if (auto *g = dynamic_cast<LazyGroup *>(ui(c)->groupKey.current())) out.push_back(g);
  return out;
}

void VxeGroup::build() {
  clearChildren();
  if (!shown_) {
    markNeedsLayout();
    return;  // the empty box of the last measured height
  }
  insertChild(a_.view == GroupView::rightTree ? buildRightTree() : buildNormal());
  markNeedsLayout();
}

std::unique_ptr<RenderBox> VxeGroup::paragraph(VxeLineUi *line) {
  Q_ASSERT(env_.paragraph);
  return env_.paragraph ? env_.paragraph(line, env_) : std::make_unique<RenderBox>();
}

std::unique_ptr<RenderBox> VxeGroup::blockNotice(const QString &kind) {
  auto col = column();
  col->addChild(paragraph(a_.line));
  col->addChild(std::make_unique<LabelBox>(blockUpdateNotice(kind), pixelFont(14), QColor::fromRgba(kGroupRed), true));
  return bordered(std::move(col), kGroupGrey, 0);
}

std::unique_ptr<RenderBox> VxeGroup::buildNormal() {
  VxeLineUi *line = a_.line;
  auto top = column();
  auto main = column();
  if (a_.margin) main->addChild(std::make_unique<RenderVxeGap>(std::nullopt, a_.margin->top(), 0, 5));

  const QString blk = line->attrGetStr(LineAttr::blk);
  if (a_.block && !blk.isEmpty()) {
    // No block view is built yet: every block kind shows the notice with its paragraph.
    main->addChild(blockNotice(blk));
    line->gapTop = 0;
    return main;
  }

  std::unique_ptr<RenderBox> sideStrip;
  const bool ownParagraph = line->parent() && line->textCounted();
  if (ownParagraph) {
    qreal gap = 0;
    if (a_.block && !firstInCell(line)) {
      gap = lineGapG(line);
      if (gap != 0) top->addChild(std::make_unique<RenderVxeGap>(std::nullopt, gap, 0, -5));
    }
    line->gapTop = gap;
    std::unique_ptr<RenderBox> para = paragraph(line);
    if (line->isEmpty() && !line->attrGetStr(LineAttr::t).isEmpty() && !line->children().empty())
      sideStrip = std::move(para);
    else
      main->addChild(std::move(para));
  }

  const bool folded = line->isFolded();
  if (!folded && !line->children().empty() && a_.view != GroupView::oneline) {
    if (line->attrGetInt(LineAttr::toc) == 1 && line->children().front()->isPara())
      main->addChild(std::make_unique<RenderVxeGap>(std::nullopt, 5, 0, -5));
    const auto &kids = line->children();
    for (int i = 0; i < int(kids.size());) {
      VxeLineUi *child = ui(kids[i]);
      if (child->isPara()) {
        int n = 1;
        while (i + n < int(kids.size()) && kids[i + n]->isPara()) ++n;
        main->addChild(std::make_unique<VxeGroupBlock>(env_, line, i, n));
        i += n;
        continue;
      }
      if (!child->children().empty())
        main->addChild(std::make_unique<VxeGroup>(env_, VxeGroupArgs{.line = child}));
      else
        main->addChild(paragraph(child));
      ++i;
    }
  }
  if (a_.margin && a_.margin->bottom() > 0)
    main->addChild(std::make_unique<RenderVxeGap>(std::nullopt, a_.margin->bottom(), 0, -5));

  auto col = column();
  while (!top->children().empty()) col->addChild(top->removeChild(top->child(0)));
  while (!main->children().empty()) col->addChild(main->removeChild(main->child(0)));
  std::unique_ptr<RenderBox> result = std::move(col);
  if (sideStrip) {
    auto r = row();
    r->addChild(std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(2, std::nullopt), std::move(sideStrip)));
    r->addChild(std::move(result), 1);
    result = std::move(r);
  }
  return withPrefix(std::move(result));
}

std::unique_ptr<RenderBox> VxeGroup::withPrefix(std::unique_ptr<RenderBox> content) {
  VxeLineUi *line = a_.line;
  const VxeLine *parent = line->parent();
  const bool mainRoot = !parent && line->subDoc == line->doc()->rootSubDoc();
  if (!a_.prefix || !line->isPara() || !line->textCounted() || mainRoot || !parent) return content;
  std::vector<std::unique_ptr<RenderBox>> items;
  if (line->attrGetInt(LineAttr::sp) == -1) {
    if (env_.scope)
      listPreWidget(*env_.scope, items, *line, std::nullopt,
                    ListPrefixMetrics{line->lineHeight(), line->fontHeight(), line->gapTop});
  } else if (parent->isSubDocRoot()) {
    items.push_back(std::make_unique<RenderVxeGap>(20, std::nullopt, 5, 0));
  } else if (parent->attrGetStr(LineAttr::t).isEmpty() && !isGroupParent(parent)) {
    items.push_back(std::make_unique<RenderVxeGap>(13, std::nullopt, 5, 0));
  }
  if (items.empty()) return content;
  auto r = row();
  for (auto &i : items) r->addChild(std::move(i));
  r->addChild(std::move(content), 1);
  return r;
}

std::unique_ptr<RenderBox> VxeGroup::buildRightTree() {
  auto node = [this](VxeLineUi *l, QRgb color) {
    auto limited = std::make_unique<RenderConstrainedBox>(BoxConstraints{20, 100, 0, kInfinity}, paragraph(l));
    return std::make_unique<AllowEditClick>(bordered(std::move(limited), color, 5, 3));
  };
  auto r = row();
  r->addChild(node(a_.line, kGroupRed));
  r->addChild(std::make_unique<RenderVxeGap>(20, std::nullopt, 0, 0));
  auto kids = std::make_unique<RenderFlex>(RenderFlex::Axis::vertical, RenderFlex::Cross::start,
                                           RenderFlex::MainSize::min);
  for (VxeLine *c : a_.line->children()) {
    if (!c->children().empty())
      kids->addChild(std::make_unique<VxeGroup>(env_, VxeGroupArgs{.line = ui(c), .view = GroupView::rightTree}));
    else
      kids->addChild(node(ui(c), kGroupBlue));
    kids->addChild(std::make_unique<RenderVxeGap>(std::nullopt, 10, 0, 0));
  }
  r->addChild(std::move(kids));
  return r;
}

void VxeGroup::performLayout() {
  const BoxConstraints &c = constraints();
  if (RenderBox *b = child()) {
    b->layout(c);
    setSize(b->size());
    return;
  }
  setSize(c.constrain({c.maxWidth, std::max<qreal>(0, a_.line->groupH)}));
}

QSizeF VxeGroup::computeDryLayout(const BoxConstraints &c) const {
  if (const RenderBox *b = child()) return b->dryLayout(c);
  return c.constrain({c.maxWidth, std::max<qreal>(0, a_.line->groupH)});
}

qreal VxeGroup::computeIntrinsic(Intrinsic which, qreal extent) const {
  if (const RenderBox *b = child()) return b->intrinsic(which, extent);
  return isWidth(which) ? 0 : std::max<qreal>(0, a_.line->groupH);
}

// ---- VxeGroupBlock

VxeGroupBlock::VxeGroupBlock(const VxeGroupEnv &env, VxeLineUi *parent, int first, int count)
    : env_(env), parent_(parent), first_(first), count_(count) {
  ui(parent_->children()[first_])->blockRowKey.attach(this);
  build();
}

VxeGroupBlock::~VxeGroupBlock() {
  if (first_ < int(parent_->children().size())) ui(parent_->children()[first_])->blockRowKey.detach(this);
}

void VxeGroupBlock::build() {
  clearChildren();
  groups_.clear();
  auto r = row();
  if (!parent_->isPara()) r->addChild(std::make_unique<RenderVxeGap>(10, std::nullopt, 5, 0));
  std::vector<VxeLineUi *> lines;
  auto col = column();
  for (int i = first_; i < first_ + count_ && i < int(parent_->children().size()); ++i) {
    VxeLineUi *c = ui(parent_->children()[i]);
    lines.push_back(c);
    groups_.push_back(col->addChild(std::make_unique<VxeGroup>(env_, VxeGroupArgs{.line = c})));
  }
  if (!lines.empty() && parent_->attrGetStr(LineAttr::t).isEmpty() && !isGroupParent(parent_))
    r->addChild(std::make_unique<VxeTreePainter>(env_.scope, parent_, lines));
  r->addChild(std::move(col), 1);
  insertChild(std::move(r));
  markNeedsLayout();
}

void VxeGroupBlock::performLayout() {
  RenderBox *b = child();
  b->layout(constraints());
  setSize(b->size());
}

qreal VxeGroupBlock::computeIntrinsic(Intrinsic which, qreal extent) const { return child()->intrinsic(which, extent); }
