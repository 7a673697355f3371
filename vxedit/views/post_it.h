#pragma once
// Post-its: sticky notes pinned to lines of the document and drawn over the text. Each is a
// yellow square that follows its line's view (the view's layer link) at the post-it's offset
// from the view's top-left corner, and shows nothing while that view is not built or not in
// the editor's host. The notes live in the main sub-document's in-memory list (PostitItem).
#include <QObject>

#include "render/render_box.h"

class VxeScope;
struct PostitItem;
template <class View>
class VxeViewKey;

/// Draws the post-it's square: (0, 0) to (100, 100), stroked yellow, 1 px wide. It takes no
/// room of its own and is never hit, so the text under it stays clickable.
class PostitPainter : public RenderBox {
 public:
  static constexpr QRgb kYellow = 0xFFFFEB3B;
  static constexpr qreal kSide = 100;
  void paint(QPainter &p, QPointF offset) override;
  bool hitTest(HitTestResult &, QPointF) override { return false; }

 protected:
  void performLayout() override { setSize(constraints().smallest()); }
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.smallest(); }
};

/// One post-it: its painter following the line's view at (offsetX, offsetY).
std::unique_ptr<RenderBox> postitWidget(const PostitItem &item);

class PostitLayer;

/// What the post-it command refreshes through the scope's post-it key.
class PostitLayerState : public QObject {
  Q_OBJECT
 public:
  explicit PostitLayerState(PostitLayer *layer) : layer_(layer) {}
  Q_INVOKABLE void uiRefresh();

 private:
  PostitLayer *layer_;
};

/// The layer of the selection overlay that holds one post-it for every item of the main
/// sub-document of the document of `scope`'s controller (as they are at each build), in the list's order; it
/// is never a repaint boundary, as its followers are painted again wherever their lines move.
class PostitLayer : public RenderBox {
 public:
  PostitLayer(VxeScope *scope, VxeViewKey<QObject> *refreshKey);
  ~PostitLayer() override;
  /// Builds the post-its again from the list at the next layout.
  void uiRefresh();

 protected:
  void performLayout() override;

 private:
  VxeScope *scope_;
  VxeViewKey<QObject> *refreshKey_;
  PostitLayerState state_{this};
  bool dirty_ = true;
};
