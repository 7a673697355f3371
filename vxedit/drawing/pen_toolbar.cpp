#include "vxedit/drawing/pen_toolbar.h"

#include <QPainter>

#include "render/press_stamp.h"
#include "render/recognizers.h"
#include "vxedit/drawing/pen_layer.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/views/label_box.h"

namespace {

/// One round button (a raised rounded square while `selected`, and a shadow while `raised`):
/// an icon, or a dot of `dot` diameter (a ring while `ring`), on its fill. A tap runs `onTap`.
class PenButton : public RenderBox {
 public:
  struct Look {
    std::optional<IconGlyph> icon;
    QColor fill = QColor::fromRgba(PenToolbar::kButtonFill);
    QColor ink = QColor::fromRgba(PenToolbar::kIconColor);
    qreal dot = 0;
    bool ring = false;
    bool selected = false;
    bool raised = false;
  };
  PenButton(Look look, std::function<void()> onTap) : look_(std::move(look)) {
    setHitBehavior(HitBehavior::opaque);
    tap_.onTap = std::move(onTap);  // the action's rebuild takes this button away
  }
  void handleEvent(const PointerEvent &e) override {
    if (!e.isDown()) return;
    PressStamp::take(e.timeStampUs);
    tap_.addPointer(e);
  }
  std::optional<Qt::CursorShape> cursor() const override { return Qt::PointingHandCursor; }
  void paint(QPainter &p, QPointF offset) override {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(offset, size());
    if (look_.raised || look_.selected) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, 40));
      p.drawRoundedRect(r.translated(0, 2), look_.selected ? 8 : r.width() / 2,
                        look_.selected ? 8 : r.height() / 2);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(look_.fill);
    if (look_.selected)
      p.drawRoundedRect(r, 8, 8);
    else
      p.drawEllipse(r);
    if (look_.dot > 0) {
      const QRectF d(r.center() - QPointF(look_.dot, look_.dot) / 2, QSizeF(look_.dot, look_.dot));
      p.setPen(look_.ring ? QPen(Qt::black, 1) : Qt::NoPen);
      p.setBrush(look_.ring ? QBrush(Qt::NoBrush) : QBrush(look_.ink));
      p.drawEllipse(d);
    } else if (look_.icon) {
      paintIcon(p, *look_.icon, r.center() - QPointF(kIconSize, kIconSize) / 2, kIconSize, look_.ink);
    }
    p.restore();
  }

 protected:
  void performLayout() override { setSize({PenToolbar::kButton, PenToolbar::kButton}); }
  qreal computeIntrinsic(Intrinsic, qreal) const override { return PenToolbar::kButton; }

 private:
  static constexpr qreal kIconSize = 18;
  Look look_;
  TapRecognizer tap_;
};

/// The thin line between the colours and the widths.
class PenDivider : public RenderBox {
 public:
  void paint(QPainter &p, QPointF offset) override {
    p.fillRect(QRectF(offset + QPointF(4, 0), QSizeF(size().width() - 8, 1)),
               QColor::fromRgba(PenToolbar::kIconColor));
  }

 protected:
  void performLayout() override { setSize({PenToolbar::kButton, 1}); }
  qreal computeIntrinsic(Intrinsic which, qreal) const override {
    return isWidth(which) ? PenToolbar::kButton : 1;
  }
};

}  // namespace

PenToolbar::PenToolbar(std::shared_ptr<PenWidgetState> pen, std::function<void()> onRebuild)
    : pen_(std::move(pen)), onRebuild_(std::move(onRebuild)) {
  rebuild();
}

void PenToolbar::rebuild() {
  clearChildren();
  tooltips_.clear();
  PenWidgetState &pen = *pen_;
  auto add = [&](QString tip, PenButton::Look look, std::function<void()> act) {
    tooltips_.push_back(tip);
    auto button = std::make_unique<PenButton>(std::move(look),
                                              [this, act = std::move(act), alive = BoxPtr<RenderBox>(this)] {
                                                if (!alive) return;
                                                act();
                                                rebuild();
                                              });
    if (tip.isEmpty())
      insertChild(std::move(button));
    else
      insertChild(std::make_unique<TooltipBox>([tip] { return tip; }, std::move(button)));
  };
  add(QStringLiteral("Pen Toolbar"), {.icon = materialGlyph("edit"), .raised = pen.active()}, [this] {
    pen_->setActive();
    if (onRebuild_) onRebuild_();
  });
  if (pen.active()) {
    add(QStringLiteral("Clear"),
        {.icon = materialGlyph("close"), .fill = QColor::fromRgba(kIconColor), .ink = Qt::white},
        [this] { pen_->clear(); });
    const bool all = pen.mode() == PenPointerMode::all;
    add(QStringLiteral("Switch drawing mode to ") +
            (all ? QStringLiteral("pen only") : QStringLiteral("all pointers")),
        {.icon = materialGlyph(all ? "touch_app" : "do_not_touch")}, [this, all] {
          pen_->setAllowedPointersMode(all ? PenPointerMode::penOnly : PenPointerMode::all);
          if (onRebuild_) onRebuild_();
        });
    add(QStringLiteral("Erase"), {.icon = materialGlyph("remove"), .selected = !pen.drawing()},
        [this] { pen_->chooseEraser(); });
    for (QRgb c : kColors)
      add(QString(), {.fill = QColor::fromRgba(c), .selected = pen.drawing() && pen.color() == c},
          [this, c] { pen_->setColor(c); });
    tooltips_.push_back(QString());
    insertChild(std::make_unique<PenDivider>());
    for (double w : PenWidgetState::widths)
      add(QString(),
          {.ink = QColor::fromRgba(pen.color()),
           .dot = 2 * w,
           .ring = !pen.drawing(),
           .raised = pen.selectedWidth() == w},
          [this, w] { pen_->setSelectedWidth(w); });
  }
  markNeedsLayout();
}

std::vector<QString> PenToolbar::tooltips() const {
  return tooltips_;
}

void PenToolbar::performLayout() {
  qreal y = 0;
  for (const auto &c : children()) {
    c->layout(BoxConstraints::loose({kButton, kButton}));
    c->setOffset({0, y});
    y += c->size().height() + kGap;
  }
  setSize(constraints().constrain({kButton, std::max<qreal>(0, y - kGap)}));
}

qreal PenToolbar::computeIntrinsic(Intrinsic which, qreal) const {
  if (isWidth(which)) return kButton;
  qreal h = 0;
  for (const auto &c : children()) h += c->intrinsic(which, kButton) + kGap;
  return std::max<qreal>(0, h - kGap);
}
