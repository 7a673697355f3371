#include "vxedit/views/group.h"

#include <QPainter>
#include <unordered_map>

#include "cobase/ml.h"
#include "coui/co_colored_box.h"
#include "coui/my_container.h"
#include "render/recognizers.h"
#include "render/render_flex.h"
#include "render/render_host.h"
#include "render/render_proxy.h"
#include "vxdoc/blocks/grid2.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/items/click_guard.h"
#include "vxedit/views/error_text.h"
#include "vxedit/views/gap.h"
#include "vxedit/views/group_painters.h"
#include "vxedit/views/label_box.h"
#include "vxedit/views/list_prefix.h"
#include "vxedit/views/paragraph_view.h"
#include "vxedit/views/qna_card.h"

namespace {
VxeLineUi *groupUi(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

std::unique_ptr<RenderFlex> column() {
  return std::make_unique<RenderFlex>(RenderFlex::Axis::vertical, RenderFlex::Cross::stretch,
                                      RenderFlex::MainSize::min);
}
std::unique_ptr<RenderFlex> row(RenderFlex::Cross cross = RenderFlex::Cross::start) {
  return std::make_unique<RenderFlex>(RenderFlex::Axis::horizontal, cross, RenderFlex::MainSize::max);
}

bool isGroupParent(const VxeLine *l) {
  return !l->attrGetStr(LineAttr::doc).isEmpty();
}

/// Whether a line's first line sits in a version-1 grid cell or a paper cell (no gap above).
bool firstInCell(const VxeLine *l) {
  const VxeLine *p = l->parent();
  if (!p || p->children().empty() || p->children().front() != l) return false;
  const VxeLine *g = p->parent() ? p->parent()->parent() : nullptr;
  return (g && g->attrGetStr(LineAttr::blk) == u"grid") || !p->attrGetStr(LineAttr::paperTy).isEmpty();
}

QRectF globalRectOf(const RenderBox &b) {
  const QPointF topLeft = b.host() ? QPointF(b.host()->mapToGlobal(b.localToHost({}))) : b.localToHost({});
  return QRectF(topLeft, b.size());
}

/// The height of a hidden group: as last measured, else estimated.
qreal hiddenHeight(const VxeLineUi &line) {
  return line.groupH >= 0 ? line.groupH : estimatedGroupHeight(line);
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
  return [](VxeLineUi *line, const VxeGroupEnv &env, const VxeParaOpts &opts) -> std::unique_ptr<RenderBox> {
    VxeParagraph::Args a;
    a.level = opts.level;
    a.line.style = opts.style;
    a.line.align = opts.align;
    a.line.line = line;
    a.line.scope = env.scope;
    a.line.noScroll = env.noScroll;
    a.line.renderContext = env.renderContext;
    return std::make_unique<VxeParagraph>(std::move(a));
  };
}

qreal estimatedLineHeight(const VxeDocUi *doc) {
  constexpr qreal kLineWithGap = 27;  // a default line (22 px) and the usual gap, until one is measured
  return doc && doc->measuredLines ? doc->measuredLinesH / doc->measuredLines : kLineWithGap;
}

qreal estimatedGroupHeight(const VxeLineUi &line) {
  return estimatedLineHeight(line.docUi()) * std::max(1, line.visitCount());
}

namespace {
/// The title above an embedded sub-document's lines: centred, blue, full width; a tap on it
/// only logs.
class SubDocTitle : public RenderProxyBox {
 public:
  SubDocTitle(const QString &title, const ClLogger &logger) : logger_(logger) {
    CoContainer c;
    c.padding = EdgeInsets{0, 10, 0, 0};
    auto centred = std::make_unique<RenderFlex>(RenderFlex::Axis::vertical, RenderFlex::Cross::center,
                                                RenderFlex::MainSize::min);
    centred->addChild(std::make_unique<LabelBox>(title, pixelFont(14), QColor::fromRgba(kGroupBlue), true));
    c.child = std::move(centred);
    setChild(std::move(c).build());
    setHitBehavior(HitBehavior::opaque);
    tap_.onTap = [this] { logger_.d("subdoc title"); };
  }
  void handleEvent(const PointerEvent &e) override {
    if (e.isDown()) tap_.addPointer(e);
  }

 private:
  const ClLogger &logger_;
  TapRecognizer tap_;
};
}  // namespace

std::unique_ptr<RenderBox> VxeGroup::subDocTitle(const QString &title) const {
  return std::make_unique<SubDocTitle>(title, logger_);
}

std::unique_ptr<RenderBox> VxeGroup::foldingBox() {
  // The children's place: a grey rounded box as wide as there is room for, 100 to 400 px.
  // The limits hold the border too.
  auto empty = std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(400, 8));
  auto r = row();
  r->addChild(std::make_unique<RenderConstrainedBox>(BoxConstraints{100, 400, 10, kInfinity},
                                                     bordered(std::move(empty), kGroupGrey, 20)));
  return r;
}

QString blockUpdateNotice(const QString &kind) {
  return ml("Please update your app to access this block type[") + kind + "]";
}

QString blockBrokenText(const QString &kind) {
  return "BROKEN " + kind.toUpper() + " - you can recover it from history page";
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
  return globalRectOf(*this);
}

void VxeGroup::setShown(bool shown) {
  if (!a_.lazy || shown == a_.line->groupShown) return;
  if (run_) {
    run_->showAt(a_.line->parentIndex() - run_->firstIndex(), shown);  // the run drops or builds it
    return;
  }
  a_.line->groupShown = shown;
  build();
}

void VxeGroup::storeHeight(qreal height) {
  VxeLineUi *l = a_.line;
  if (VxeDocUi *doc = l->docUi(); doc && l->groupH < 0 && l->children().empty() && l->parent()) {
    doc->measuredLinesH += height;
    ++doc->measuredLines;
  }
  l->groupH = height;
  if (run_) run_->measuredAt(l->parentIndex() - run_->firstIndex(), height);
}

bool VxeGroup::lazyChildren() const {
  const VxeController *c = env_.scope ? env_.scope->controller() : nullptr;
  return c && c->lazyDisplay();
}

bool VxeGroup::splittable() const {
  return !a_.line->children().empty() && a_.line->attrGetStr(LineAttr::blk).isEmpty();
}

std::vector<LazyGroup *> VxeGroup::childGroups() const {
  std::vector<LazyGroup *> out;
  if (!shown()) return out;
  out.insert(out.end(), childGroups_.begin(), childGroups_.end());
  for (VxeGroupBlock *r : runs_) out.insert(out.end(), r->groups().begin(), r->groups().end());
  return out;
}

std::vector<LazyRange *> VxeGroup::childRanges() const {
  std::vector<LazyRange *> out;
  if (!shown()) return out;
  for (VxeGroupBlock *r : runs_) out.insert(out.end(), r->hiddenRuns().begin(), r->hiddenRuns().end());
  return out;
}

std::optional<qreal> VxeGroup::hiddenChildTop(int i) const {
  if (!shown() || !host()) return std::nullopt;
  // Both lists are in the children's order.
  auto run = std::upper_bound(runs_.begin(), runs_.end(), i,
                              [](int at, const VxeGroupBlock *r) { return at < r->firstIndex(); });
  if (run == runs_.begin()) return std::nullopt;
  const VxeGroupBlock *r = *std::prev(run);
  const int inRun = i - r->firstIndex();
  if (inRun >= r->length()) return std::nullopt;
  const std::vector<VxeHiddenRun *> &boxes = r->hiddenRuns();
  auto box = std::upper_bound(boxes.begin(), boxes.end(), inRun,
                              [](int at, const VxeHiddenRun *b) { return at < b->first(); });
  if (box == boxes.begin()) return std::nullopt;
  const VxeHiddenRun *b = *std::prev(box);
  const int inBox = inRun - b->first();
  if (inBox >= b->count() || b->host() != host()) return std::nullopt;
  return b->localToHost({}).y() + b->heightBefore(inBox);
}

void VxeGroup::build() {
  childGroups_.clear();
  runs_.clear();
  childColumn_ = nullptr;
  bottomGap_ = nullptr;
  clearChildren();
  // A line's own group keeps its picture: a keystroke repaints its line, the others are copied.
  setRepaintBoundary(a_.line->parent() && a_.line->children().empty());
  if (!shown()) {
    markNeedsLayout();
    return;  // the empty box of the last measured height
  }
  if (a_.keyed) a_.line->groupLook = a_.line->outerLook();
  insertChild(a_.view == GroupView::rightTree ? buildRightTree() : buildNormal());
  markNeedsLayout();
}

std::unique_ptr<RenderBox> VxeGroup::paragraph(VxeLineUi *line, const VxeParaOpts &opts) {
  Q_ASSERT(env_.paragraph);
  return env_.paragraph ? env_.paragraph(line, env_, opts) : std::make_unique<RenderBox>();
}

VxeParaOpts VxeGroup::paraOpts() const {
  VxeLineUi *line = a_.line;
  VxeParaOpts o;
  if (line->attrGetInt(LineAttr::toc) == 1) {
    o.level = line->docLevel();
    // A heading is as large as its level makes it, except inside a block, whose cells set sizes.
    if (*o.level > 0 && !blockGetRoot(line)) o.style = VxeTextStyle{.fontSize = line->fontHeight()};
  }
  if (line->attrGetBool(LineAttr::qna))
    if (std::optional<VxeTextStyle> card = qnaQuestionStyle(line->qnaSafe().status)) o.style = card;
  return o;
}

std::shared_ptr<VxeTickKey> VxeGroup::prefixKey() {
  if (!prefixKey_) prefixKey_ = std::make_shared<VxeTickKey>(listTickKeyLabel(*a_.line));
  return prefixKey_;
}

std::unique_ptr<RenderBox> VxeGroup::blockView(const QString &kind) {
  std::unique_ptr<RenderBox> view = env_.blockView ? env_.blockView(a_.line, kind, env_) : nullptr;
  return view ? std::move(view) : blockNotice(kind);
}

std::unique_ptr<RenderBox> VxeGroup::blockLine(const QString &kind) {
  VxeLineUi *line = a_.line;
  line->gapTop = 0;
  if (kind == u"mindmap") {
    auto r = row();
    r->addChild(std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(500, 500),
                                                       bordered(blockView(kind), kGroupBlue, 20)));
    return r;
  }
  if (kind != u"grid2" && kind != u"grid" && kind != u"paper") return blockNotice(kind);
  // A block that fails to build must not take the document with it: its text stays in the
  // history, and the rest of the document builds.
  try {
    auto r = row(RenderFlex::Cross::stretch);
    if (a_.margin) r->addChild(std::make_unique<RenderVxeGap>(a_.margin->left(), std::nullopt, 5, 0));
    if (env_.scope && line->parent()) {
      std::vector<std::unique_ptr<RenderBox>> items;
      listPreWidget(*env_.scope, items, *line, std::nullopt,
                    ListPrefixMetrics{line->lineHeight(), line->fontHeight(), line->gapTop}, prefixKey());
      for (auto &i : items) r->addChild(std::move(i));
    }
    r->addChild(blockView(kind), 1);
    auto col = column();
    col->addChild(std::make_unique<RenderVxeGap>(std::nullopt, line->lineGapG(), 0, 5));
    col->addChild(std::move(r));
    return col;
  } catch (const std::exception &e) {
    logger_.ex("broken " + kind, e);
    return std::make_unique<ErrorTextWidget>(blockBrokenText(kind));
  }
}

