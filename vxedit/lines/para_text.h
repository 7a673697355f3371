#pragma once
// The laid-out text of one paragraph: Qt's text engine behind the few questions the paragraph
// asks (caret places, hit positions, range boxes, where each placeholder sits).
//
// A paragraph without placeholders is one bare QTextLayout. One with placeholders (inline items,
// code and script runs) is a one-block QTextDocument whose object replacement characters are
// sized by a QTextObjectInterface handler, because only the document layout gives an inline
// object its width and height in the line; the engine's QTextLayout is then the block's. Every
// question below reads the QTextLayout, whichever made it. Offsets are rendered offsets.
#include <QTextDocument>
#include <QTextLayout>
#include <memory>
#include <vector>

class ParaText {
 public:
  ParaText();
  ~ParaText();
  ParaText(const ParaText &) = delete;
  ParaText &operator=(const ParaText &) = delete;

  /// New content: the text (one U+FFFC per placeholder, sized in order by `placeholders`), its
  /// formats, the font of unformatted text and the alignment. Drops the layout.
  void setContent(const QString &text, const QList<QTextLayout::FormatRange> &formats, const QFont &font,
                  std::vector<QSizeF> placeholders, Qt::Alignment align);
  const QString &text() const { return text_; }
  bool hasPlaceholders() const { return !placeholders_.empty(); }

  /// Lays the text out `width` wide (kInfinity: one unwrapped line per paragraph); skipped when
  /// already laid out at that width. The measures below keep this layout.
  void layout(qreal width);
  bool isLaidOut() const { return laidOut_; }
  /// The widest line's natural width and the height of all lines.
  qreal naturalWidth() const { return naturalWidth_; }
  qreal height() const { return height_; }
  /// The width of the longest word, and of the text on one line (for intrinsic sizes).
  qreal minContentWidth();
  qreal maxContentWidth();
  /// The height the text takes at `width`, without disturbing the current layout.
  qreal heightAt(qreal width);

  /// Top-left of a caret before `pos`; an upstream caret at a soft line break stays at the end of
  /// the row above. Clamped into the text.
  QPointF caretOffset(int pos, bool upstream = false) const;
  /// The row [start, end) holding the character before `pos` (position 0: the first row), so that
  /// the end of a wrapped row belongs to it; -1 .. -1 before a layout.
  std::pair<int, int> lineBoundary(int pos) const;
  /// The height of the row holding `pos`; none before a layout.
  std::optional<qreal> caretHeight(int pos) const;
  /// The offset under `p` and whether it belongs to the row above (the end of a wrapped row).
  std::pair<int, bool> positionForPoint(QPointF p) const;
  /// One rectangle per row for [from, to), each as tall as its row.
  std::vector<QRectF> boxesForRange(int from, int to) const;
  /// The top-left of placeholder `i` (bottom-aligned in its row).
  QPointF placeholderOffset(size_t i) const;
  /// The rendered offset of placeholder `i`.
  int placeholderPos(size_t i) const { return placeholderPos_[i]; }

  void draw(QPainter &p, QPointF offset) const;

 private:
  class Objects;
  QTextLayout *engine() const;
  void build();
  const QTextLine *rowOf(int pos) const;
  /// The natural width and the height of a layout `width` wide; the layout of layout() kept
  /// (only that one: the rows a measure leaves serve the next measure or layout at its width).
  struct Measure {
    qreal width, naturalWidth, height;
  };
  Measure measureAt(qreal width);
  void layoutAt(qreal width);

  QString text_;
  QList<QTextLayout::FormatRange> formats_;
  QFont font_;
  std::vector<QSizeF> placeholders_;
  std::vector<int> placeholderPos_;
  Qt::Alignment align_ = Qt::AlignLeft;
  std::unique_ptr<QTextLayout> bare_;
  std::unique_ptr<QTextDocument> doc_;
  std::unique_ptr<Objects> objects_;
  bool laidOut_ = false;
  bool committed_ = false;  // the rows are those of layout(), not of a measure
  qreal width_ = -1;
  std::vector<Measure> measures_;  // of the present content: each width is laid out once
  qreal naturalWidth_ = 0, height_ = 0;
  std::vector<QTextLine> rows_;
};
