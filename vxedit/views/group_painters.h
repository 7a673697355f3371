#pragma once
// The outline's lines: VxeTreePainter draws the vertical line down the left of a run of
// paragraph children (and on past plain children to the parent's next paragraph sibling);
// VxeGroupPainter draws the short tick in front of one paragraph line. Both find the laid-out
// boxes of other views through the lines' keys and never change the document; a failure is
// logged and the painter draws nothing more in that frame.
#include <QLineF>
#include <optional>
#include <vector>

#include "cobase/cl.h"
#include "render/render_box.h"
#include "vxedit/controller/view_api.h"

class VxeLineUi;
class VxeScope;

inline constexpr QRgb kTreeLineColor = 0xFF9E9E9E;

/// The key of a tick's paint area: its painter's reference box.
using VxeTickKey = VxeViewKey<RenderBox>;

/// The positions of one run in the painter's own coordinates.
struct TreeRunGeometry {
  QPointF group;      // top-left of the first child's group box
  QPointF firstPara;  // top-left of the first child's paragraph box
  qreal firstHeight = 0;
  QPointF lastPara;  // top-left of the last child's paragraph box
  qreal lastHeight = 0;
  qreal parentGapTop = 0;               // the parent line's gap above
  bool firstChildOfFirstIsBox = false;  // the run's first line starts with a "box" block line
  bool firstIsBox = false;              // the run's first line is a "box" block line
  bool parentHasParent = false;
};

/// The vertical lines of a run: from the first paragraph's middle to the last's, and from the
/// run's top down to that start when the parent has a parent.
std::vector<QLineF> treeRunLines(const TreeRunGeometry &g);

/// Paints the outline line of one run; a paint area 0 px wide and 10 px high left of the run.
class VxeTreePainter : public RenderBox {
 public:
  VxeTreePainter(VxeScope *scope, VxeLineUi *parent, std::vector<VxeLineUi *> runLines);
  /// Lets go of the first line's repaint notice, which outlives the painter.
  ~VxeTreePainter() override;
  void setRun(VxeLineUi *parent, std::vector<VxeLineUi *> runLines);
  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override { setSize(constraints().constrain({0, 10})); }

 private:
  VxeScope *scope_;
  VxeLineUi *parent_;
  std::vector<VxeLineUi *> lines_;
  ClLogger logger_{"VxeTreePainter"};
  QMetaObject::Connection repaint_;
};

/// Paints the tick of one paragraph line in its 14 px tick column: 8 px long at the middle of the
/// line's paragraph. The paint area stands on `key` (the box its coordinates are taken in). The
/// document's end line gets none.
class VxeGroupPainter : public RenderBox {
 public:
  static constexpr qreal kWidth = 14;
  VxeGroupPainter(VxeLineUi *line, std::shared_ptr<VxeTickKey> key);
  ~VxeGroupPainter() override;
  const std::shared_ptr<VxeTickKey> &key() const { return key_; }
  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override { setSize(constraints().constrain({kWidth, constraints().minHeight})); }
  QSizeF computeDryLayout(const BoxConstraints &c) const override {
    return c.constrain({kWidth, c.minHeight});
  }
  qreal computeIntrinsic(Intrinsic which, qreal) const override { return isWidth(which) ? kWidth : 0; }

 private:
  VxeLineUi *line_;
  std::shared_ptr<VxeTickKey> key_;
  ClLogger logger_{"VxeGroupPainter"};
};
