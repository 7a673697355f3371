#include "vxedit/theme/theme_data.h"

#include <QPalette>
#include <QWidget>
#include <deque>

#include "vxedit/controller/tunnel.h"

namespace {

QColor withOpacity(QColor c, qreal opacity) {
  c.setAlphaF(c.alphaF() * opacity);
  return c;
}

// `o`'s colour where it sets one.
void takeSet(QColor &into, const QColor &o) {
  if (o.isValid()) into = o;
}

}  // namespace

LineTheme LineTheme::merge(const LineTheme &o) const {
  return {textStyle.merge(o.textStyle), o.padding ? o.padding : padding};
}

BlockTheme BlockTheme::merge(const BlockTheme &o) const {
  BlockTheme t = o;
  if (textStyle) t.textStyle = o.textStyle ? textStyle->merge(*o.textStyle) : *textStyle;
  if (!o.linePadding) t.linePadding = linePadding;
  return t;
}

AttributeTheme AttributeTheme::merge(const std::optional<AttributeTheme> &o) const {
  if (!o) return *this;
  return {bold.merge(o->bold),          italic.merge(o->italic),     link.merge(o->link),
          heading1.merge(o->heading1),  heading2.merge(o->heading2), heading3.merge(o->heading3),
          blockA.merge(o->blockA),      blockB.merge(o->blockB),     dimmedBlock.merge(o->dimmedBlock),
          codeBlock.merge(o->codeBlock)};
}

AttributeTheme AttributeTheme::fallback(const LineTheme &line, const QColor &linkColor) {
  return genAttributeTheme(themeMonospaceFamily(), line, linkColor);
}

QString themeMonospaceFamily() {
#if defined(Q_OS_MACOS) || defined(Q_OS_IOS)
  return QStringLiteral("Menlo");
#else
  return QStringLiteral("Consolas");
#endif
}

AttributeTheme genAttributeTheme(const QString &monoFamily, const LineTheme &line, const QColor &linkColor) {
  const VxeTextStyle &base = line.textStyle;
  const QColor c = base.color.value_or(QColor(Qt::black));
  auto heading = [&](qreal size, int weight, qreal gap) {
    VxeTextStyle s = base;
    s.fontSize = size;
    s.color = withOpacity(c, 0.7);
    s.height = 1.15;
    s.weight = weight;
    return LineTheme{s, EdgeInsets::ltrb(0, gap, 0, gap)};
  };
  const EdgeInsets around = EdgeInsets::ltrb(0, 8, 0, 8);
  AttributeTheme t;
  t.bold.weight = 700;
  t.italic.italic = true;
  t.link.color = linkColor;
  t.link.underline = true;
  t.heading1 = heading(34, 300, 16);
  t.heading2 = heading(24, 400, 8);
  t.heading3 = heading(20, 500, 8);
  t.blockA = {std::nullopt, true, around, EdgeInsets::ltrb(0, 2, 0, 2)};
  t.blockB = t.blockA;
  VxeTextStyle dimmed;
  dimmed.color = withOpacity(c, 0.6);
  t.dimmedBlock = {dimmed, true, around, std::nullopt};
  VxeTextStyle code;
  code.color = withOpacity(c, 0.8);
  code.fontSize = 14;
  code.height = 1.25;
  code.family = monoFamily;
  t.codeBlock = {code, false, around, EdgeInsets::all(0)};
  return t;
}

namespace {
VxeThemeData makeFallback(bool dark, qreal fontSize) {
  VxeThemeData t;
  VxeTextStyle &line = t.defaultLineTheme.textStyle;
  line.fontSize = fontSize;
  line.height = 1.3;
  line.color = dark ? QColor(Qt::white) : QColor(Qt::black);
  auto c = [dark](QRgb light, QRgb darkValue) { return QColor::fromRgba(dark ? darkValue : light); };
  // Links take the colour scheme's secondary colour, the same teal in both brightnesses.
  t.attributeTheme = AttributeTheme::fallback(t.defaultLineTheme, QColor::fromRgba(0xFF03DAC6));
  t.textSelectionColor = c(0xFFB5D8FF, 0xFF969696);
  t.fontRed = c(0xFFFF0000, 0xFFFF7878);
  t.fontBlue = c(0xFF0000FF, 0xFF9696FF);
  t.fontGreen = c(0xFF388E3C, 0xFF81C784);
  t.bgYellow = c(0xFFFFFF00, 0xFFCDCD00);
  t.bgPink = c(0xFFCD0000, 0xFFCD8282);
  t.lineFocus = c(0x64C0C0C0, 0x64646464);
  t.lineHover = c(0x64D0D0D0, 0x64464646);
  t.fontGrey = QColor::fromRgba(0xFF9E9E9E);
  t.checkBoxColor = c(0xFF9E9E9E, 0xFF616161);
  return t;
}
}  // namespace

