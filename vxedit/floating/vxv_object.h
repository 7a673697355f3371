#pragma once
// The vector shapes of a "vxv" floating object, kept under the line attribute "widgetSvg":
// {"list": [shape maps], "w": real, "h": real}. A shape map starts with its "type" ("rc",
// "circle", "polygon"), then "x", "y", "w", "h" (and "pts" for a polygon); every number is a
// real, and a reader takes no integer where a real is written. Shapes are in the object's own
// logical pixels from its top-left corner and are never scaled.
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cobase/json.h"

/// A stored shape map or object that cannot be read (a missing or non-real number, no "list").
struct VxvTypeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// What every shape has: its box, its fill and its outline (none while `strokeW` is 0).
class VxeVxvItem {
 public:
  static constexpr QRgb kBlue = 0xFF2196F3;
  VxeVxvItem(double x, double y) : x(x), y(y) {}
  virtual ~VxeVxvItem() = default;

  double x, y;
  double w = 100, h = 100;
  QColor cr = Qt::transparent;
  double strokeW = 0;
  QColor strokeCr = Qt::transparent;

  QSizeF size() const { return {w, h}; }
  /// Whether `p` lies in the shape's box, edges included (the box for every kind, not the oval
  /// or the polygon itself).
  bool include(QPointF p) const { return x <= p.x() && p.x() <= x + w && y <= p.y() && p.y() <= y + h; }
  /// The outline painted and filled, in object coordinates.
  virtual QPainterPath path() const = 0;
  virtual Json toJson() const = 0;
  virtual std::unique_ptr<VxeVxvItem> clone() const = 0;

 protected:
  /// "type", "x", "y", "w", "h" in that order.
  Json boxJson(const char *type) const;
  /// Reads the box, "strokeW" and both colours (`fallback` for an empty or missing colour).
  void readCommon(const Json &m, QColor fallback);
  /// Appends "cr" (unless transparent, or always with `fillAlways`), "strokeW" (nonzero) and
  /// "strokeCr" (unless transparent).
  void writePaint(Json &m, bool fillAlways) const;
};

/// A rectangle, with elliptical corners of radii `rx`, `ry` unless both are 0.
class VxeVxvRect : public VxeVxvItem {
 public:
  VxeVxvRect(double x, double y) : VxeVxvItem(x, y) {}
  double rx = 0, ry = 0;
  static std::unique_ptr<VxeVxvRect> fromJson(const Json &m);
  QPainterPath path() const override;
  Json toJson() const override;
  std::unique_ptr<VxeVxvItem> clone() const override { return std::make_unique<VxeVxvRect>(*this); }
};

/// The oval inside the box.
class VxeVxvCircle : public VxeVxvItem {
 public:
  VxeVxvCircle(double x, double y) : VxeVxvItem(x, y) {}
  static std::unique_ptr<VxeVxvCircle> fromJson(const Json &m);
  QPainterPath path() const override;
  Json toJson() const override;
  std::unique_ptr<VxeVxvItem> clone() const override { return std::make_unique<VxeVxvCircle>(*this); }
};

/// A closed polygon through `points`, each relative to the shape's x, y.
class VxeVxvPolygon : public VxeVxvItem {
 public:
  VxeVxvPolygon(double x, double y) : VxeVxvItem(x, y) {}
  std::vector<QPointF> points;
  static std::unique_ptr<VxeVxvPolygon> fromJson(const Json &m);
  /// After the points changed: the points' box is made to start at 0, 0 and the shape moves by
  /// as much, so every point stays where it was on the canvas; w and h become the points' box.
  /// A polygon without points keeps its place and size.
  void updatePt();
  QPainterPath path() const override;
  Json toJson() const override;
  std::unique_ptr<VxeVxvItem> clone() const override { return std::make_unique<VxeVxvPolygon>(*this); }
};

class VxeLine;

/// The shapes of one object in drawing order (later over earlier) on a canvas of w by h.
struct VxeVxvObject {
  std::vector<std::unique_ptr<VxeVxvItem>> list;
  double w = 100, h = 100;

  VxeVxvObject() = default;
  VxeVxvObject(VxeVxvObject &&) = default;
  VxeVxvObject &operator=(VxeVxvObject &&) = default;
  /// A deep copy (shapes are owned).
  VxeVxvObject(const VxeVxvObject &o);
  VxeVxvObject &operator=(const VxeVxvObject &o);

  /// Throws VxvTypeError on a malformed map; a shape of an unknown "type" is logged and skipped.
  static VxeVxvObject fromJson(const Json &m);
  /// `fromJson` of the line's "widgetSvg" (which must be a map).
  static VxeVxvObject fromLine(const VxeLine &line);
  Json toJson() const;
};
