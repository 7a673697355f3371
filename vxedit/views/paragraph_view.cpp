#include "vxedit/views/paragraph_view.h"

#include "cobase/clock.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/items/check_box.h"
#include "vxedit/items/click_guard.h"
#include "vxedit/items/icon_table.h"
#include "vxedit/items/item_button.h"
#include "vxedit/theme/theme_data.h"
#include "vxedit/views/label_box.h"
#include "vxedit/views/list_prefix.h"
#include "vxedit/views/numbering.h"
#include "vxedit/views/trailing_controls.h"

namespace {

/// A box of a fixed size that paints one colour (the contents mark).
class MarkBox : public FixedSizeBox {
 public:
  MarkBox(QSizeF s, QColor c) : FixedSizeBox(s), c_(c) {}
  void paint(QPainter &p, QPointF offset) override { p.fillRect(QRectF(offset, size()), c_); }

 private:
  QColor c_;
};

/// Places its child at `offset` inside `width` (the row gives the height).
class PrefixCell : public RenderProxyBox {
 public:
  PrefixCell(qreal width, QPointF at, std::unique_ptr<RenderBox> child)
      : RenderProxyBox(std::move(child)), width_(width), at_(at) {}

 protected:
  void performLayout() override {
    child()->layout(BoxConstraints::loose({width_, constraints().maxHeight}));
    const qreal x = at_.x() >= 0 ? at_.x() : (width_ - child()->size().width()) / 2;
    child()->setOffset({x, at_.y()});
    setSize(constraints().constrain({width_, child()->size().height() + at_.y()}));
  }
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override {
    return isWidth(which) ? width_ : child()->intrinsic(which, extent) + at_.y();
  }

 private:
  qreal width_;
  QPointF at_;
};

}  // namespace

VxeParagraph::VxeParagraph(Args args) : a_(std::move(args)) {
  line()->paraKey.attach(this);
  build();
}

VxeParagraph::~VxeParagraph() {
  line()->paraKey.detach(this);
}

void VxeParagraph::uiRefresh() {
  build();
  markNeedsLayout();
}

std::optional<QColor> VxeParagraph::lineColor(const QString &code, bool dark) {
  if (code.isEmpty()) return std::nullopt;
  if (code == "r") return QColor::fromRgba(dark ? 0xB0F74565 : 0xA0F74565);
  if (code == "b") return QColor::fromRgba(0xB003BAFC);
  if (code == "y") return QColor::fromRgba(0xB0F9AA0C);
  return QColor::fromRgba(0xFF2196F3);
}

void VxeParagraph::build() {
  clearChildren();
  VxeLineUi *l = line();
  const bool toc = l->attrGetInt(LineAttr::toc) != -1;
  const bool check = l->attrGetInt(LineAttr::lc) != -1;
  VxeController *controller = a_.line.scope ? a_.line.scope->controller() : nullptr;
  const VxeThemeData theme = controller ? controller->themeGet() : vxeHostTheme();
  if (toc) {
    const VxeLine *parent = l->parent();
    const QString type = parent ? parent->attrGetStr(LineAttr::t) : QString();
    if (a_.level == 0 && VxeTunnel::g().markToc()) {
      auto mark = std::make_unique<MarkBox>(QSizeF(7, 14), QColor::fromRgba(kTocMark));
      insertChild(std::make_unique<TooltipBox>([] { return ml("Table of content line"); }, std::move(mark)));
      insertChild(std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(3, std::nullopt)));
    } else if (type == "num") {
      const QString text = numberingText(std::max(1, listDepth(*l, "num")), std::max(0, listNumberIndex(*l)));
      VxeTextStyle s = a_.line.style ? theme.defaultLineTheme.textStyle.merge(*a_.line.style)
                                     : theme.defaultLineTheme.textStyle;
      auto label = std::make_unique<LabelBox>(
          text, pixelFont(s.fontSize.value_or(14), s.weight.value_or(400)), s.color.value_or(Qt::black));
      const qreal w = label->maxIntrinsicWidth(kInfinity);
      insertChild(std::make_unique<PrefixCell>(w, QPointF(0, l->containsAscii() ? 2 : 0), std::move(label)));
    } else if (type == "bullet") {
      auto bullet = std::make_unique<BulletBox>(bulletShape(std::max(1, listDepth(*l, "bullet"))), Qt::black);
      insertChild(std::make_unique<PrefixCell>(20, QPointF(-1, (l->lineHeight() - kBulletSize) / 2),
                                               std::move(bullet)));
    } else if (type == "list") {
      std::vector<std::unique_ptr<RenderBox>> tick;
      if (a_.line.scope)
        listPreWidget(*a_.line.scope, tick, *l, a_.line.style, {l->lineHeight(), l->fontHeight(), 0});
      for (auto &t : tick)
        if (!dynamic_cast<RenderConstrainedBox *>(t.get())) insertChild(std::move(t));
    }
  }
  if (check) insertChild(checkBox());
  prefixCount_ = children().size();
  VxeLineWArgs lineArgs = a_.line;
  if (!lineArgs.padding)
    lineArgs.padding = VxeThemeData::fallback(VxeTunnel::g().isDark()).defaultLineTheme.padding;
  auto body = std::make_unique<VxeLineW>(lineArgs);
  insertChild(std::move(body));
  if (l->side().cmts && !l->side().cmts->empty()) {
    ItemButtonSpec spec;
    spec.icon = *materialGlyph("comment");
    spec.iconBox = 15;
    spec.style.border.reset();
    spec.style.text = QColor::fromRgba(0xFF9E9E9E);
    auto button = std::make_unique<ItemButton>(spec);
    VxeScope *scope = a_.line.scope;
    button->onPressed = [scope, l](Qt::KeyboardModifiers) {
      if (!scope) return;
      VxeController *c = scope->controller();
      c->commentShow = !c->commentShow;
      c->notiGroupRefresh(l->doc()->root());
    };
    insertChild(preventEditClick(std::move(button)));
  }
}

