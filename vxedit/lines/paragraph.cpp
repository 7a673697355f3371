#include "vxedit/lines/paragraph.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "render/render_proxy.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/controller/tunnel.h"

namespace {

/// The character format and the font of a text style, kept for the styles met last. A rebuild
/// that meets its styles again (every keystroke, every new line in the same look) gets the same
/// shared objects: no font is detached and Qt's format lookup finds the format's hash made.
struct StyleLook {
  VxeTextStyle style;
  QFont base;  // the application font the font was made from
  QTextCharFormat format;
  QFont font;
};

StyleLook makeLook(const VxeTextStyle &s, const QFont &base) {
  StyleLook l{s, base, {}, base};
  if (s.fontSize) l.format.setProperty(QTextFormat::FontPixelSize, std::max(1, qRound(*s.fontSize)));
  if (s.weight) l.format.setFontWeight(*s.weight);
  if (s.italic) l.format.setFontItalic(*s.italic);
  if (s.color) l.format.setForeground(*s.color);
  if (s.family) l.format.setFontFamilies({*s.family});
  l.font.setPixelSize(std::max(1, qRound(s.fontSize.value_or(14))));
  if (s.weight) l.font.setWeight(QFont::Weight(*s.weight));
  if (s.italic) l.font.setItalic(*s.italic);
  if (s.family) l.font.setFamilies({*s.family});
  return l;
}

const StyleLook &lookOf(const VxeTextStyle &s) {
  constexpr size_t kKept = 16;
  thread_local std::vector<StyleLook> kept;
  const QFont base;  // a changed application font makes every look anew
  for (const StyleLook &l : kept)
    if (l.style == s && l.base == base) return l;
  if (kept.size() == kKept) kept.erase(kept.begin());
  kept.push_back(makeLook(s, base));
  return kept.back();
}

int tabsIn(const QString &t, int count) {
  count = std::clamp(count, 0, int(t.size()));
  return int(std::count(t.begin(), t.begin() + count, u'\t'));
}

/// A box of a fixed size with nothing to paint: the stand-in of an inline view.
class PlaceholderBox : public RenderBox {
 public:
  explicit PlaceholderBox(QSizeF s) : want_(s) {}

 protected:
  void performLayout() override { setSize(constraints().constrain(want_)); }
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.constrain(want_); }
  qreal computeIntrinsic(Intrinsic which, qreal) const override {
    return isWidth(which) ? want_.width() : want_.height();
  }

 private:
  QSizeF want_;
};

}  // namespace

// ---------------------------------------------------------------- mapping functions

int para2plain(const QString &text, int r, const VxePosLen::List *records) {
  int c = 0, n = 0, k = 0;
  const int length = int(text.size());
  while (c < r && n < length) {
    if (records)
      for (const VxePosLen &rec : *records)
        if (rec.pos == c) k += int(rec.len) - 1;
    if (n + k >= length) break;
    if (text[n + k] == u'\t') c += std::min(3, r - c - 1);
    ++c;
    ++n;
  }
  return std::min(n + k, length);
}

TextSelection selectionRestrict(int from, int to, TextSelection sel) {
  sel.base = std::clamp(sel.base, from, to) - from;
  sel.extent = std::clamp(sel.extent, from, to) - from;
  return sel;
}

std::optional<std::vector<QRectF>> mergeTextBox(const std::vector<QRectF> &rects) {
  if (rects.empty()) return std::nullopt;
  std::vector<QRectF> out;
  for (const QRectF &r : rects) {
    if (!out.empty() && out.back().top() == r.top())
      out.back().setBottomRight(QPointF(std::max(out.back().right(), r.right()), r.bottom()));
    else
      out.push_back(r);
  }
  return out;
}

TextRange wordBoundary(const QString &t, int i) {
  static const QString separators = QStringLiteral(" \t[](),.@+/\\:|");
  const int n = int(t.size());
  int start = 0, end = n;
  for (int j = std::min(i - 1, n - 1); j >= 0; --j)
    if (separators.contains(t[j])) {
      start = j + 1;
      break;
    }
  for (int j = std::max(i + 1, 0); j < n; ++j)
    if (separators.contains(t[j])) {
      end = j;
      break;
    }
  return {std::max(start, 0), std::min(end, n)};
}

std::unique_ptr<RenderBox> vxeInlinePlaceholder(const VxeTextSpan &s, qreal fontSize) {
  const qreal size = s.kind == VxeSpanKind::item && s.itemFontSize > 0 ? s.itemFontSize : fontSize;
  qreal width = size;
  if (s.kind == VxeSpanKind::subRun) {
    int chars = 0;
    for (const VxeTextSpan &c : s.children) chars += int(c.text.size());
    width = chars * size * 0.6;
  }
  return std::make_unique<PlaceholderBox>(QSizeF(width, size * 1.25));
}

