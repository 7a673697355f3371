#pragma once
// The colours the colour picker offers: the material primary and accent swatches, the shades
// and tonal palette of any colour, and the names it shows for a colour.
#include <QColor>
#include <QString>
#include <vector>

struct NamedColor {
  QString name;
  QColor color;
};

/// The material primary colours (shade 500), red to blue grey.
const std::vector<NamedColor> &materialPrimaries();
/// The material accent colours (shade A200), red to deep orange.
const std::vector<NamedColor> &materialAccents();

/// Ten shades of `color`, lightest first: four tints toward white, the colour itself, and five
/// shades toward black, named 50 to 900 as the material swatches are. Alpha is kept.
std::vector<NamedColor> colorShades(const QColor &color);

/// Eleven tones of `color`'s hue and saturation, from black (tone 0) to white (tone 100) by HSL
/// lightness. Alpha is kept.
std::vector<NamedColor> colorTones(const QColor &color);

/// The material name of `color`: the nearest primary or accent, with the shade when it is one
/// of that colour's shades ("Red 500", "Blue Accent"); "≈ " in front when it is not exact.
QString materialName(const QColor &color);

/// The nearest of the named SVG colours ("darkorange"), by distance in red, green and blue.
QString descriptiveName(const QColor &color);
