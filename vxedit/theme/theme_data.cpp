#include "vxedit/theme/theme_data.h"

#include <QPalette>
#include <QWidget>

#include "vxedit/controller/tunnel.h"

VxeThemeData VxeThemeData::fallback(bool dark, qreal fontSize) {
  VxeThemeData t;
  t.defaultLineStyle.fontSize = fontSize;
  t.defaultLineStyle.color = dark ? QColor(Qt::white) : QColor(Qt::black);
  t.boldStyle.weight = 700;
  t.italicStyle.italic = true;
  auto c = [dark](QRgb light, QRgb darkValue) { return QColor::fromRgba(dark ? darkValue : light); };
  t.textSelectionColor = c(0xFFB5D8FF, 0xFF969696);
  t.fontRed = c(0xFFFF0000, 0xFFFF7878);
  t.fontBlue = c(0xFF0000FF, 0xFF9696FF);
  t.fontGreen = c(0xFF388E3C, 0xFF81C784);
  t.bgYellow = c(0xFFFFFF00, 0xFFCDCD00);
  t.bgPink = c(0xFFCD0000, 0xFFCD8282);
  t.lineFocus = c(0x64C0C0C0, 0x64646464);
  t.lineHover = c(0x64D0D0D0, 0x64464646);
  t.grey = QColor::fromRgba(0xFF9E9E9E);
  t.checkColor = c(0xFF9E9E9E, 0xFF616161);
  return t;
}

VxeThemeData VxeThemeData::merge(const EditorThemeValues &app) const {
  VxeThemeData t = *this;
  if (app.fontSize) t.defaultLineStyle.fontSize = *app.fontSize;
  t.indentWidth = app.indentWidth;
  return t;
}

VxeThemeData vxeHostTheme() {
  return VxeThemeData::fallback(VxeTunnel::g().isDark(), VxeTunnel::g().fontSize());
}

bool isDarkPalette(const QPalette &palette) {
  return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness();
}

VxeThemeData vxeThemeDataGet(const QWidget &context, const EditorThemeValues &app) {
  return VxeThemeData::fallback(isDarkPalette(context.palette())).merge(app);
}

ToolbarTheme ToolbarTheme::fallback(const QPalette &palette) {
  const bool light = !isDarkPalette(palette);
  ToolbarTheme t;
  t.color = QColor::fromRgba(light ? 0xFFBDBDBD : 0xFF424242);
  t.toggleColor = QColor::fromRgba(light ? 0xFF9E9E9E : 0xFF212121);
  t.iconColor = palette.color(QPalette::Active, QPalette::WindowText);
  t.disabledIconColor = palette.color(QPalette::Disabled, QPalette::WindowText);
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
