#include "vxedit/editor/color_palette.h"

#include <limits>

namespace {

std::vector<NamedColor> table(std::initializer_list<std::pair<const char *, QRgb>> entries) {
  std::vector<NamedColor> out;
  for (const auto &[name, rgb] : entries) out.push_back({QString::fromUtf8(name), QColor::fromRgb(rgb)});
  return out;
}

QColor mix(const QColor &from, const QColor &to, qreal t) {
  QColor c = QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                              float(from.greenF() + (to.greenF() - from.greenF()) * t),
                              float(from.blueF() + (to.blueF() - from.blueF()) * t));
  c.setAlpha(from.alpha());
  return c;
}

int distance(const QColor &a, const QColor &b) {
  const int dr = a.red() - b.red(), dg = a.green() - b.green(), db = a.blue() - b.blue();
  return dr * dr + dg * dg + db * db;
}

bool sameRgb(const QColor &a, const QColor &b) {
  return a.rgb() == b.rgb();
}

}  // namespace

const std::vector<NamedColor> &materialPrimaries() {
  static const std::vector<NamedColor> colors = table({
      {"Red", 0xF44336},    {"Pink", 0xE91E63},  {"Purple", 0x9C27B0},      {"Deep Purple", 0x673AB7},
      {"Indigo", 0x3F51B5}, {"Blue", 0x2196F3},  {"Light Blue", 0x03A9F4},  {"Cyan", 0x00BCD4},
      {"Teal", 0x009688},   {"Green", 0x4CAF50}, {"Light Green", 0x8BC34A}, {"Lime", 0xCDDC39},
      {"Yellow", 0xFFEB3B}, {"Amber", 0xFFC107}, {"Orange", 0xFF9800},      {"Deep Orange", 0xFF5722},
      {"Brown", 0x795548},  {"Grey", 0x9E9E9E},  {"Blue Grey", 0x607D8B},
  });
  return colors;
}

const std::vector<NamedColor> &materialAccents() {
  static const std::vector<NamedColor> colors = table({
      {"Red Accent", 0xFF5252},
      {"Pink Accent", 0xFF4081},
      {"Purple Accent", 0xE040FB},
      {"Deep Purple Accent", 0x7C4DFF},
      {"Indigo Accent", 0x536DFE},
      {"Blue Accent", 0x448AFF},
      {"Light Blue Accent", 0x40C4FF},
      {"Cyan Accent", 0x18FFFF},
      {"Teal Accent", 0x64FFDA},
      {"Green Accent", 0x69F0AE},
      {"Light Green Accent", 0xB2FF59},
      {"Lime Accent", 0xEEFF41},
      {"Yellow Accent", 0xFFFF00},
      {"Amber Accent", 0xFFD740},
      {"Orange Accent", 0xFFAB40},
      {"Deep Orange Accent", 0xFF6E40},
  });
  return colors;
}

std::vector<NamedColor> colorShades(const QColor &color) {
  // How far each shade goes toward white (50 to 400) or toward black (600 to 900).
  struct Step {
    int name;
    qreal toWhite, toBlack;
  };
  static const Step kSteps[] = {{50, 0.9, 0}, {100, 0.7, 0},  {200, 0.5, 0},  {300, 0.3, 0},  {400, 0.15, 0},
                                {500, 0, 0},  {600, 0, 0.12}, {700, 0, 0.24}, {800, 0, 0.36}, {900, 0, 0.48}};
  std::vector<NamedColor> out;
  for (const Step &s : kSteps) {
    const QColor c = s.toWhite > 0   ? mix(color, Qt::white, s.toWhite)
                     : s.toBlack > 0 ? mix(color, Qt::black, s.toBlack)
                                     : color;
    out.push_back({QString::number(s.name), c});
  }
  return out;
}

std::vector<NamedColor> colorTones(const QColor &color) {
  const QColor hsl = color.toHsl();
  std::vector<NamedColor> out;
  for (int tone = 0; tone <= 100; tone += 10) {
    QColor c = QColor::fromHslF(hsl.hslHueF() < 0 ? 0 : hsl.hslHueF(), hsl.hslSaturationF(), tone / 100.0f);
    c.setAlpha(color.alpha());
    out.push_back({QString::number(tone), c});
  }
  return out;
}

QString materialName(const QColor &color) {
  int best = std::numeric_limits<int>::max();
  QString name;
  for (const auto *list : {&materialPrimaries(), &materialAccents()})
    for (const NamedColor &base : *list) {
      const bool accent = list == &materialAccents();
      // An accent has no shades of its own here; a primary is tried with each of its shades.
      const std::vector<NamedColor> candidates =
          accent ? std::vector<NamedColor>{{QString(), base.color}} : colorShades(base.color);
      for (const NamedColor &shade : candidates) {
        const int d = distance(shade.color, color);
        if (d >= best) continue;
        best = d;
        name = shade.name.isEmpty() ? base.name : base.name + u' ' + shade.name;
      }
    }
  return best == 0 ? name : QStringLiteral("≈ ") + name;
}

QString descriptiveName(const QColor &color) {
  int best = std::numeric_limits<int>::max();
  QString name;
  for (const QString &n : QColor::colorNames()) {
    const QColor named = QColor::fromString(n);
    if (sameRgb(named, color)) return n;
    if (const int d = distance(named, color); d < best) best = d, name = n;
  }
  return name;
}