std::unique_ptr<RenderBox> VxeParagraph::checkBox() {
  VxeLineUi *l = line();
  const std::optional<std::string> sr = l->styleGetRange(0, -1, "sr");
  const bool struck = sr && !sr->empty();
  CheckBoxColors colors{VxeThemeData::fallback(VxeTunnel::g().isDark()).checkBoxColor,
                        struck ? std::optional<QColor>(QColor::fromRgba(kStruckBorder)) : std::nullopt};
  auto box =
      std::make_unique<VxeCheckBox>(l->attrGetBool(LineAttr::lc3), int(l->attrGetInt(LineAttr::lc)), colors);
  box->onChanged = [this](std::optional<bool> v) { checkChanged(v); };
  std::unique_ptr<RenderBox> w =
      std::make_unique<LongPressBox>([this] { checkLongPressed(); }, std::move(box));
  const qint64 ts = l->attrGetInt(LineAttr::lcTs);
  if (ts >= 1)
    w = std::make_unique<TooltipBox>([ts] { return ts2str(QDateTime::fromSecsSinceEpoch(ts)); },
                                     std::move(w));
  auto cell = std::make_unique<PrefixCell>(15, QPointF(-1, (l->lineHeight() - VxeCheckBox::kSide - 2) / 2),
                                           std::move(w));
  auto padded =
      std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(20, std::nullopt), std::move(cell));
  return preventEditClick(std::move(padded));
}

void VxeParagraph::changeStamp() {
  line()->markingModifiedSet();
  line()->subDoc->changeMark();
}

void VxeParagraph::checkChanged(std::optional<bool> value) {
  VxeScope *scope = a_.line.scope;
  if (!scope || !scope->editMode().canEdit) return;
  VxeLineUi *l = line();
  const int lc = checkStateOf(l->attrGetBool(LineAttr::lc3), value);
  const qint64 undo = l->doc()->genUndoUid();
  const int caret = scope->controller()->selection().extent;
  lineAttrSet(l, "lc", lc, undo, caret);
  lineAttrSet(l, "lcTs", CoClock::nowSec(), undo, caret);
  l->updateMts();
  changeStamp();
  if (VxeLineViewState *group = l->groupKey.current())
    group->uiRefresh();
  else
    uiRefresh();
}

void VxeParagraph::checkLongPressed() {
  VxeLineUi *l = line();
  const qint64 undo = l->doc()->genUndoUid();
  const int caret = a_.line.scope ? a_.line.scope->controller()->selection().extent : 0;
  const bool tri = l->attrGetBool(LineAttr::lc3);
  lineAttrSet(l, "lc3", !tri, undo, caret);
  lineAttrSet(l, "lc", tri ? 0 : 2, undo, caret);
  changeStamp();
  uiRefresh();
}