std::unique_ptr<RenderBox> VxeGroup::blockNotice(const QString &kind) {
  auto col = column();
  col->addChild(paragraph(a_.line));
  col->addChild(
      std::make_unique<LabelBox>(blockUpdateNotice(kind), pixelFont(14), QColor::fromRgba(kGroupRed), true));
  return bordered(std::move(col), kGroupGrey, 0);
}

std::unique_ptr<RenderBox> VxeGroup::buildNormal() {
  VxeLineUi *line = a_.line;
  const QString blk = line->attrGetStr(LineAttr::blk);
  if (a_.block && !blk.isEmpty()) return blockLine(blk);

  // One column: the gap above the line's paragraph first, then the margin's top, the paragraph
  // and the children.
  auto main = column();
  const bool ownParagraph = line->parent() && line->textCounted();
  if (ownParagraph) {
    qreal gap = 0;
    if (a_.block && !firstInCell(line)) {
      gap = line->lineGapG();
      if (gap != 0) main->addChild(std::make_unique<RenderVxeGap>(std::nullopt, gap, 0, -5));
    }
    line->gapTop = gap;
  }
  if (a_.margin) main->addChild(std::make_unique<RenderVxeGap>(std::nullopt, a_.margin->top(), 0, 5));

  const bool qna = line->attrGetBool(LineAttr::qna);
  const std::optional<QnaCard> card = qna ? std::optional<QnaCard>(QnaCard(env_.scope, line)) : std::nullopt;
  std::unique_ptr<RenderBox> sideStrip;
  std::optional<VxeTextStyle> paraStyle;
  if (ownParagraph) {
    const VxeParaOpts opts = paraOpts();
    paraStyle = opts.style;
    std::unique_ptr<RenderBox> para = paragraph(line, opts);
    if (card)
      main->addChild(card->questionRow(std::move(para)));
    else if (line->isEmpty() && !line->attrGetStr(LineAttr::t).isEmpty() && !line->children().empty())
      sideStrip = std::move(para);
    else
      main->addChild(std::move(para));
  }

  const bool folded = line->isFolded();
  if (folded && VxeTunnel::g().foldingBox()) main->addChild(foldingBox());
  childColumn_ = main.get();
  bottomGap_ = nullptr;
  if (!folded && !line->children().empty() && a_.view != GroupView::oneline) {
    if (line->attrGetInt(LineAttr::toc) == 1 && line->children().front()->isPara())
      main->addChild(std::make_unique<RenderVxeGap>(std::nullopt, 5, 0, -5));
    buildChildren(0, card ? &*card : nullptr);
  }
  if (a_.margin && a_.margin->bottom() > 0)
    bottomGap_ = main->addChild(std::make_unique<RenderVxeGap>(std::nullopt, a_.margin->bottom(), 0, -5));

  std::unique_ptr<RenderBox> result = std::move(main);
  if (sideStrip) {
    auto r = row();
    r->addChild(std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(2, std::nullopt),
                                                       std::move(sideStrip)));
    r->addChild(std::move(result), 1);
    result = std::move(r);
  }
  return withPrefix(std::move(result), paraStyle);
}

