#include "vxedit/items/icon_font.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>

namespace {

// The icon fonts of Debian packages.
struct PackagedFont {
  QString family;
  const char *path;
};

const PackagedFont kPackaged[] = {
    {IconFamily::material,
     "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"},
    {IconFamily::community, "/usr/share/python-qtawesome/fonts/materialdesignicons6-webfont.ttf"},
};

/// The font file of `family` read once, or an invalid font when its package is missing.
QRawFont packagedFont(const QString &family) {
  static QHash<QString, QRawFont> loaded;
  for (const PackagedFont &pf : kPackaged) {
    if (pf.family != family) continue;
    auto it = loaded.find(family);
    if (it == loaded.end()) {
      QFile file(QString::fromLatin1(pf.path));
      QRawFont font;
      if (file.open(QIODevice::ReadOnly)) font.loadFromData(file.readAll(), 16, QFont::PreferDefaultHinting);
      it = loaded.insert(family, font);
    }
    return *it;
  }
  return {};
}

/// Where a glyph is drawn from: its own family's packaged font, or for the families no package
/// ships a glyph of the community font that shows the same thing.
IconGlyph packagedGlyph(const IconGlyph &glyph) {
  if (glyph.family == IconFamily::community) {
    // Glyphs are named by the community font's older numbering (U+F000..); the packaged font
    // numbers them from U+F0000, where the two border variants stand one further on.
    static const QHash<char32_t, char32_t> renumbered{{0xF8A1, 0xF08A2}, {0xF8A2, 0xF08A3}};
    if (const auto it = renumbered.constFind(glyph.codePoint); it != renumbered.cend())
      return {glyph.family, *it};
    if (glyph.codePoint >= 0xF000 && glyph.codePoint < 0x10000)
      return {glyph.family, 0xF0000 + (glyph.codePoint - 0xF000)};
    return glyph;
  }
  static const QHash<std::pair<QString, char32_t>, char32_t> standIns{
      {{IconFamily::antDesign, 0xE6BF}, 0xF10D6},  // code-square: code-braces-box
      {{IconFamily::octicons, 0xF136}, 0xF0169},   // code: code-braces
  };
  if (const auto it = standIns.constFind({glyph.family, glyph.codePoint}); it != standIns.cend())
    return {IconFamily::community, *it};
  return glyph;
}

/// The face of `glyph` in its packaged font, or an invalid face when that font lacks it.
IconFace faceOf(const IconGlyph &asked, qreal pixelSize) {
  const IconGlyph glyph = packagedGlyph(asked);
  QRawFont font = packagedFont(glyph.family);
  if (!font.isValid()) return {};
  const char32_t cp = glyph.codePoint;
  if (!font.supportsCharacter(uint(cp))) return {};
  const quint32 index = font.glyphIndexesForString(QString::fromUcs4(&cp, 1)).value(0);
  if (index == 0) return {};
  font.setPixelSize(pixelSize);
  return {font, index, false};
}

}  // namespace

IconFace iconFace(const IconGlyph &glyph, qreal pixelSize) {
  IconFace face = faceOf(glyph, pixelSize);
  if (face.valid()) return face;
  static const IconGlyph unknown = *materialGlyph(QStringLiteral("device_unknown"));
  face = faceOf(unknown, pixelSize);
  face.fallback = true;
  return face;
}

QFont materialIconFont(int pixelSize) {
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kPackaged[0].path));
    return QFontDatabase::applicationFontFamilies(id).value(0, QStringLiteral("Material Icons"));
  }();
  QFont font(family);
  font.setPixelSize(pixelSize);
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

QString materialGlyphText(const QString &name) {
  const std::optional<IconGlyph> glyph = materialGlyph(name);
  const char32_t cp = glyph ? glyph->codePoint : materialGlyph(QStringLiteral("device_unknown"))->codePoint;
  return QString::fromUcs4(&cp, 1);
}

void paintIcon(QPainter &p, const IconGlyph &glyph, QPointF topLeft, qreal size, QColor color) {
  const IconFace face = iconFace(glyph, size);
  if (!face.valid()) {
    const qreal inset = size * 0.2;
    p.save();
    p.setPen(QPen(color, std::max<qreal>(1, size / 12)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(topLeft, QSizeF(size, size)).adjusted(inset, inset, -inset, -inset));
    p.restore();
    return;
  }
  // Icon fonts draw each glyph on the em square: centre the advance across and the ascent plus
  // descent down, with the baseline at the ascent.
  const qreal advance = face.font.advancesForGlyphIndexes(QList<quint32>{face.glyphIndex}).value(0).x();
  const qreal height = face.font.ascent() + face.font.descent();
  const QPointF origin(topLeft.x() + (size - advance) / 2,
                       topLeft.y() + (size - height) / 2 + face.font.ascent());
  QGlyphRun run;
  run.setRawFont(face.font);
  run.setGlyphIndexes({face.glyphIndex});
  run.setPositions({QPointF(0, 0)});
  p.save();
  p.setPen(color);
  p.drawGlyphRun(origin, run);
  p.restore();
}

IconBox::IconBox(IconGlyph glyph, qreal size, QColor color)
    : glyph_(std::move(glyph)), size_(size), color_(color) {}

void IconBox::setColor(QColor c) {
  if (c == color_) return;
  color_ = c;
  markNeedsPaint();
}

void IconBox::paint(QPainter &p, QPointF offset) {
  const QSizeF s = size();
  const qreal side = std::min({size_, s.width(), s.height()});
  paintIcon(p, glyph_, offset + QPointF((s.width() - side) / 2, (s.height() - side) / 2), side, color_);
}

void IconBox::performLayout() {
  setSize(constraints().constrain({size_, size_}));
}

QSizeF IconBox::computeDryLayout(const BoxConstraints &c) const {
  return c.constrain({size_, size_});
}

qreal IconBox::computeIntrinsic(Intrinsic, qreal) const {
  return size_;
}
