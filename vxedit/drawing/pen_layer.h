#pragma once
// The freehand pen layer: a transparent drawing surface over one editor view. While active it
// turns the pointers it accepts into pressure-sensitive strokes (filled outlines of
// stroke::getStroke), erases whole strokes, or clears them all. Strokes live only in this state
// (one per editor view, kept by whoever places the layer across its rebuilds): they are never
// stored, synchronised, exported or undone.
//
// The layer reads its own `PenPointer`, which the box that hosts it fills from each of the render
// tree's pointer events: the device (mouse, a tablet's pen or its eraser end) and its pressure.
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "render/recognizers.h"
#include "render/render_box.h"
#include "vxedit/drawing/stroke_outline.h"

class CoTimer;

/// Which pointer kinds draw on the active layer.
enum class PenPointerMode { all, penOnly };
enum class PenDevice { touch, mouse, stylus, invertedStylus, trackpad, unknown };

/// One pointer event as the layer reads it.
struct PenPointer {
  int id = 0;
  PenDevice device = PenDevice::mouse;
  QPointF position;  // in the layer
  double pressure = 0.5, pressureMin = 0, pressureMax = 0;
  double distance = 0;  // hovering: how far from the surface
  qint64 timeStampUs = 0;
};

/// One stroke: never without a point.
struct PenLine {
  std::vector<stroke::Point> points;
  QRgb color;
  double width;
  std::optional<QPainterPath> path;  // the outline the painter built last
};

QPointF pen2offset(const stroke::Point &p);
/// The fillable outline of `line`: none without outline points, a 2 px dot for one, else
/// quadratic curves through the midpoints of the outline (pressure simulated when every point
/// has the first one's pressure).
std::optional<QPainterPath> getPathForLine(const PenLine &line);

class PenWidgetState {
 public:
  static constexpr QRgb kStartColor = 0xFFFF0000;
  static constexpr double kMinStep = 2.0;
  static constexpr int kStylusTickMs = 100;
  inline static const std::vector<double> widths{1.0, 3.0, 5.0, 10.0};

  /// `pointerSelect` tells the document view whether it may take taps and selection drags (and
  /// rebuilds it); none for a layer without one.
  explicit PenWidgetState(std::function<void(bool)> pointerSelect = {});
  ~PenWidgetState();
  PenWidgetState(const PenWidgetState &) = delete;
  PenWidgetState &operator=(const PenWidgetState &) = delete;

  // ---- events; each answers whether the layer took it (false for a kind it does not accept)
  bool onPointerDown(const PenPointer &e);
  bool onPointerUpdate(const PenPointer &e);
  bool onPointerUp(const PenPointer &e);
  bool onPointerCancel(const PenPointer &e);
  bool onPointerExit(const PenPointer &e);
  void onPointerHover(const PenPointer &e);

  std::set<PenDevice> supportedPointerKinds() const;
  void setAllowedPointersMode(PenPointerMode mode);
  void setSelectedWidth(double width);
  /// Back to drawing, with `color`.
  void setColor(QRgb color);
  /// Switches to erasing (the toolbar rebuilds itself).
  void chooseEraser() { drawing_ = false; }
  void setActive();
  void clear();
  /// Stylus activity: the document stops taking pointer selections until 100 ms after the last.
  void hoverProc();

  bool active() const { return active_; }
  bool drawing() const { return drawing_; }
  double selectedWidth() const { return selectedWidth_; }
  QRgb color() const { return color_; }
  PenPointerMode mode() const { return mode_; }
  const std::vector<int> &activePointerIds() const { return activePointerIds_; }
  const std::optional<stroke::Point> &pointerPosition() const { return pointerPosition_; }
  const std::optional<PenLine> &currentLine() const { return currentLine_; }
  std::vector<PenLine> &lines() { return lines_; }
  int notifier() const { return notifier_; }
  int linesVersion() const { return linesVersion_; }
  int editVersion() const { return editVersion_; }
  /// Called on every change that must show.
  std::function<void()> onChanged;

 private:
  bool allowed(const PenPointer &e) const { return supportedPointerKinds().count(e.device) > 0; }
  void notify();
  void addPoint(const PenPointer &e);
  stroke::Point pointFrom(const PenPointer &e) const;
  void erasePoint(const PenPointer &e);
  void finishLine();
  /// The pointer's point draws (and with `finish` ends the stroke) or erases.
  void strokeStep(const PenPointer &e, bool finish);
  /// The pointer leaves the layer: the indicator stays at `indicator` (none: hidden).
  bool release(int id, std::optional<stroke::Point> indicator);
  void stylusTick();

  std::function<void(bool)> pointerSelect_;
  int notifier_ = 0;
  bool active_ = false;
  bool drawing_ = true;
  double selectedWidth_ = 1.0;
  QRgb color_ = kStartColor;
  PenPointerMode mode_ = PenPointerMode::all;
  std::vector<int> activePointerIds_;
  std::optional<stroke::Point> pointerPosition_;
  std::optional<PenLine> currentLine_;
  std::vector<PenLine> lines_;
  int linesVersion_ = 0, editVersion_ = 0;
  qint64 lastStylusMs_;
  std::unique_ptr<CoTimer> hoverTimer_;
};

/// Paints the finished strokes, oldest first (each outline kept on its stroke).
void penPaintLines(QPainter &p, std::vector<PenLine> &lines, QPointF origin);
/// Paints the stroke in progress (while drawing) and the pointer indicator: a circle of the
/// selected width's radius, filled with the colour while drawing, outlined in black while
/// erasing.
void penPaintEditing(QPainter &p, const PenWidgetState &state, QPointF origin);

/// The layer over the document: the finished strokes and the editing surface, each a repaint
/// boundary of its own (drawing repaints the stroke in progress only). While the layer is active
/// and fewer than two pointers are down it takes the pointers (the document beneath still sees
/// them) and claims each one in the gesture arena, so nothing of the document recognises a
/// pointer it draws with; otherwise every pointer passes through. The state belongs to whoever
/// places the layer, so strokes outlive the layer's rebuilds.
class PenWidget : public RenderBox {
 public:
  explicit PenWidget(std::shared_ptr<PenWidgetState> state);
  ~PenWidget() override;
  PenWidgetState &state() const { return *state_; }
  /// Whether the layer takes pointers now.
  bool catching() const;

  /// On the path while it takes pointers, yet never a hit: what lies beneath (the document) is
  /// tested too and sees the same events, after the layer took the press's stamp.
  bool hitTest(HitTestResult &result, QPointF local) override;
  void handleEvent(const PointerEvent &e) override;
  bool tracksHover() const override { return catching(); }
  std::optional<Qt::CursorShape> cursor() const override;

 protected:
  void performLayout() override;

 private:
  class Catcher;
  void changed();
  std::shared_ptr<PenWidgetState> state_;
  std::unique_ptr<Catcher> catcher_;
  int paintedLines_ = -1;
};
