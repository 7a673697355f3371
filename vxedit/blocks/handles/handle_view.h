#pragma once
// The views of the margin and padding handles: the overlay entry above the document that holds
// a controller's handles, and one handle, an arrow button that is dragged.
//
// While a handle is pressed the editor takes no taps or drag selections (the controller's
// `docGestures` and `pointerOn` are off); whatever ends the press (release, cancel, a lost
// grab, the handle going away) turns them on again.
#include <QPointF>
#include <QPointer>
#include <memory>
#include <optional>

#include "render/render_box.h"
#include "vxedit/blocks/grid/grid_drag.h"
#include "vxedit/blocks/handles/block_handles.h"

class VxeController;

/// The overlay entry of one controller's handles: as large as the host, hit only on a handle,
/// each handle shown where its controller says at paint and hit time, and nothing once the
/// controller has let go of it (`orphan`).
class BlockHandleLayer : public RenderBox {
 public:
  BlockHandleLayer(BlockHandleCtrl *ctrl, const std::vector<MoveBarType> &types);
  BlockHandleCtrl *ctrl() const { return ctrl_; }
  /// The controller goes: every drag in progress puts its start values back and ends.
  void orphan();
  /// The handle of `type`; null when the layer has none.
  class BlockHandleView *handle(MoveBarType type) const;

  void paint(QPainter &p, QPointF offset) override;
  bool hitTest(HitTestResult &result, QPointF local) override;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.biggest(); }

 private:
  /// Moves the handle (its guard) to where its controller places it; false when not shown.
  bool place(RenderBox &guard) const;
  BlockHandleCtrl *ctrl_;
};

/// One handle: 22 x 30 with the arrow in the middle; a primary press starts a drag.
class BlockHandleView : public RenderBox {
 public:
  static constexpr QSizeF kSize{22, 30};
  BlockHandleView(BlockHandleLayer *layer, MoveBarType type);
  ~BlockHandleView() override;
  MoveBarType type() const { return type_; }
  /// Ends a drag in progress, putting its start values back.
  void dragAbort();

  void paint(QPainter &p, QPointF offset) override;
  void handleEvent(const PointerEvent &e) override;

 protected:
  void performLayout() override { setSize(constraints().constrain(kSize)); }
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.constrain(kSize); }
  bool hitTestSelf(QPointF) override { return true; }

 private:
  /// The editor's pointer handling, off while it lives.
  class PointerHold {
   public:
    explicit PointerHold(VxeController *c);
    ~PointerHold();
    PointerHold(const PointerHold &) = delete;
    PointerHold &operator=(const PointerHold &) = delete;

   private:
    QPointer<VxeController> c_;
  };
  struct Drag {
    QPointF down;
    qint64 valH = 0, valV = 0;
    GridAttrRecorder recorder;
    PointerHold hold;
  };
  void dragEnd();

  BlockHandleLayer *layer_;
  MoveBarType type_;
  std::unique_ptr<Drag> drag_;
};
