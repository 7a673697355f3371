#include "vxedit/floating/vxv_object.h"

#include <algorithm>

#include "cobase/cl.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/lines/color.h"

namespace {

const ClLogger &logger() {
  static const ClLogger l(QStringLiteral("vxdocUi"));
  return l;
}

/// A required real: an integer is refused as the stored form writes reals only.
double realAt(const Json &m, const char *key) {
  const auto it = m.find(key);
  if (it == m.end() || !it->is_number_float())
    throw VxvTypeError(std::string("vxv: \"") + key + "\" is not a real");
  return it->get<double>();
}

/// An optional real: 0 when absent.
double realOr0(const Json &m, const char *key) {
  return m.contains(key) ? realAt(m, key) : 0;
}

QColor colorAt(const Json &m, const char *key, QColor fallback) {
  const auto it = m.find(key);
  if (it == m.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw VxvTypeError(std::string("vxv: \"") + key + "\" is not a text");
  return hex2color(QString::fromStdString(it->get<std::string>()), fallback);
}

std::string hexOf(const QColor &c) {
  return color2hex(c).toStdString();
}

/// Exactly the transparent colour (0x00000000), the value a new shape starts with.
bool transparent(const QColor &c) {
  return c.rgba() == 0;
}

}  // namespace

// ---- the common part

Json VxeVxvItem::boxJson(const char *type) const {
  Json m = Json::object();
  m["type"] = type;
  m["x"] = x;
  m["y"] = y;
  m["w"] = w;
  m["h"] = h;
  return m;
}

void VxeVxvItem::readCommon(const Json &m, QColor fallback) {
  x = realAt(m, "x");
  y = realAt(m, "y");
  w = realAt(m, "w");
  h = realAt(m, "h");
  cr = colorAt(m, "cr", fallback);
  strokeW = realOr0(m, "strokeW");
  strokeCr = colorAt(m, "strokeCr", fallback);
}

void VxeVxvItem::writePaint(Json &m, bool fillAlways) const {
  if (fillAlways || !transparent(cr)) m["cr"] = hexOf(cr);
  if (strokeW != 0) m["strokeW"] = strokeW;
  if (!transparent(strokeCr)) m["strokeCr"] = hexOf(strokeCr);
}

// ---- rectangles

std::unique_ptr<VxeVxvRect> VxeVxvRect::fromJson(const Json &m) {
  auto r = std::make_unique<VxeVxvRect>(0, 0);
  r->readCommon(m, QColor::fromRgba(kBlue));
  r->rx = realOr0(m, "rx");
  r->ry = realOr0(m, "ry");
  return r;
}

QPainterPath VxeVxvRect::path() const {
  QPainterPath p;
  if (rx != 0 || ry != 0)
    p.addRoundedRect(QRectF(x, y, w, h), rx, ry);
  else
    p.addRect(QRectF(x, y, w, h));
  return p;
}

Json VxeVxvRect::toJson() const {
  Json m = boxJson("rc");
  if (rx != 0) m["rx"] = rx;
  if (ry != 0) m["ry"] = ry;
  writePaint(m, false);
  return m;
}

// ---- ovals

std::unique_ptr<VxeVxvCircle> VxeVxvCircle::fromJson(const Json &m) {
  auto c = std::make_unique<VxeVxvCircle>(0, 0);
  c->readCommon(m, QColor::fromRgba(kBlue));
  return c;
}

QPainterPath VxeVxvCircle::path() const {
  QPainterPath p;
  p.addEllipse(QRectF(x, y, w, h));
  return p;
}

Json VxeVxvCircle::toJson() const {
  Json m = boxJson("circle");
  writePaint(m, false);
  return m;
}

// ---- polygons

std::unique_ptr<VxeVxvPolygon> VxeVxvPolygon::fromJson(const Json &m) {
  auto g = std::make_unique<VxeVxvPolygon>(0, 0);
  g->readCommon(m, Qt::transparent);
  const auto pts = m.find("pts");
  if (pts == m.end() || !pts->is_array()) throw VxvTypeError("vxv: a polygon without \"pts\"");
  for (const Json &pt : *pts) {
    if (!pt.is_object()) throw VxvTypeError("vxv: a polygon point is not a map");
    g->points.emplace_back(realAt(pt, "x"), realAt(pt, "y"));
  }
  return g;
}

void VxeVxvPolygon::updatePt() {
  if (points.empty()) return;  // no box to start from: the shape stays as it is
  double minX = 999999, minY = 999999, maxX = 0, maxY = 0;
  for (const QPointF &p : points) {
    minX = std::min(minX, p.x());
    minY = std::min(minY, p.y());
    maxX = std::max(maxX, p.x());
    maxY = std::max(maxY, p.y());
  }
  for (QPointF &p : points) p -= QPointF(minX, minY);
  x += minX;
  y += minY;
  w = maxX - minX;
  h = maxY - minY;
}

QPainterPath VxeVxvPolygon::path() const {
  QPainterPath p;
  if (points.empty()) return p;
  QPolygonF poly;
  for (const QPointF &pt : points) poly << pt + QPointF(x, y);
  poly << poly.front();
  p.addPolygon(poly);
  p.closeSubpath();
  return p;
}

Json VxeVxvPolygon::toJson() const {
  Json m = boxJson("polygon");
  Json pts = Json::array();
  for (const QPointF &p : points) pts.push_back(Json{{"x", p.x()}, {"y", p.y()}});
  m["pts"] = std::move(pts);
  writePaint(m, true);
  return m;
}

// ---- the object

VxeVxvObject::VxeVxvObject(const VxeVxvObject &o) : w(o.w), h(o.h) {
  for (const auto &s : o.list) list.push_back(s->clone());
}

VxeVxvObject &VxeVxvObject::operator=(const VxeVxvObject &o) {
  if (this != &o) *this = VxeVxvObject(o);
  return *this;
}

VxeVxvObject VxeVxvObject::fromJson(const Json &m) {
  if (!m.is_object()) throw VxvTypeError("vxv: the shape object is not a map");
  VxeVxvObject o;
  o.w = m.contains("w") ? realAt(m, "w") : 100;
  o.h = m.contains("h") ? realAt(m, "h") : 100;
  const auto list = m.find("list");
  if (list == m.end() || !list->is_array()) throw VxvTypeError("vxv: no \"list\"");
  for (const Json &s : *list) {
    if (!s.is_object()) throw VxvTypeError("vxv: a shape is not a map");
    const auto ty = s.find("type");
    const std::string type = ty != s.end() && ty->is_string() ? ty->get<std::string>() : std::string();
    if (type == "rc")
      o.list.push_back(VxeVxvRect::fromJson(s));
    else if (type == "circle")
      o.list.push_back(VxeVxvCircle::fromJson(s));
    else if (type == "polygon")
      o.list.push_back(VxeVxvPolygon::fromJson(s));
    else
      logger().w(QStringLiteral("vxvObj.fromJson - unknown node type[%1]").arg(QString::fromStdString(type)));
  }
  return o;
}

VxeVxvObject VxeVxvObject::fromLine(const VxeLine &line) {
  const Json *m = line.attrFind(LineAttr::widgetSvg.key);
  if (!m) throw VxvTypeError("vxv: the line has no \"widgetSvg\"");
  return fromJson(*m);
}

Json VxeVxvObject::toJson() const {
  Json shapes = Json::array();
  for (const auto &s : list) shapes.push_back(s->toJson());
  Json m = Json::object();
  m["list"] = std::move(shapes);
  m["w"] = w;
  m["h"] = h;
  return m;
}