// ---------------------------------------------------------------- the paragraph

RenderVxeParagraph::RenderVxeParagraph(VxeParaContent content, VxeInlineFactory inlines)
    : c_(std::move(content)), inlines_(std::move(inlines)) {
  rebuildInlines();
}

void RenderVxeParagraph::rebuildInlines() {
  clearChildren();
  const qreal fontSize = c_.span.style.fontSize.value_or(14);
  for (const VxeTextSpan &s : c_.span.children) {
    if (s.kind == VxeSpanKind::text) continue;
    std::unique_ptr<RenderBox> box = inlines_ ? inlines_(s) : nullptr;
    insertChild(box ? std::move(box) : vxeInlinePlaceholder(s, fontSize));
  }
  textDirty_ = true;
}

void RenderVxeParagraph::setContent(VxeParaContent content) {
  const bool spanChanged =
      content.span.children.size() != c_.span.children.size() ||
      !std::equal(content.span.children.begin(), content.span.children.end(), c_.span.children.begin(),
                  [](const VxeTextSpan &a, const VxeTextSpan &b) {
                    // a control's text names what it shows
                    return a.kind == b.kind && a.text == b.text && a.style == b.style && a.start == b.start &&
                           a.end == b.end && a.item == b.item;
                  }) ||
      !(content.span.style == c_.span.style) || content.align != c_.align;
  // The same content again (a code line's highlighting that confirms what it shows) keeps the
  // layout, the picture and the selection boxes made for them.
  if (!spanChanged && content.line == c_.line && content.start == c_.start && content.len == c_.len &&
      content.decos == c_.decos && content.posLen == c_.posLen && content.highlight == c_.highlight)
    return;
  selRects_.reset();
  selFor_.reset();
  c_ = std::move(content);
  if (spanChanged) {
    rebuildInlines();
    markNeedsLayout();
  } else {
    markNeedsPaint();
  }
}

QString RenderVxeParagraph::paraText() const {
  return c_.line ? c_.line->text().mid(c_.start, c_.len) : QString();
}

int RenderVxeParagraph::docStart() const {
  return (c_.line ? c_.line->docOffset() : 0) + c_.start;
}

bool RenderVxeParagraph::isDark() const {
  return VxeTunnel::g().isDark();
}

std::vector<QSizeF> RenderVxeParagraph::inlineSizes(qreal maxWidth, bool dry) const {
  std::vector<QSizeF> sizes;
  const BoxConstraints c{0, maxWidth, 0, kInfinity};
  for (const auto &child : children()) {
    if (dry) {
      sizes.push_back(child->dryLayout(c));
    } else {
      child->layout(c);
      sizes.push_back(child->size());
    }
  }
  return sizes;
}

void RenderVxeParagraph::ensureText(const std::vector<QSizeF> &sizes) const {
  if (!textDirty_ && sizes == builtSizes_) return;
  fillText(text_, sizes);
  textEnd_ = int(text_.text().size()) -
             int(std::count_if(c_.span.children.begin(), c_.span.children.end(),
                               [](const VxeTextSpan &s) { return s.kind == VxeSpanKind::control; }));
  builtSizes_ = sizes;
  textDirty_ = false;
}

void RenderVxeParagraph::measureInto(ParaText &painter) const {
  fillText(painter, builtSizes_.empty() ? inlineSizes(kInfinity, true) : builtSizes_);
}

void RenderVxeParagraph::fillText(ParaText &t, const std::vector<QSizeF> &sizes) const {
  QString text;
  QList<QTextLayout::FormatRange> formats;
  for (const VxeTextSpan &s : c_.span.children) {
    const QString piece = s.kind == VxeSpanKind::text ? s.text : QString(QChar::ObjectReplacementCharacter);
    if (piece.isEmpty()) continue;
    formats.push_back({int(text.size()), int(piece.size()), lookOf(c_.span.style.merge(s.style)).format});
    text += piece;
  }
  t.setContent(text, formats, lookOf(c_.span.style).font, sizes, c_.align);
}

void RenderVxeParagraph::performLayout() {
  const BoxConstraints &c = constraints();
  ensureText(inlineSizes(c.maxWidth, false));
  // As wide as the text's longest unwrapped row, within the constraints; a tight width is taken
  // as it is, without measuring.
  const qreal w = c.minWidth >= c.maxWidth
                      ? c.maxWidth
                      : c.constrainWidth(std::min(c.maxWidth, std::ceil(text_.maxContentWidth())));
  text_.layout(w);
  setSize(c.constrain({w, text_.height()}));
  for (size_t i = 0; i < children().size(); ++i) child(i)->setOffset(text_.placeholderOffset(i));
  if (onLaidOut) onLaidOut(size().height());
}

