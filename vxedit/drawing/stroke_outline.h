#pragma once
// The outline of one freehand stroke: the polygon around the recorded points that, filled,
// looks like an ink line. Its width follows the pen pressure (or one simulated from the drawing
// speed), the centre line is smoothed against jitter, both ends are rounded, sharp reversals get
// a round cap and a very short stroke becomes a dot. Pure functions, linear in the points, so
// the pen layer may compute every stroke on every repaint.
#include <vector>

namespace stroke {

/// A position with the pen pressure (0 to 1).
struct Point {
  double x = 0, y = 0;
  double pressure = 0.5;
  bool operator==(const Point &) const = default;
};

/// One point of the smoothed centre line.
struct StrokePoint {
  Point point;          // the smoothed position, the input point's pressure
  Point vector;         // unit vector from here back towards the previous stroke point
  double distance = 0;  // from the previous stroke point
  double runningLength = 0;
};

/// Vector arithmetic on x and y; the result carries the pressure named in each contract.
Point add(const Point &a, const Point &b);                  // b's pressure
Point sub(const Point &a, const Point &b);                  // b's pressure
Point mul(const Point &a, double k);                        // a's
Point div(const Point &a, double k);                        // a's
Point per(const Point &a);                                  // (a.y, -a.x), a's
Point uni(const Point &a);                                  // a over its length, a's
Point lrp(const Point &a, const Point &b, double t);        // a + (b - a) t, a's
Point med(const Point &a, const Point &b);                  // the midpoint, a's
Point prj(const Point &a, const Point &v, double k);        // a + v k, v's
Point rotAround(const Point &a, const Point &c, double r);  // a turned around c by r radians; 0.5

/// The radius of the line at `pressure`: a quarter of `size` at 0, half at 0.5, three quarters
/// at 1.
double getStrokeRadius(double size, double pressure);

/// The smoothed centre line of `points`: each stroke point lies 0.575 of the way from the
/// previous one to its input point; between the first and the last, points count only once the
/// stroke has grown to `size`. A single input point gets a second at (+1, +1).
std::vector<StrokePoint> getStrokePoints(const std::vector<Point> &points, double size);

/// The outline around `points`: side A, the end cap, side B backwards, the start cap; or a
/// 13-point dot when a side has fewer than two points. `simulatePressure` derives the pressure
/// from the speed instead of the points' own.
std::vector<Point> getStrokeOutlinePoints(const std::vector<StrokePoint> &points, bool simulatePressure,
                                          double size);

/// `getStrokeOutlinePoints` of `getStrokePoints`.
std::vector<Point> getStroke(const std::vector<Point> &points, bool simulatePressure, double size);

}  // namespace stroke
