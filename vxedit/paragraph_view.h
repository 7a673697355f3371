#pragma once
// VxeParagraph: one line's row in the document view. In front of the line's view (VxeLineW) it
// puts the line's prefix: the table-of-contents mark or the number, bullet or dash of its list,
// and the check box of a check-list line with the time of its last change; it colours the row
// with the line's colour ("lineCr") and adds a comment button to lines with comments. It is
// found through the line's "line/para" key.
#include <optional>

#include "render/render_box.h"
#include "vxedit/doc_ui.h"
#include "vxedit/line_view.h"

class VxeParagraph : public RenderBox, public VxeLineViewState {
 public:
  static constexpr QRgb kTocMark = 0xFF2196F3;
  static constexpr QRgb kStruckBorder = 0xFF9E9E9E;

  struct Args {
    VxeLineWArgs line;           // what the line's own view is made with
    std::optional<int> level;    // the line's level in a group view; none elsewhere
  };
  explicit VxeParagraph(Args args);
  ~VxeParagraph() override;

  RenderBox *renderBox() const override { return const_cast<VxeParagraph *>(this); }
  void uiRefresh() override;
  VxeLineUi *line() const { return a_.line.line; }
  /// The row's fill for "lineCr"; none without a colour.
  static std::optional<QColor> lineColor(const QString &code, bool dark);

  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  void build();
  std::unique_ptr<RenderBox> checkBox();
  /// The check box was tapped to `value`, or long-pressed.
  void checkChanged(std::optional<bool> value);
  void checkLongPressed();
  /// Stamps the line and its sub-document as changed.
  void changeStamp();
  Args a_;
  size_t prefixCount_ = 0;  // children before the line's view
};
