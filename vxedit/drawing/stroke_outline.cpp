#include "vxedit/drawing/stroke_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace stroke {
namespace {

constexpr double kStreamline = 0.575;  // how far a stroke point moves toward its input point
constexpr double kRateOfPressureChange = 0.275;
constexpr int kStartingWindow = 10;  // stroke points that set the starting pressure
constexpr double kEndNoise = 3;      // stroke points this near the end add no side points
constexpr double kMinRadius = 0.01;
constexpr double kPi = std::numbers::pi;

double len(const Point &a) {
  return std::hypot(a.x, a.y);
}

double dist2(const Point &a, const Point &b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

double dot(const Point &a, const Point &b) {
  return a.x * b.x + a.y * b.y;
}

// The pressure a point drawn at `distance` from the last one gives after `previous`: fast
// strokes pull it toward 0, slow ones change it a little toward 1.
double simulatedPressure(double previous, double distance, double size) {
  const double speed = size > 0 ? std::min(1.0, distance / size) : 1.0;
  const double rate = std::min(1.0, 1 - speed);
  return std::min(1.0, previous + (rate - previous) * speed * kRateOfPressureChange);
}

// The values of a cap's parameter, summed step by step as the caps' point counts assume.
std::vector<double> steps(double from, double step) {
  std::vector<double> out;
  for (double t = from; t <= 1; t += step) out.push_back(t);
  return out;
}

}  // namespace

Point add(const Point &a, const Point &b) {
  return {a.x + b.x, a.y + b.y, b.pressure};
}
Point sub(const Point &a, const Point &b) {
  return {a.x - b.x, a.y - b.y, b.pressure};
}
Point mul(const Point &a, double k) {
  return {a.x * k, a.y * k, a.pressure};
}
Point div(const Point &a, double k) {
  return {a.x / k, a.y / k, a.pressure};
}
Point per(const Point &a) {
  return {a.y, -a.x, a.pressure};
}
Point uni(const Point &a) {
  return div(a, len(a));
}
Point lrp(const Point &a, const Point &b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.pressure};
}
Point med(const Point &a, const Point &b) {
  return lrp(a, b, 0.5);
}
Point prj(const Point &a, const Point &v, double k) {
  return add(a, mul(v, k));
}
Point rotAround(const Point &a, const Point &c, double r) {
  const double s = std::sin(r), co = std::cos(r);
  const double px = a.x - c.x, py = a.y - c.y;
  return {px * co - py * s + c.x, px * s + py * co + c.y, 0.5};
}

double getStrokeRadius(double size, double pressure) {
  return size * (0.5 - 0.5 * (0.5 - pressure));
}

std::vector<StrokePoint> getStrokePoints(const std::vector<Point> &input, double size) {
  if (input.empty()) return {};
  std::vector<Point> pts = input;
  if (pts.size() == 1) pts.push_back({pts[0].x + 1, pts[0].y + 1, pts[0].pressure});
  std::vector<StrokePoint> out{{pts[0], {1, 1}, 0, 0}};
  bool reachedMinimumLength = false;
  double runningLength = 0;
  for (size_t i = 1; i < pts.size(); ++i) {
    const bool last = i + 1 == pts.size();
    const StrokePoint &prev = out.back();
    Point candidate = lrp(prev.point, pts[i], kStreamline);
    candidate.pressure = pts[i].pressure;
    if (candidate.x == prev.point.x && candidate.y == prev.point.y) continue;
    const double step = std::sqrt(dist2(candidate, prev.point));
    runningLength += step;
    if (!last && !reachedMinimumLength) {
      if (runningLength < size) continue;
      reachedMinimumLength = true;
    }
    const Point vector = uni(sub(prev.point, candidate));
    out.push_back({candidate, vector, step, runningLength});
  }
  if (out.size() >= 2) out[0].vector = out[1].vector;
  return out;
}

std::vector<Point> getStrokeOutlinePoints(const std::vector<StrokePoint> &points, bool simulatePressure,
                                          double size) {
  if (points.empty() || size < 0) return {};
  const double totalLength = points.back().runningLength;
  const double minDistance = (size * 0.5) * (size * 0.5);

  double prevPressure = points[0].point.pressure;
  for (size_t j = 0; j < std::min<size_t>(kStartingWindow, points.size()); ++j) {
    const double pressure = simulatePressure ? simulatedPressure(prevPressure, points[j].distance, size)
                                             : points[j].point.pressure;
    prevPressure = (prevPressure + pressure) / 2;
  }

  std::vector<Point> sideA, sideB;
  Point lastA = points[0].point, lastB = points[0].point;
  double radius = getStrokeRadius(size, points.back().point.pressure);
  std::optional<double> firstRadius;
  Point prevVector = points[0].vector;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const StrokePoint &sp = points[i];
    if (totalLength - sp.runningLength < kEndNoise) continue;
    const double pressure =
        simulatePressure ? simulatedPressure(prevPressure, sp.distance, size) : sp.point.pressure;
    radius = getStrokeRadius(size, pressure);
    if (!firstRadius) firstRadius = radius;
    radius = std::max(radius, kMinRadius);
    const Point &nextVector = points[i + 1].vector;
    const double dp = dot(sp.vector, nextVector);
    if (dp < 0) {
      // The stroke turns back: a half turn of points on each side, around the corner.
      const Point offset = mul(per(prevVector), radius);
      for (double t : steps(0, 1.0 / 13)) {
        lastA = rotAround(sub(sp.point, offset), sp.point, kPi * t);
        lastB = rotAround(add(sp.point, offset), sp.point, -kPi * t);
        sideA.push_back(lastA);
        sideB.push_back(lastB);
      }
      continue;
    }
    const Point offset = mul(per(lrp(nextVector, sp.vector, dp)), radius);
    const Point a = sub(sp.point, offset), b = add(sp.point, offset);
    if (i == 0 || dist2(a, lastA) > minDistance) sideA.push_back(lastA = a);
    if (i == 0 || dist2(b, lastB) > minDistance) sideB.push_back(lastB = b);
    prevPressure = pressure;
    prevVector = sp.vector;
  }

  const Point first = points[0].point;
  const Point last = points.size() > 1 ? points.back().point : add(first, {1, 1});
  std::vector<Point> out;
  if (sideA.size() < 2 || sideB.size() < 2) {
    const Point away = sub(first, last);
    // A dot: a full turn around the first point at the first radius.
    const Point start =
        prj(first, uni(per(len(away) > 0 ? away : Point{-1, -1})), -firstRadius.value_or(radius));
    for (double t : steps(1.0 / 13, 1.0 / 13)) out.push_back(rotAround(start, first, 2 * kPi * t));
    return out;
  }
  const Point endDirection = per(uni(sub(last, med(sideA.back(), sideB.back()))));
  const Point endStart = prj(last, endDirection, radius);
  out = sideA;
  for (double t : steps(0, 1.0 / 29)) out.push_back(rotAround(endStart, last, 3 * kPi * t));
  out.insert(out.end(), sideB.rbegin(), sideB.rend());
  for (double t : steps(1.0 / 13, 1.0 / 13)) out.push_back(rotAround(sideB.front(), first, kPi * t));
  return out;
}

std::vector<Point> getStroke(const std::vector<Point> &points, bool simulatePressure, double size) {
  return getStrokeOutlinePoints(getStrokePoints(points, size), simulatePressure, size);
}

}  // namespace stroke