void VxeGroup::buildChildren(int from, const QnaCard *card) {
  VxeLineUi *line = a_.line;
  RenderFlex *main = childColumn_;
  const auto &kids = line->children();
  bool answered = false;  // a card's answer is laid out (a card's children are built at once)
  // A card's further children are indented, or stand as grey boxes while the answer is hidden.
  const bool furtherHidden = card && !card->furtherShown();
  const bool lazy = lazyChildren();
  auto place = [&](auto made, bool run) {
    auto *built = made.get();
    main->addChild(card ? card->further(std::move(made), run) : std::move(made));
    return built;
  };
  for (int i = from; i < int(kids.size());) {
    VxeLineUi *child = groupUi(kids[i]);
    if (i == 0 && line->isSubDocRoot() && child->subDoc != line->doc()->rootSubDoc())
      main->addChild(subDocTitle(child->subDoc->title()));
    if (card && !answered && child->isPara()) {
      answered = true;
      std::unique_ptr<VxeGroup> answer;
      if (card->answerOpen(*child)) {
        answer = std::make_unique<VxeGroup>(env_, VxeGroupArgs{.line = child, .prefix = false, .lazy = lazy});
        childGroups_.push_back(answer.get());
      }
      card->addAnswer(*main, *child, std::move(answer));
      ++i;
      continue;
    }
    if (child->isPara()) {
      // Under lazy display a long run is left open: where it ends is found as lazy display
      // reaches into it.
      const int limit = lazy && !card ? kOpenRunAfter : int(kids.size());
      int n = 1;
      while (i + n < int(kids.size()) && n < limit && kids[i + n]->isPara()) ++n;
      if (n == limit && i + n < int(kids.size())) {
        runs_.push_back(place(std::make_unique<VxeGroupBlock>(env_, line, i, n, true, this), true));
        return;
      }
      if (furtherHidden)
        main->addChild(card->further(nullptr, true));
      else
        runs_.push_back(place(std::make_unique<VxeGroupBlock>(env_, line, i, n, lazy), true));
      i += n;
      continue;
    }
    if (furtherHidden)
      main->addChild(card->further(nullptr, false));
    else if (!child->children().empty())
      childGroups_.push_back(
          place(std::make_unique<VxeGroup>(env_, VxeGroupArgs{.line = child, .lazy = lazy}), false));
    else
      place(paragraph(child), false);
    ++i;
  }
}