QSizeF RenderVxeParagraph::computeDryLayout(const BoxConstraints &c) const {
  ensureText(inlineSizes(c.maxWidth, true));
  const qreal w = c.minWidth >= c.maxWidth
                      ? c.maxWidth
                      : c.constrainWidth(std::min(c.maxWidth, std::ceil(text_.maxContentWidth())));
  return c.constrain({w, text_.heightAt(w)});
}

qreal RenderVxeParagraph::computeIntrinsic(Intrinsic which, qreal extent) const {
  ensureText(inlineSizes(kInfinity, true));
  switch (which) {
    case Intrinsic::minWidth:
      return text_.minContentWidth();
    case Intrinsic::maxWidth:
      return text_.maxContentWidth();
    default:
      return text_.heightAt(extent);
  }
}

// ---------------------------------------------------------------- offsets

QPointF RenderVxeParagraph::getOffsetForCaret(TextPosition pos, QRectF) {
  if (!c_.line) return {0, 0};
  const int p = std::clamp(pos.offset - docStart(), 0, c_.len);
  // The tabs before the caret widen it, whatever controls follow the text.
  int w = p + 3 * tabsIn(paraText(), p);
  if (c_.posLen) w = int(VxePosLen::minus(*c_.posLen, w));
  return text_.caretOffset(w, pos.affinity == TextAffinity::upstream);
}

TextPosition RenderVxeParagraph::getPositionForOffset(QPointF point) {
  auto [r, upstream] = text_.positionForPoint(point);
  // A point on a trailing control (or past it) is the end of the text: they take no position.
  r = std::min(r, textEnd_);
  const int q = para2plain(paraText(), r, c_.posLen ? &*c_.posLen : nullptr);
  return {docStart() + q, upstream ? TextAffinity::upstream : TextAffinity::downstream};
}

qreal RenderVxeParagraph::getFullHeightForCaret(TextPosition pos) {
  int o = pos.offset;
  if (c_.posLen) o = int(VxePosLen::minus2(*c_.posLen, o)) - c_.start;
  return text_.caretHeight(o).value_or(kNoMetricsCaretHeight);
}

TextRange RenderVxeParagraph::getWordBoundary(TextPosition pos) {
  const QString t = paraText();
  const int s = docStart();
  const TextRange r = wordBoundary(t, std::clamp(pos.offset - s, 0, int(t.size())));
  return {r.start + s, r.end + s};
}

bool RenderVxeParagraph::intersectsWithSelection(const TextSelection &sel) const {
  const int s = docStart(), e = s + c_.len;
  return !(sel.end() < s || e < sel.start());
}

int RenderVxeParagraph::tabPlus(int b) const {
  const QString t = paraText();
  b = std::clamp(b, 0, int(t.size()) + 3 * tabsIn(t, int(t.size())));
  int k = 0, tabs = 0;
  for (int i = 0; i < b; ++i) {
    if (c_.posLen)
      for (const VxePosLen &r : *c_.posLen)
        if (i == r.pos + 1) k += int(r.len) - 1;
    if (i + k >= t.size()) break;
    if (t[i + k] == u'\t') ++tabs;
  }
  return b + 3 * tabs;
}

std::optional<TextSelection> RenderVxeParagraph::getLocalSelection(const TextSelection &sel) const {
  if (!intersectsWithSelection(sel)) return std::nullopt;
  TextSelection l = selectionRestrict(docStart(), docStart() + c_.len, sel);
  if (c_.start != 0) return l;
  if (c_.posLen) {
    const bool forward = l.base < l.extent;
    l.base = int(VxePosLen::minus3(*c_.posLen, l.base, forward));
    l.extent = int(VxePosLen::minus3(*c_.posLen, l.extent, forward));
    if (l.extent - l.base == 1)
      for (const VxePosLen &r : *c_.posLen)
        if (r.pos == l.base) return std::nullopt;
  }
  l.base = tabPlus(l.base);
  l.extent = tabPlus(l.extent);
  return l;
}

TextSelection RenderVxeParagraph::trimSelection(TextSelection l) const {
  const QString t = paraText();
  const int limit = std::min(c_.len + 3 * tabsIn(t, int(t.size())), int(text_.text().size()));
  l.base = std::min(l.base, limit);
  l.extent = std::min(l.extent, limit);
  return l;
}

int RenderVxeParagraph::para2plainSelf(int rendered) const {
  return para2plain(paraText(), rendered, c_.posLen ? &*c_.posLen : nullptr);
}

