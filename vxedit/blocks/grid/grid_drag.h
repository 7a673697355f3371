#pragma once
// Drags inside a grid or paper block. Every move rebuilds the block, which replaces the handle that
// started the drag, so a drag is an object of the block (it follows the pointer through the
// block, which stays on the pointer's path) and holds lines, never views.
#include <QPointF>
#include <memory>
#include <vector>

#include "cobase/json.h"

#include "render/render_proxy.h"

class VxeScope;

class GridDrag {
 public:
  virtual ~GridDrag() = default;
  /// The pointer moved to `global` (host coordinates): raw writes and a rebuild.
  virtual void update(QPointF global) = 0;
  /// The button went up: the final values are recorded.
  virtual void end() = 0;
};

/// A block view that carries the drags of its handles.
class GridDragHost : public RenderProxyBox {
 public:
  /// A block that goes mid-drag lets the overlay make line buttons again.
  ~GridDragHost() override;
  /// A drag of this block is in progress: every handle shows its drag line.
  bool dragging() const { return drag_ != nullptr; }
  /// Starts a drag made at its start; the view rebuilds so the handles show the drag.
  void dragBegin(std::unique_ptr<GridDrag> drag);
  void dragMove(QPointF global);
  /// Records the drag's final values and lets the view settle (`dragEnded`).
  void dragFinish();
  void handleEvent(const PointerEvent &e) override;

 protected:
  virtual void dragRebuild() = 0;
  virtual void dragEnded() = 0;
  /// The editor's scope, whose overlay hides its line button and keeps the hover line while a
  /// handle is dragged; none in a view without one.
  virtual VxeScope *dragScope() const = 0;

 private:
  /// The overlay's control drag is on from the drag's start to its end.
  void controlDrag(bool on);

  std::unique_ptr<GridDrag> drag_;
  VxeScope *dragScope_ = nullptr;  // the scope of the drag in progress
};

class VxeLine;

/// What a drag changed, recorded at its end. At the start it keeps the attribute maps of the
/// block line and its structure lines (rows, cells, divisions, tables: the lines with a
/// "gridTy", or the rows and cells of a version-1 grid); the drag then writes raw. `record`
/// puts every changed line back to its start values and writes the present ones as attribute
/// records under one new undo id: one undo returns the block to the drag's start, and peers
/// and the stored note receive exactly the net change, however the raw writes went.
class GridAttrRecorder {
 public:
  explicit GridAttrRecorder(VxeLine *block);
  /// Keeps these lines only (a drag that writes one known line).
  explicit GridAttrRecorder(const std::vector<VxeLine *> &lines);
  /// True when something was recorded.
  bool record();
  /// Puts every kept line still in the tree back to its start values, raw (a drag that never
  /// ended changes nothing).
  void restore();

 private:
  void keep(VxeLine *line, int depth);

  struct Kept {
    VxeLine *line;
    Json attr;
  };
  std::vector<Kept> kept_;
  bool version1_;
};