void VxeGroup::resumeChildren(int from) {
  if (!childColumn_) return;
  // The bottom margin stays last.
  std::unique_ptr<RenderBox> bottom = bottomGap_ ? childColumn_->removeChild(bottomGap_) : nullptr;
  buildChildren(from, nullptr);
  if (bottom) bottomGap_ = childColumn_->addChild(std::move(bottom));
}

std::unique_ptr<RenderBox> VxeGroup::withPrefix(std::unique_ptr<RenderBox> content,
                                                const std::optional<VxeTextStyle> &style) {
  VxeLineUi *line = a_.line;
  const VxeLine *parent = line->parent();
  const bool mainRoot = !parent && line->subDoc == line->doc()->rootSubDoc();
  if (!a_.prefix || !line->isPara() || !line->textCounted() || mainRoot || !parent) return content;
  std::vector<std::unique_ptr<RenderBox>> items;
  if (line->attrGetInt(LineAttr::sp) == -1) {
    if (env_.scope)
      listPreWidget(*env_.scope, items, *line, style,
                    ListPrefixMetrics{line->lineHeight(), line->fontHeight(), line->gapTop}, prefixKey());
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
    auto limited = std::make_unique<RenderConstrainedBox>(BoxConstraints{20, 100, 0, kInfinity},
                                                          paragraph(l, {.level = 0}));
    return std::make_unique<AllowEditClick>(bordered(std::move(limited), color, 5, 3));
  };
  auto r = row();
  r->addChild(node(a_.line, kGroupRed));
  r->addChild(std::make_unique<RenderVxeGap>(20, std::nullopt, 0, 0));
  auto kids = std::make_unique<RenderFlex>(RenderFlex::Axis::vertical, RenderFlex::Cross::start,
                                           RenderFlex::MainSize::min);
  for (VxeLine *c : a_.line->children()) {
    if (!c->children().empty())
      childGroups_.push_back(kids->addChild(
          std::make_unique<VxeGroup>(env_, VxeGroupArgs{.line = groupUi(c), .view = GroupView::rightTree})));
    else
      kids->addChild(node(groupUi(c), kGroupBlue));
    kids->addChild(std::make_unique<RenderVxeGap>(std::nullopt, 10, 0, 0));
  }
  r->addChild(std::move(kids));
  return std::make_unique<CustomDraw>(
      [this](QPainter &p, QPointF offset, RenderBox &box) { paintTreeLinks(p, offset, box); }, std::move(r));
}

