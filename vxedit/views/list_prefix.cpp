#include "vxedit/views/list_prefix.h"

#include "coui/co_padding.h"
#include "render/render_proxy.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/theme/theme_data.h"
#include "vxedit/views/gap.h"
#include "vxedit/views/label_box.h"
#include "vxedit/views/numbering.h"

namespace {

constexpr qreal kWideMargin = 22;
constexpr qreal kTocIndent = 20;
constexpr qreal kNestedIndent = 10;
constexpr qreal kTickWidth = 14;
constexpr qreal kBulletGap = 5;
constexpr qreal kBlockBulletDrop = 7;

bool isGroupParent(const VxeLine &l) {
  return !l.attrGetStr(LineAttr::doc).isEmpty();
}

QString groupType(const VxeLine &l) {
  return l.attrGetStr(LineAttr::t);
}

bool isToc(const VxeLine &l) {
  return l.attrGetInt(LineAttr::toc) != -1;
}

bool isBlock(const VxeLine &l) {
  return l.attrGetBlock().has_value();
}

bool takesNumber(const VxeLine &l) {
  if (!l.isPara()) return false;
  return (l.attrGetBool(LineAttr::pshow) && !l.isEmpty()) || l.attrGetInt(LineAttr::lc) != -1 || isBlock(l);
}

}  // namespace

int listNumberIndex(const VxeLine &line) {
  if (!takesNumber(line) || !line.parent()) return -1;
  int n = 0;
  for (const VxeLine *sib : line.parent()->children()) {
    if (sib == &line) return n;
    if (takesNumber(*sib) && sib->attrGetInt(LineAttr::sp) == -1) ++n;
  }
  return -1;
}

int listDepth(const VxeLine &line, const QString &type) {
  const bool toc = isToc(line);
  int depth = 0;
  for (const VxeLine *a = line.parent(); a; a = a->parent()) {
    QString t = groupType(*a);
    if (toc && isGroupParent(*a)) {
      t = a->attrGetStr(LineAttr::doc);
      if (t == "doc") t.clear();
    }
    if (t != type) break;
    ++depth;
  }
  return depth;
}

bool prefixFocus(const VxeScope &scope, const VxeLine &line) {
  VxeController *c = scope.controller();
  return scope.editMode().canEdit && c->focus().line == &line && line.attrGetBool(LineAttr::pshow) &&
         line.childrenCount() == 0;
}

std::vector<ListPrefixItem> listPrefixPlan(const VxeScope &scope, const VxeLine &line) {
  using K = ListPrefixItem::Kind;
  std::vector<ListPrefixItem> out;
  const VxeLine *parent = line.parent();
  if (!parent) return out;
  const VxeController *c = scope.controller();
  if (c->docWidth == DocWidth::of("infinite") && parent->isSubDocRoot() &&
      !line.attrGetBool(LineAttr::noLeftMargin))
    out.push_back({K::wideMargin, kWideMargin});
  const bool parentGroup = isGroupParent(*parent);
  if (parentGroup) {
    if (VxeTunnel::g().indentPara() && isToc(line) && parent->parent()) out.push_back({K::space, kTocIndent});
    if (isToc(line)) return out;
  }
  const QString type = groupType(*parent);
  const VxeLine *grand = parent->parent();
  if ((type == "bullet" || type == "list") && grand && isGroupParent(*grand) && groupType(*grand).isEmpty())
    out.push_back({K::space, kNestedIndent});
  if (type.isEmpty()) {
    if (!parentGroup) out.push_back({K::tick, kTickWidth});
  } else if (type == "list") {
    out.push_back({K::tick, kTickWidth});
  } else if (type == "num" || type == "bullet") {
    const int index = listNumberIndex(line);
    if (index == -1 && !prefixFocus(scope, line)) return out;
    ListPrefixItem mark{type == "num" ? K::number : K::bullet};
    mark.depth = std::max(1, listDepth(line, type));
    mark.halfOpacity = index == -1;
    mark.block = isBlock(line);
    if (mark.kind == K::number) mark.text = numberingText(mark.depth, std::max(index, 0));
    out.push_back(mark);
    if (mark.kind == K::bullet) out.push_back({K::space, kBulletGap});
  }
  return out;
}