void VxeParagraph::performLayout() {
  const BoxConstraints &c = constraints();
  // The line's view takes what the prefix leaves; every item is as tall as the tallest.
  qreal prefixW = 0;
  for (size_t i = 0; i < prefixCount_; ++i) prefixW += child(i)->maxIntrinsicWidth(kInfinity);
  qreal trailingW = 0;
  for (size_t i = prefixCount_ + 1; i < children().size(); ++i)
    trailingW += child(i)->maxIntrinsicWidth(kInfinity);
  RenderBox *body = child(prefixCount_);
  const qreal bodyW = std::max<qreal>(0, c.maxWidth - prefixW - trailingW);
  qreal itemsH = 0;
  for (size_t i = 0; i < children().size(); ++i)
    if (i != prefixCount_) itemsH = std::max(itemsH, child(i)->maxIntrinsicHeight(kInfinity));
  // The text is laid out once, at least as tall as the items and free to be taller: laid out
  // again at a fixed height it would keep that height when its own text wraps onto a new row.
  body->layout(
      BoxConstraints{bodyW < kInfinity ? bodyW : 0, bodyW, std::min(itemsH, c.maxHeight), c.maxHeight});
  const qreal h = body->size().height();
  qreal x = 0;
  for (size_t i = 0; i < children().size(); ++i) {
    RenderBox *ch = child(i);
    if (i != prefixCount_) {
      const qreal w = ch->maxIntrinsicWidth(kInfinity);
      ch->layout(BoxConstraints{w, w, h, h});
    }
    ch->setOffset({x, 0});
    x += ch->size().width();
  }
  setSize(c.constrain({c.maxWidth < kInfinity ? c.maxWidth : x, h}));
}

QSizeF VxeParagraph::computeDryLayout(const BoxConstraints &c) const {
  return c.constrain({c.maxWidth < kInfinity ? c.maxWidth : computeIntrinsic(Intrinsic::maxWidth, kInfinity),
                      computeIntrinsic(Intrinsic::maxHeight, c.maxWidth)});
}

qreal VxeParagraph::computeIntrinsic(Intrinsic which, qreal extent) const {
  qreal v = 0;
  for (const auto &ch : children())
    v = isWidth(which) ? v + ch->intrinsic(which, kInfinity) : std::max(v, ch->intrinsic(which, extent));
  return v;
}

void VxeParagraph::paint(QPainter &p, QPointF offset) {
  const QRectF r(offset, size());
  if (dropOver_)
    p.fillRect(r, QColor::fromRgba(kDropFill));
  else if (const std::optional<QColor> fill =
               lineColor(line()->attrGetStr(LineAttr::lineCr), VxeTunnel::g().isDark()))
    p.fillRect(r, *fill);
  RenderBox::paint(p, offset);
  if (dropOver_) p.fillRect(QRectF(r.left(), r.bottom() - 5, 200, 5), QColor::fromRgba(kDropBar));
}

std::optional<Semantics> VxeParagraph::semantics() const {
  return Semantics{"knowLines/" + QString::number(line()->uid), line()->text()};
}

// ---------------------------------------------------------------- dropped lines

std::optional<qint64> VxeParagraph::droppedLineUid(const QString &payload) {
  const QStringList parts = payload.split(u'/');
  if (parts.size() < 2) return std::nullopt;
  bool ok = false;
  const qint64 uid = parts[1].toLongLong(&ok);
  return ok ? std::optional<qint64>(uid) : std::nullopt;
}

bool VxeParagraph::willAccept(const QString &payload) {
  // A document that may not be edited takes no moves.
  if (payload.isEmpty() || !a_.line.scope || !a_.line.scope->editMode().canEdit) return false;
  const std::optional<qint64> uid = droppedLineUid(payload);
  if (!uid) {
    cuDevE("vxePara", QStringLiteral("willAccept"),
           std::runtime_error("not a dragged line[" + payload.left(40).toStdString() + "]"));
    return false;
  }
  return *uid != line()->uid;
}

void VxeParagraph::dropHover(bool over) {
  if (dropOver_ == over) return;
  dropOver_ = over;
  markNeedsPaint();
}

void VxeParagraph::acceptDrop(const QString &payload) {
  try {
    VxeController *c = a_.line.scope->controller();
    VxeLine *moved = c->doc->lineByUid(*droppedLineUid(payload));
    VxeLine *parent = line()->parent();
    if (!moved || !parent) throw std::runtime_error("no line to move here");
    // The place is counted after the moved line has left its old one.
    int pos = line()->parentIndex() + 1;
    if (moved->parent() == parent && moved->parentIndex() < line()->parentIndex()) --pos;
    moved->opChangeParent(parent, c->doc->genUndoUid(), pos);
    UpdateSelOpt opt;
    opt.refreshAll = true;
    c->updateSelection(TextSelection::collapsed(moved->docOffset()), opt);
  } catch (const std::exception &e) {
    cuDevE("vxePara", QStringLiteral("accept"), e);
  }
}