const VxeThemeData &VxeThemeData::fallback(bool dark, qreal fontSize) {
  struct Made {
    bool dark;
    qreal fontSize;
    VxeThemeData theme;
  };
  thread_local std::deque<Made> made;  // a deque: the references handed out stay valid
  for (const Made &m : made)
    if (m.dark == dark && m.fontSize == fontSize) return m.theme;
  made.push_back({dark, fontSize, makeFallback(dark, fontSize)});
  return made.back().theme;
}

VxeThemeData VxeThemeData::ofApplication(const EditorThemeValues &app) {
  VxeThemeData t;
  t.defaultLineTheme = {};
  t.defaultLineTheme.textStyle.fontSize = app.fontSize;
  t.indentWidth = app.indentWidth;
  return t;
}

VxeThemeData VxeThemeData::merge(const VxeThemeData &o) const {
  VxeThemeData t = *this;
  t.defaultLineTheme = defaultLineTheme.merge(o.defaultLineTheme);
  t.attributeTheme = attributeTheme ? attributeTheme->merge(o.attributeTheme) : o.attributeTheme;
  t.indentWidth = o.indentWidth;
  t.toolbarTheme = toolbarTheme ? toolbarTheme->merge(o.toolbarTheme) : o.toolbarTheme;
  for (auto member : {&VxeThemeData::textSelectionColor, &VxeThemeData::fontRed, &VxeThemeData::fontBlue,
                      &VxeThemeData::fontGreen, &VxeThemeData::bgYellow, &VxeThemeData::bgPink,
                      &VxeThemeData::lineFocus, &VxeThemeData::lineHover})
    takeSet(t.*member, o.*member);
  return t;
}

VxeTextStyle VxeThemeData::boldStyle() const {
  if (attributeTheme) return attributeTheme->bold;
  VxeTextStyle s;
  s.weight = 700;
  return s;
}

VxeTextStyle VxeThemeData::italicStyle() const {
  if (attributeTheme) return attributeTheme->italic;
  VxeTextStyle s;
  s.italic = true;
  return s;
}

VxeThemeData vxeHostTheme() {
  return VxeThemeData::fallback(VxeTunnel::g().isDark(), VxeTunnel::g().fontSize());
}

bool isDarkPalette(const QPalette &palette) {
  return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness();
}

VxeThemeData vxeThemeDataGet(const QWidget &context, const EditorThemeValues &app) {
  return VxeThemeData::fallback(isDarkPalette(context.palette())).merge(VxeThemeData::ofApplication(app));
}

ToolbarTheme ToolbarTheme::fallback(const QPalette &palette) {
  const bool light = !isDarkPalette(palette);
  ToolbarTheme t;
  t.color = QColor::fromRgba(light ? 0xFFBDBDBD : 0xFF424242);
  t.toggleColor = QColor::fromRgba(light ? 0xFF9E9E9E : 0xFF212121);
  t.iconColor = palette.color(QPalette::Active, QPalette::WindowText);
  // The material disabled colour, black or white at 38 %: the palette's disabled text colour is
  // made for the window's background and vanishes on the toolbar's grey (#bebebe on #bdbdbd).
  t.disabledIconColor = QColor::fromRgba(light ? 0x61000000 : 0x62FFFFFF);
  return t;
}

ToolbarTheme ToolbarTheme::merge(const std::optional<ToolbarTheme> &o) const {
  if (!o) return *this;
  ToolbarTheme t = *this;
  if (o->color) t.color = o->color;
  if (o->toggleColor) t.toggleColor = o->toggleColor;
  if (o->disabledIconColor) t.disabledIconColor = o->disabledIconColor;
  t.iconColor = o->iconColor;
  t.desktop = true;
  return t;
}
