#pragma once
// Drawing icon glyphs from the icon fonts the system packages install. Each family of the icon
// table is looked for in its packaged font file; the glyphs of families that no package ships
// are drawn as like glyphs of the community font. A glyph that no packaged font holds is drawn
// as the Material device_unknown glyph, and without any icon font as an outlined square, so a
// missing font never leaves an empty gap or a wrong letter.
#include <QColor>
#include <QPainter>
#include <QRawFont>

#include "render/render_box.h"
#include "vxedit/items/icon_table.h"

/// A glyph ready to draw: the font at one pixel size and the glyph's index in it. A face that is
/// not `valid` stands for the outlined-square fallback.
struct IconFace {
  QRawFont font;
  quint32 glyphIndex = 0;
  /// Whether the face draws a different glyph than the one asked for.
  bool fallback = false;
  bool valid() const { return font.isValid(); }
};

/// The face that draws `glyph` at `pixelSize` (fonts are read once per process).
IconFace iconFace(const IconGlyph &glyph, qreal pixelSize);

/// The packaged Material font as a font of the application (added to its font database once),
/// for widgets that show a glyph as their text; it borrows no glyph from another font.
QFont materialIconFont(int pixelSize);

/// The glyph `name` (a name `materialGlyph` knows, else device_unknown) as a one-character text
/// for a widget drawn in `materialIconFont`.
QString materialGlyphText(const QString &name);

/// Paints `glyph` centred in the square `size` × `size` at `topLeft`.
void paintIcon(QPainter &p, const IconGlyph &glyph, QPointF topLeft, qreal size, QColor color);

/// A square icon: `size` × `size` (kept inside the constraints), no hit area of its own.
class IconBox : public RenderBox {
 public:
  IconBox(IconGlyph glyph, qreal size, QColor color);
  void setColor(QColor c);
  const IconGlyph &glyph() const { return glyph_; }
  QColor color() const { return color_; }
  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  IconGlyph glyph_;
  qreal size_;
  QColor color_;
};
