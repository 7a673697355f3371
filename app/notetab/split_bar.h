#pragma once
// A row or column of panels with thin dividers, resized by dragging 5-pixel handles on the
// dividers. Sizes are pixels (0: the panel takes the rest) or, proportional, weights shared out
// over the available length. The caller owns the sizes and is told of every change.
#include <QWidget>
#include <functional>
#include <vector>

struct SplitSize {
  bool fixed = false;  // no minimum, and no handle on the divider after it
  double size = 0;
};

/// Raises every entry that is not fixed and neither 0 nor at least 20 to 20, reporting each.
void splitStartClamp(std::vector<SplitSize> &sizes, const std::function<void(int, double)> &onChanged);
/// The size after dragging by `delta` from `start` (inverted when reversed); never below 20
/// when the panel started above 0.
double splitDragSize(double start, double delta, bool reversed);
/// Proportional mode: scales the weights so they sum to `extent`, reporting each new value.
/// Nothing when they already do, sum to 0, or the extent is not above 0.
void splitScale(std::vector<SplitSize> &sizes, double extent,
                const std::function<void(int, double)> &onChanged);
/// The panels' extents along the bar: weights (cut to whole numbers) sharing the room left by
/// the 3-pixel dividers, or pixel sizes with 0 taking the rest.
std::vector<int> splitExtents(const std::vector<SplitSize> &sizes, int extent, bool proportional);

class SplitBar : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::function<void(int index, double size)> onChanged;
    std::function<void(int index, bool entered)> onHover;
    bool reversed = false;  // a handle resizes the panel after it
    bool horizontal = true;
    bool proportional = false;
  };
  /// Takes the panels; `sizes` must have one entry per panel. Applies the start clamp to pixel
  /// sizes (not to proportional weights).
  SplitBar(std::vector<QWidget *> panels, std::vector<SplitSize> sizes, Options options,
           QWidget *parent = nullptr);

  const std::vector<SplitSize> &sizes() const { return sizes_; }
  int hoverIndex() const { return hoverIndex_; }
  /// The handle widget after panel `i`, or null for a fixed panel (for tests and automation).
  QWidget *handle(int i) const;

  static constexpr int kDivider = 3;
  static constexpr int kHandle = 5;
  static constexpr double kMin = 20;

 protected:
  void resizeEvent(QResizeEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  void relayout();
  int along(const QPoint &p) const { return options_.horizontal ? p.x() : p.y(); }

  std::vector<QWidget *> panels_;
  std::vector<SplitSize> sizes_;
  Options options_;
  std::vector<QWidget *> handles_;  // one per boundary; null after a fixed panel
  int hoverIndex_ = -1;
  int dragIndex_ = -1;  // the panel being resized
  int dragStartPos_ = 0;
  double dragStartSize_ = 0;
};