void VxeGroup::paintTreeLinks(QPainter &p, QPointF offset, RenderBox &box) const {
  const auto &kids = a_.line->children();
  if (kids.empty()) return;
  // The tree's leaves are bare paragraph views without a group: their paragraph keys find them.
  auto paraOf = [](const VxeLineUi *l) {
    return l->paraKey.current() ? l->paraKey.current()->renderBox() : nullptr;
  };
  RenderBox *own = paraOf(a_.line);
  if (!own) return;
  // Taken in the box's own coordinates: the lines meet the boxes wherever the frame starts.
  auto at = [&box](const RenderBox *b, QPointF local) { return box.hostToLocal(b->localToHost(local)); };
  const QPointF start = at(own, {own->size().width() + 3, own->size().height() / 2});
  p.save();
  p.setPen(QPen(QColor::fromRgba(kGroupBlue), 0));
  for (VxeLine *c : kids) {
    RenderBox *para = paraOf(groupUi(c));
    if (!para) continue;
    p.drawLine(QLineF(start, at(para, {-3, para->size().height() / 2})).translated(offset));
  }
  p.restore();
}

void VxeGroup::performLayout() {
  const BoxConstraints &c = constraints();
  if (RenderBox *b = child()) {
    b->layout(c);
    setSize(b->size());
    return;
  }
  setSize(c.constrain({c.maxWidth, hiddenHeight(*a_.line)}));
}

