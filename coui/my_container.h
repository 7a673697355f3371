#pragma once
// CoContainer: the reduced container of the block and grid views. It describes a stack of boxes
// and build() makes them, from the inside out: the child (or, without one, an empty box that
// fills what the parent allows where it sets a limit), CoPadding with the padding plus the
// decoration's border, CoColoredBox with the colour, the decoration behind, the foreground
// decoration in front, and last its own size limits. No alignment, margin, transform or clip.
#include <memory>
#include <optional>

#include "coui/my_box_decoration.h"
#include "render/render_proxy.h"

struct CoContainer {
  std::unique_ptr<RenderBox> child;
  std::optional<QColor> color;
  std::optional<CoBoxDecoration> decoration, foregroundDecoration;
  std::optional<EdgeInsets> padding;
  /// With a width the box is exactly that wide and, with a height too, exactly that high (any
  /// height from 0 without one). A height without a width has no effect.
  std::optional<qreal> width, height;

  /// Makes the boxes; returns the outermost.
  std::unique_ptr<RenderBox> build() &&;
};

/// Paints a decoration behind or in front of its child; hit where the decoration's shape is.
class CoDecoratedBox : public RenderProxyBox {
 public:
  enum class Position { background, foreground };
  CoDecoratedBox(CoBoxDecoration d, Position pos, std::unique_ptr<RenderBox> child);
  void setDecoration(const CoBoxDecoration &d);
  void paint(QPainter &p, QPointF offset) override;

 protected:
  bool hitTestSelf(QPointF local) override { return decoration_.contains(size(), local); }

 private:
  CoBoxDecoration decoration_;
  Position position_;
};
