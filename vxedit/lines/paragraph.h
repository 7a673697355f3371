#pragma once
// RenderVxeParagraph: lays out and paints one document line (or one inline run of code,
// superscript, subscript or expression text inside a line) and answers the editing questions in
// document offsets.
//
// Four offsets meet here: document offsets (the controller's selection), line offsets (a
// document offset minus the line's docOffset; an inline item is one character), paragraph
// offsets (a line offset minus `start`) and rendered offsets (the laid-out text: a tab is four
// spaces, each sub-run one placeholder, per the VxePosLen records). Every offset that comes from
// outside (a stored selection, a peer's caret, a hit far outside) is clamped to the paragraph
// before it is mapped, so no mapping reads past the records or the text.
#include <functional>
#include <optional>

#include "render/render_box.h"
#include "vxedit/lines/editable.h"
#include "vxedit/lines/para_text.h"
#include "vxedit/lines/span.h"

class VxeLine;

/// Makes the box of one inline span (a sub-run or an item) of a paragraph.
using VxeInlineFactory = std::function<std::unique_ptr<RenderBox>(const VxeTextSpan &inlineSpan)>;

/// What a paragraph shows: the line, the range of it, the spans and what line2span made for them.
struct VxeParaContent {
  VxeLine *line = nullptr;
  int start = 0;  // line offset of the first character shown (tabs before it counted as four)
  int len = 0;    // line characters shown
  VxeTextSpan span;
  Qt::Alignment align = Qt::AlignLeft;
  std::optional<std::vector<VxeTextDeco>> decos;
  std::optional<VxePosLen::List> posLen;
  std::optional<QString> highlight;  // the search text to mark
};

class RenderVxeParagraph : public RenderBox, public RenderEditableBox {
 public:
  static constexpr qreal kNoMetricsCaretHeight = 16;
  static constexpr QRgb kHighlight = 0xFF2196F3;
  static constexpr QRgb kSeparator = 0xFF9E9E9E;

  /// `inlines` makes the boxes of the span's sub-runs and items, in order; without one they are
  /// empty boxes of the right size (vxeInlinePlaceholder).
  explicit RenderVxeParagraph(VxeParaContent content, VxeInlineFactory inlines = {});

  /// New content from a rebuild: drops the cached selection boxes; a changed span lays out
  /// again (and rebuilds the inline boxes), anything else repaints; the same content again
  /// changes nothing.
  void setContent(VxeParaContent content);
  const VxeParaContent &content() const { return c_; }
  /// Called with the paragraph's height after each of its layouts (the line's cached height).
  std::function<void(qreal)> onLaidOut;

  // ---- RenderEditableBox
  TextPosition getPositionForOffset(QPointF point) override;
  QPointF getOffsetForCaret(TextPosition pos, QRectF prototype) override;
  qreal getFullHeightForCaret(TextPosition pos) override;
  TextRange getWordBoundary(TextPosition pos) override;
  std::vector<TextBox> getEndpointsForSelection(const TextSelection &sel) override;
  void paintSelection(QPainter &p, QPointF offset, const TextSelection &sel, QColor color,
                      bool suppressed) override;
  SelectionOrder selectionOrder() const override { return SelectionOrder::background; }

  // ---- the mappings (public for the views that measure lines themselves)
  /// `sel` (document offsets) in rendered offsets; none when it misses the paragraph or covers
  /// exactly one sub-run (which that run's own paragraph paints).
  std::optional<TextSelection> getLocalSelection(const TextSelection &sel) const;
  bool intersectsWithSelection(const TextSelection &sel) const;
  /// Both ends cut down to the rendered length.
  TextSelection trimSelection(TextSelection local) const;
  /// A clamped paragraph offset b plus 3 for every tab among the first b rendered positions.
  int tabPlus(int b) const;
  /// A rendered offset to a paragraph offset.
  int para2plainSelf(int rendered) const;
  /// Gives `painter` the paragraph's text, formats and font with the placeholder sizes of its last
  /// layout, for measuring its rows at another width without touching its own layout.
  void measureInto(ParaText &painter) const;
  /// The rendered text (after layout: tabs as spaces, U+FFFC per placeholder).
  const QString &renderedText() const { return text_.text(); }

  void paint(QPainter &p, QPointF offset) override;
  bool hitTest(HitTestResult &result, QPointF local) override;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  /// The shown part of the line's text (line characters, tabs as tabs).
  QString paraText() const;
  int docStart() const;
  /// Rebuilds the laid-out text when the span or the inline boxes' sizes changed.
  void ensureText(const std::vector<QSizeF> &inlineSizes) const;
  void fillText(ParaText &t, const std::vector<QSizeF> &inlineSizes) const;
  std::vector<QSizeF> inlineSizes(qreal maxWidth, bool dry) const;
  void rebuildInlines();
  bool isDark() const;

  VxeParaContent c_;
  VxeInlineFactory inlines_;
  mutable ParaText text_;
  mutable bool textDirty_ = true;
  mutable int textEnd_ = 0;  // rendered offset where the trailing controls begin
  mutable std::vector<QSizeF> builtSizes_;
  // the merged selection boxes of the last painted selection, at the width they were made at
  std::optional<std::vector<QRectF>> selRects_;
  std::optional<TextSelection> selFor_;
  qreal selWidth_ = -1;
};

// ---- the mapping functions of rendered lines

/// Line text `text` (from the paragraph's start), rendered offset r, the line's records: the
/// paragraph offset. Inside a tab's four spaces lands behind the tab, on a placeholder behind the
/// whole run.
int para2plain(const QString &text, int r, const VxePosLen::List *records);
/// `sel` with base and extent clamped into [from, to], then made relative to `from`.
TextSelection selectionRestrict(int from, int to, TextSelection sel);
/// Rectangles of one row (the same top as the first of its group) joined into one.
std::optional<std::vector<QRectF>> mergeTextBox(const std::vector<QRectF> &rects);
/// The word around `i` in `t`: separators are blank, tab, [ ] ( ) , . @ + / \ : |
TextRange wordBoundary(const QString &t, int i);
/// An empty box of the size an inline span takes until its real view exists.
std::unique_ptr<RenderBox> vxeInlinePlaceholder(const VxeTextSpan &inlineSpan, qreal fontSize);
