#pragma once
// VxeParagraph: one line's row in the document view. In front of the line's view (VxeLineW) it
// puts the line's prefix: the table-of-contents mark or the number, bullet or dash of its list,
// and the check box of a check-list line with the time of its last change; it colours the row
// with the line's colour ("lineCr") and adds a comment button to lines with comments. A line
// dragged by its handle (the payload "line/<uid>") can be dropped on it and becomes its next
// sibling. It is found through the line's "line/para" key.
#include <optional>

#include "render/drop_target.h"
#include "render/render_box.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/views/line_view.h"

class VxeParagraph : public RenderBox, public VxeLineViewState, public DropTarget {
 public:
  static constexpr QRgb kTocMark = 0xFF2196F3;
  static constexpr QRgb kDropFill = 0xFF1565C0;
  static constexpr QRgb kDropBar = 0xFF2196F3;
  static constexpr QRgb kStruckBorder = 0xFF9E9E9E;

  struct Args {
    VxeLineWArgs line;         // what the line's own view is made with
    std::optional<int> level;  // the line's level in a group view; none elsewhere
  };
  explicit VxeParagraph(Args args);
  ~VxeParagraph() override;

  RenderBox *renderBox() const override { return const_cast<VxeParagraph *>(this); }
  void uiRefresh() override;
  VxeLineUi *line() const { return a_.line.line; }
  /// The row's fill for "lineCr"; none without a colour.
  static std::optional<QColor> lineColor(const QString &code, bool dark);

  void paint(QPainter &p, QPointF offset) override;
  /// "knowLines/<uid>" and the line's text, for assistive technology and tests.
  std::optional<Semantics> semantics() const override;

  // ---- lines dropped here
  /// The uid a line-handle payload names; none when it is not "<kind>/<uid>".
  static std::optional<qint64> droppedLineUid(const QString &payload);
  /// Another line of an editable document; a payload that does not parse is refused and reported.
  bool willAccept(const QString &payload) override;
  void dropHover(bool over) override;
  /// Moves the dropped line to just after this one (one undo step) and puts the caret on it.
  void acceptDrop(const QString &payload) override;
  bool dropHovered() const { return dropOver_; }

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
  bool dropOver_ = false;
};
