#include "vxedit/items/icon_font.h"

#include <QFile>
#include <QGlyphRun>
#include <QHash>

namespace {

// Where a family's glyphs are: a font file of a Debian package and the code point there.
struct PackagedFont {
  QString family;
  const char *path;
  // The packaged community font moved its glyphs from U+F000.. to U+F0000.. (F645 is now
  // F0645); glyphs are named by the older numbering.
  bool movedToPlane15;
};

const PackagedFont kPackaged[] = {
    {IconFamily::material,
     "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf", false},
    {IconFamily::community, "/usr/share/python-qtawesome/fonts/materialdesignicons6-webfont.ttf", true},
};

/// The font file of `family` read once, or an invalid font when its package is missing.
QRawFont packagedFont(const QString &family, bool *movedToPlane15) {
  static QHash<QString, QRawFont> loaded;
  for (const PackagedFont &pf : kPackaged) {
    if (pf.family != family) continue;
    *movedToPlane15 = pf.movedToPlane15;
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

/// The face of `glyph` in its packaged font, or an invalid face when that font lacks it.
IconFace faceOf(const IconGlyph &glyph, qreal pixelSize) {
  bool moved = false;
  QRawFont font = packagedFont(glyph.family, &moved);
  if (!font.isValid()) return {};
  char32_t cp = glyph.codePoint;
  if (moved && cp >= 0xF000 && cp < 0x10000) cp = 0xF0000 + (cp - 0xF000);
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