std::vector<TextBox> RenderVxeParagraph::getEndpointsForSelection(const TextSelection &sel) {
  const std::optional<TextSelection> l = getLocalSelection(sel);
  if (!l) return {};
  std::vector<TextBox> out;
  if (!l->isCollapsed()) {
    const TextSelection t = trimSelection(*l);
    for (const QRectF &r : text_.boxesForRange(t.start(), t.end())) out.push_back({r});
    return out;
  }
  const QRectF proto(0, 0, 3, getFullHeightForCaret({0}));
  const int s = docStart();
  const QPointF o = getOffsetForCaret({std::clamp(sel.extent, s, s + c_.len), sel.affinity}, proto);
  out.push_back({QRectF(o.x(), o.y(), 0, proto.height())});
  return out;
}

// ---------------------------------------------------------------- painting

void RenderVxeParagraph::paint(QPainter &p, QPointF offset) {
  if (c_.highlight && !c_.highlight->isEmpty() && c_.line) {
    const QString hay = c_.line->text().toLower(), needle = c_.highlight->toLower();
    const int base = c_.line->docOffset();
    for (qsizetype at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + needle.size())) {
      const qreal x1 = getOffsetForCaret({base + int(at)}, QRectF(0, 0, 1, 1)).x();
      const qreal x2 = getOffsetForCaret({base + int(at + needle.size())}, QRectF(0, 0, 1, 1)).x();
      p.fillRect(QRectF(offset + QPointF(x1, 0), offset + QPointF(x2, 20)), QColor::fromRgba(kHighlight));
    }
  }
  text_.draw(p, offset);
  RenderBox::paint(p, offset);
  if (c_.line && c_.line->attrGetInt(LineAttr::sp) != -1) {
    const int base = c_.line->docOffset();
    QPen pen(QColor::fromRgba(kSeparator));
    pen.setWidthF(1);
    p.save();
    p.setPen(pen);
    const qreal y = offset.y() + size().height() / 2 + 1;
    const qreal endX =
        getOffsetForCaret({base + c_.line->length()}, QRectF(0, 0, 1, 1)).x() + (c_.line->isEmpty() ? 0 : 5);
    p.drawLine(QPointF(offset.x() + endX, y), QPointF(offset.x() + size().width(), y));
    if (c_.line->attrGetStr(LineAttr::ha) != u"l") {
      const qreal startX = getOffsetForCaret({base}, QRectF(0, 0, 1, 1)).x() - 5;
      p.drawLine(QPointF(offset.x(), y), QPointF(offset.x() + startX, y));
    }
    p.restore();
  }
}

void RenderVxeParagraph::paintSelection(QPainter &p, QPointF offset, const TextSelection &sel, QColor color,
                                        bool suppressed) {
  struct Stroke {
    QPointF from, to;
    QColor color;
    qreal width;
  };
  std::vector<Stroke> deferred;
  if (c_.decos) {
    if (needsLayout() && constraints().maxWidth > 0) layout(constraints());
    const QColor fallback = isDark() ? QColor(Qt::white) : QColor(Qt::black);
    for (const VxeTextDeco &d : *c_.decos) {
      const auto rects = mergeTextBox(text_.boxesForRange(d.start, d.end));
      if (!rects) continue;
      const QColor c = d.color.value_or(fallback);
      for (QRectF r : *rects) {
        r.translate(offset);
        switch (d.type) {
          case VxeDecoType::bg:
            p.fillRect(r.adjusted(-1, -1, 1, 1), c);
            break;
          case VxeDecoType::roundBox: {
            QPainterPath path;
            path.addRoundedRect(r.adjusted(-1, -1, 1, 1).translated(d.xShift, 0), 5, 5);
            p.fillPath(path, c);
            break;
          }
          case VxeDecoType::underline:
            deferred.push_back({r.bottomLeft(), r.bottomRight(), c, 0.8});
            break;
          case VxeDecoType::strikethrough:
            deferred.push_back(
                {QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()), c, 1.0});
            break;
        }
      }
    }
  }
  if (!suppressed) {
    if (const std::optional<TextSelection> l = getLocalSelection(sel)) {
      if (selFor_ != sel || selWidth_ != size().width()) {
        selRects_.reset();
        selWidth_ = size().width();
      }
      if (!selRects_) {
        const TextSelection t = trimSelection(*l);
        selRects_ = mergeTextBox(text_.boxesForRange(t.start(), t.end())).value_or(std::vector<QRectF>{});
      }
      for (const QRectF &r : *selRects_) p.fillRect(r.translated(offset).adjusted(-1, -5, 1, 5), color);
      selFor_ = sel;
    }
  }
  for (const Stroke &s : deferred) {
    QPen pen(s.color);
    pen.setWidthF(s.width);
    p.save();
    p.setPen(pen);
    p.drawLine(s.from, s.to);
    p.restore();
  }
}

bool RenderVxeParagraph::hitTest(HitTestResult &result, QPointF local) {
  if (!contains(local)) return false;
  hitTestChildren(result, local);
  result.add(this, local);
  return true;
}
