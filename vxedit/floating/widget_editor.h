#pragma once
// The edit overlay of one floating object (`VxeWidgetEditor`): an entry over the editor's
// render host that covers it with a translucent blue veil, shows an editable copy of the
// object exactly where the object stands in its block (the original is hidden meanwhile) and
// puts square handles on top:
// - an image: a move handle and a size handle;
// - a vector object: a move handle for the whole object while no shape is selected; with a
//   shape selected a move handle for it, a size handle for a rectangle or circle, and point
//   handles for a polygon. A primary press on the veil selects the shape under it (repeated
//   presses step through overlapping shapes), a secondary click adds a new shape;
// - every other kind: none (the copy carries its own move and edge frames).
// A secondary long press on the veil ends the editing through the host. Every handle drag
// writes raw while the pointer moves and ends in one recorded step (FloatingDragRecord).
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "render/focus_node.h"
#include "render/render_box.h"
#include "vxedit/floating/widget_record.h"
#include "vxedit/floating/widget_view.h"

class RenderHost;
class VxeVxvItem;

/// The shape a press at `p` (object coordinates) selects: the first shape after `selected` (or
/// from the start when none is selected or `selected` does not hold `p`) whose box holds `p`,
/// wrapping round to the ones before it; `selected` when none does. -1 for none.
int vxvPickShape(const VxeVxvObject &shapes, int selected, QPointF p);

class VxeWidgetEditor : public RenderBox, public VxeFloatingEditor {
 public:
  static constexpr QRgb kVeil = 0x142196F3;  // blue at alpha 20
  static constexpr QRgb kMoveColor = 0xFF2196F3;
  static constexpr QRgb kSizeColor = 0xFFFFEB3B;
  static constexpr QRgb kEdgeColor = 0x32FFEB3B;  // yellow at alpha 50
  static constexpr qreal kMoveSide = 20, kSizeSide = 12;
  static constexpr int kLongPressMs = 500;

  /// What a handle drives.
  enum class Target { imageSize, objectMove, shapeMove, shapeSize, vertex, edge };
  struct Handle {
    Target target;
    QPointF topLeft;  // overlay coordinates
    QPointF start;    // the value the drag starts from
    int point = -1;   // a polygon handle's vertex (an edge's: the vertex after it)
    qreal side() const;
    QColor color() const;
  };

  /// Edits `line` (a floating object shown in `block`) with the editor's `controller`.
  VxeWidgetEditor(VxeLineUi *line, VxeController *controller, VxeFloatingBlock *block);
  ~VxeWidgetEditor() override;
  /// The overlay that started last and still lives; null when none.
  static VxeWidgetEditor *g();

  VxeLineUi *line() const { return line_; }
  VxeFloatingBlock *block() const { return block_; }
  /// The copy shown over the hidden object.
  VxeWidget *copyState() const { return copy_; }
  /// The selected shape of a vector object, or null.
  VxeVxvItem *selectedShape() const;
  void setSelectedShape(int index);
  int selectedIndex() const { return selected_; }

  // ---- VxeFloatingEditor: the block box inside the overlay
  QPointF blockLead() const override;
  QPointF blockTrail() const override;
  /// The object's top-left corner in overlay coordinates.
  QPointF objectOrigin() const;
  /// The handles for the object and selection as they stand, bottom to top.
  std::vector<Handle> handles() const;
  /// Makes the handle boxes anew (after every step).
  void rebuildHandles();
  /// Lays the copy out again and makes the handles anew, after a change made from outside.
  void refresh() { step(); }
  /// Told after every step the user takes on the overlay (a drag ended, a shape selected,
  /// added or changed), so that a settings panel shows it.
  std::function<void()> changed;

  // ---- what the pointer does (public for the tests, which drive them as the boxes do)
  /// A press of handle `index` at `hostPos`: the drag starts from the handle's start value;
  /// an edge handle first inserts its midpoint as a new vertex.
  void handlePress(int index, QPointF hostPos);
  void dragUpdate(QPointF hostPos);
  void dragEnd();
  /// A primary press on the veil at `hostPos`: selection by press (vector objects).
  void veilPress(QPointF hostPos);
  /// Removes vertex `index` of the selected polygon (a secondary click on its handle).
  void vertexRemove(int index);
  /// Appends a new shape of `kind` ("rect", "circle", "polygon") at `local` (object
  /// coordinates), selects it and records the step.
  void addShape(const QString &kind, QPointF local);

  void handleEvent(const PointerEvent &e) override;
  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override;
  bool hitTestSelf(QPointF local) override { return contains(local); }
  /// Takes the keyboard focus, so typing does not reach the document while the overlay shows.
  void attached() override;

 private:
  class Bar;
  void popupMenuOther(QPointF hostPos);
  void tell();
  void step();  // after each change: the copy laid out again and the handles made anew
  VxeVxvObject &shapes() const { return copy_->vxvObj(); }
  OptInt caret() const;

  VxeLineUi *line_;
  VxeController *controller_;
  VxeFloatingBlock *block_;
  VxeWidget *copy_ = nullptr;
  int selected_ = -1;
  struct Drag {
    Handle handle;
    QPointF press;
    FloatingDragRecord record;
  };
  std::optional<Drag> drag_;
  QPointF secondaryPress_;
  qint64 secondaryPressMs_ = -1;
  FocusNode focus_;  // handles no key, has no parent: keys go nowhere
};

/// Opens the overlay over `host` for `line`, whose view in the document must be built: takes
/// its block, hides it and shows the copy. Returns the overlay (owned by the host).
VxeWidgetEditor *vxeWidgetEditorOpen(RenderHost *host, VxeLineUi *line, VxeController *controller);
/// Ends the editing: a vector object is saved (`saveWidget`), the overlay leaves the host and
/// the object shows in the document again.
void vxeWidgetEditorClose(RenderHost *host, VxeWidgetEditor *editor);
/// What a host's `showWidgetPanel` does in the editor: with `show` the overlay opens for `line`
/// (a floating-object line) over the document view of the editor that shows its document,
/// closing the one open there first; without, the open overlay of that editor closes. Nothing
/// for a line of a document no editor shows.
void vxeWidgetEditorShow(bool show, VxeLine *line);