QSizeF VxeGroup::computeDryLayout(const BoxConstraints &c) const {
  if (const RenderBox *b = child()) return b->dryLayout(c);
  return c.constrain({c.maxWidth, hiddenHeight(*a_.line)});
}

qreal VxeGroup::computeIntrinsic(Intrinsic which, qreal extent) const {
  if (const RenderBox *b = child()) return b->intrinsic(which, extent);
  return isWidth(which) ? 0 : hiddenHeight(*a_.line);
}

// ---- VxeGroupBlock

VxeGroupBlock::VxeGroupBlock(const VxeGroupEnv &env, VxeLineUi *parent, int first, int count, bool lazy,
                             VxeGroup *owner)
    : env_(env),
      parent_(parent),
      owner_(owner),
      first_(first),
      count_(count),
      open_(owner),
      lazy_(lazy),
      heights_(length(), estimatedLineHeight(parent->docUi())) {
  Q_ASSERT(!open_ || lazy_);
  groupUi(parent_->children()[first_])->blockRowKey.attach(this);
  build();
}

VxeGroupBlock::~VxeGroupBlock() {
  if (first_ < int(parent_->children().size()))
    groupUi(parent_->children()[first_])->blockRowKey.detach(this);
  // A line counts as shown only while a run shows it: a run built again starts with all hidden.
  for (int i : shown_)
    if (VxeLineUi *l = lineAt(i)) l->groupShown = false;
}

VxeLineUi *VxeGroupBlock::lineAt(int i) const {
  const int at = first_ + i;
  return at < int(parent_->children().size()) ? groupUi(parent_->children()[at]) : nullptr;
}

void VxeGroupBlock::build() {
  clearChildren();
  groups_.clear();
  hidden_.clear();
  painter_ = nullptr;
  auto r = row();
  if (!parent_->isPara()) r->addChild(std::make_unique<RenderVxeGap>(10, std::nullopt, 5, 0));
  if (length() > 0 && parent_->attrGetStr(LineAttr::t).isEmpty() && !isGroupParent(parent_))
    painter_ = r->addChild(std::make_unique<VxeTreePainter>(env_.scope, parent_, std::vector<VxeLineUi *>{}));
  column_ = r->addChild(column(), 1);
  refill_ = false;
  refill();
  insertChild(std::move(r));
  markNeedsLayout();
}

void VxeGroupBlock::markNeedsRefill() {
  refill_ = true;
  markNeedsLayout();
}

int VxeGroupBlock::length() const {
  return open_ ? int(parent_->children().size()) - first_ : count_;
}

bool VxeGroupBlock::reach(int i) {
  if (i < count_) return true;
  if (!open_) return false;
  const auto &kids = parent_->children();
  const int size = int(kids.size());
  while (count_ <= i && first_ + count_ < size && kids[size_t(first_ + count_)]->isPara()) ++count_;
  if (count_ > i) return true;
  // The run ends here: its last box shrinks to it, and the group builds the children after it.
  open_ = false;
  markNeedsRefill();
  if (first_ + count_ < size) owner_->resumeChildren(first_ + count_);
  return false;
}

void VxeGroupBlock::showAt(int i, bool shown) {
  if (!lazy_ || !reach(i)) return;
  VxeLineUi *l = lineAt(i);
  if (!l) return;
  l->groupShown = shown;
  auto at = std::lower_bound(shown_.begin(), shown_.end(), i);
  const bool listed = at != shown_.end() && *at == i;
  if (shown && !listed) shown_.insert(at, i);
  if (!shown && listed) shown_.erase(at);
  markNeedsRefill();
}