namespace {

/// Places its child centred across, and centred down or at the top, in a fixed height.
class MarkCell : public RenderProxyBox {
 public:
  MarkCell(qreal height, qreal topPad, bool top, std::unique_ptr<RenderBox> child)
      : RenderProxyBox(std::move(child)), height_(height), topPad_(topPad), top_(top) {}

 protected:
  void performLayout() override {
    RenderBox *c = child();
    c->layout(BoxConstraints::loose({constraints().maxWidth, kInfinity}));
    const QSizeF s = constraints().constrain({c->size().width(), height_});
    const qreal room = s.height() - topPad_ - c->size().height();
    c->setOffset({(s.width() - c->size().width()) / 2, topPad_ + (top_ ? 0 : std::max<qreal>(0, room / 2))});
    setSize(s);
  }
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override {
    return isWidth(which) ? child()->intrinsic(which, extent) : height_;
  }

 private:
  qreal height_, topPad_;
  bool top_;
};

std::unique_ptr<RenderBox> spaceBox(qreal width) {
  return std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(width, std::nullopt));
}

}  // namespace

QString listTickKeyLabel(const VxeLine &line) {
  return "vxeGroup/listPre-" + QString::number(line.uid);
}

void listPreWidget(const VxeScope &scope, std::vector<std::unique_ptr<RenderBox>> &out, const VxeLine &line,
                   const std::optional<VxeTextStyle> &style, const ListPrefixMetrics &metrics,
                   std::shared_ptr<VxeTickKey> tickKey) {
  using K = ListPrefixItem::Kind;
  // The editor's own theme: the host's brightness setting need not be the one the editor shows
  // (a dark setting over a light window gave white numbers on white).
  const VxeController *c = scope.controller();
  const VxeThemeData &theme =
      c && c->theme ? *c->theme : VxeThemeData::fallback(VxeTunnel::g().isDark(), VxeTunnel::g().fontSize());
  const QColor ink = theme.defaultLineTheme.textStyle.color.value_or(Qt::black);
  for (const ListPrefixItem &item : listPrefixPlan(scope, line)) {
    std::unique_ptr<RenderBox> box;
    switch (item.kind) {
      case K::wideMargin:
        // A click into the margin finds the line to its right.
        box = std::make_unique<RenderVxeGap>(item.width, std::nullopt, 5, 0);
        break;
      case K::space:
        box = spaceBox(item.width);
        break;
      case K::tick: {
        // Lines of an editor document are its display lines.
        auto *ui = static_cast<VxeLineUi *>(const_cast<VxeLine *>(&line));
        const bool dash = groupType(*line.parent()) == "list";
        std::shared_ptr<VxeTickKey> key =
            dash ? std::make_shared<VxeTickKey>("group/listPre/list")
                 : (tickKey ? tickKey : std::make_shared<VxeTickKey>(listTickKeyLabel(line)));
        box = std::make_unique<VxeGroupPainter>(ui, std::move(key));
        break;
      }
      case K::number: {
        VxeTextStyle s =
            style ? theme.defaultLineTheme.textStyle.merge(*style) : theme.defaultLineTheme.textStyle;
        s.fontSize = metrics.fontHeight;
        auto text = std::make_unique<LabelBox>(
            item.text, pixelFont(*s.fontSize, s.weight.value_or(QFont::Normal)), s.color.value_or(ink));
        box = std::make_unique<MarkCell>(metrics.lineHeight + metrics.gapTop, metrics.gapTop, item.block,
                                         std::move(text));
        break;
      }
      case K::bullet:
        box = std::make_unique<MarkCell>(metrics.lineHeight + metrics.gapTop,
                                         metrics.gapTop + (item.block ? kBlockBulletDrop : 0), item.block,
                                         std::make_unique<BulletBox>(bulletShape(item.depth), ink));
        break;
    }
    if (item.halfOpacity) box = std::make_unique<OpacityBox>(0.5, std::move(box));
    out.push_back(std::move(box));
  }
}