int VxeGroupBlock::visits(int from, int to) const {
  return parent_->childrenBefore(first_ + to).second - parent_->childrenBefore(first_ + from).second;
}

void VxeGroupBlock::measuredAt(int i, qreal height) {
  if (VxeLineUi *l = lineAt(i); l && lazy_)
    heights_.measured(i, height, heights_.perVisit() * std::max(1, l->visitCount()));
}

qreal VxeGroupBlock::hiddenHeightAt(int i) const {
  const VxeLineUi *l = lineAt(i);
  return l ? heights_.perVisit() * std::max(1, l->visitCount()) + heights_.correctionAt(i) : 0;
}

qreal VxeGroupBlock::hiddenHeight(int from, int to) const {
  return heights_.perVisit() * std::max(to - from, visits(from, to)) + heights_.correction(from, to);
}

void VxeGroupBlock::refill() {
  const int n = std::min(length(), int(parent_->children().size()) - first_);
  if (!lazy_) {
    std::vector<VxeLineUi *> lines;
    for (int i = 0; i < n; ++i) {
      VxeLineUi *c = lineAt(i);
      lines.push_back(c);
      groups_.push_back(column_->addChild(std::make_unique<VxeGroup>(env_, VxeGroupArgs{.line = c})));
    }
    if (painter_) painter_->setRun(parent_, std::move(lines));
    return;
  }
  // The groups of children still shown move into the new column as they are: laid out already,
  // they are not laid out again.
  std::unordered_map<const VxeLine *, std::unique_ptr<RenderBox>> kept;
  while (!column_->children().empty()) {
    std::unique_ptr<RenderBox> b = column_->removeChild(column_->children().back().get());
    if (auto *g = dynamic_cast<VxeGroup *>(b.get()); g && g->shown()) kept.emplace(g->line(), std::move(b));
  }
  groups_.clear();
  hidden_.clear();
  std::vector<VxeLineUi *> built;
  int next = 0;  // the first child not placed yet
  auto hide = [&](int to) {
    if (to > next)
      hidden_.push_back(column_->addChild(std::make_unique<VxeHiddenRun>(this, next, to - next)));
  };
  for (int i : shown_) {
    if (i >= n) break;
    hide(i);
    VxeLineUi *c = lineAt(i);
    auto it = kept.find(c);
    std::unique_ptr<RenderBox> g =
        it != kept.end() ? std::move(it->second)
                         : std::make_unique<VxeGroup>(env_, VxeGroupArgs{.line = c, .lazy = true});
    auto *group = static_cast<VxeGroup *>(g.get());
    group->setRun(this);
    groups_.push_back(group);
    column_->addChild(std::move(g));
    built.push_back(c);
    next = i + 1;
  }
  hide(n);
  if (painter_) painter_->setRun(parent_, std::move(built));
}

void VxeGroupBlock::performLayout() {
  if (refill_) {
    refill_ = false;
    refill();
  }
  RenderBox *b = child();
  b->layout(constraints());
  setSize(b->size());
}

qreal VxeGroupBlock::computeIntrinsic(Intrinsic which, qreal extent) const {
  return child()->intrinsic(which, extent);
}

// ---- VxeHiddenRun

QRectF VxeHiddenRun::globalRect() const {
  return globalRectOf(*this);
}

int VxeHiddenRun::count() const {
  return std::max(0, std::min(count_, run_->length() - first_));
}

qreal VxeHiddenRun::heightOf(int i) const {
  return run_->reach(first_ + i) ? run_->hiddenHeightAt(first_ + i) : 0;
}

qreal VxeHiddenRun::heightBefore(int i) const {
  return run_->hiddenHeight(first_, first_ + std::min(i, count()));
}

void VxeHiddenRun::show(int i) {
  run_->showAt(first_ + i, true);
}

void VxeHiddenRun::performLayout() {
  setSize(constraints().constrain({constraints().maxWidth, run_->hiddenHeight(first_, first_ + count())}));
}

qreal VxeHiddenRun::computeIntrinsic(Intrinsic which, qreal extent) const {
  (void)extent;
  return isWidth(which) ? 0 : run_->hiddenHeight(first_, first_ + count());
}
