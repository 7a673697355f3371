#include "vxedit/lines/para_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextObjectInterface>
#include <algorithm>
#include <cmath>

#include "render/geometry.h"

namespace {
constexpr int kPlaceholderType = QTextFormat::UserObject + 1;
constexpr int kPlaceholderSize = QTextFormat::UserProperty + 1;
constexpr qreal kUnbounded = 1e7;  // a row width no text reaches

/// Whether every format of `next` is among those of `had`.
bool formatsKnown(const QList<QTextLayout::FormatRange> &had, const QList<QTextLayout::FormatRange> &next) {
  return std::all_of(next.begin(), next.end(), [&](const QTextLayout::FormatRange &n) {
    return std::any_of(had.begin(), had.end(),
                       [&](const QTextLayout::FormatRange &h) { return h.format == n.format; });
  });
}
}  // namespace

/// Sizes the placeholders of a document-made paragraph; their boxes paint themselves.
class ParaText::Objects : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
 public:
  QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &f) override {
    return f.property(kPlaceholderSize).toSizeF();
  }
  void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override {}
};

ParaText::ParaText() = default;
ParaText::~ParaText() = default;

void ParaText::setContent(const QString &text, const QList<QTextLayout::FormatRange> &formats,
                          const QFont &font, std::vector<QSizeF> placeholders, Qt::Alignment align) {
  text_ = text;
  // One paragraph is one block: a break inside would start another.
  for (QChar &c : text_)
    if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u' ';
  formats_ = formats;
  font_ = font;
  placeholders_ = std::move(placeholders);
  align_ = align;
  placeholderPos_.clear();
  for (int i = 0; i < text_.size(); ++i)
    if (text_[i] == QChar::ObjectReplacementCharacter) placeholderPos_.push_back(i);
  placeholders_.resize(placeholderPos_.size());
  build();
}

void ParaText::build() {
  laidOut_ = false;
  committed_ = false;
  measures_.clear();
  width_ = -1;
  rows_.clear();
  doc_.reset();
  QTextOption option(align_);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  if (placeholderPos_.empty()) {
    if (bare_ && formatsKnown(bare_->formats(), formats_)) {
      // The bare layout is given the new content in place: its text, font and formats replace
      // the old ones and drop everything laid out. Its format collection is kept, which holds
      // every format the new content uses, so it does not grow from build to build.
      bare_->setText(text_);
      bare_->setFont(font_);
      bare_->setFormats(formats_);
      bare_->setTextOption(option);
      return;
    }
    bare_ = std::make_unique<QTextLayout>(text_, font_);
    bare_->setFormats(formats_);
    bare_->setTextOption(option);
    bare_->setCacheEnabled(true);
    return;
  }
  bare_.reset();
  if (!objects_) objects_ = std::make_unique<Objects>();
  doc_ = std::make_unique<QTextDocument>();
  doc_->setDocumentMargin(0);
  doc_->setDefaultFont(font_);
  doc_->setDefaultTextOption(option);
  doc_->setUndoRedoEnabled(false);
  // Insert run by run: each character takes the format of the range that covers it.
  QTextCursor cursor(doc_.get());
  std::vector<const QTextCharFormat *> formatAt(size_t(text_.size()), nullptr);
  for (const QTextLayout::FormatRange &r : formats_)
    for (int i = std::max(0, r.start); i < std::min<int>(int(text_.size()), r.start + r.length); ++i)
      formatAt[size_t(i)] = &r.format;
  static const QTextCharFormat plain;
  size_t nextObject = 0;
  int i = 0;
  while (i < text_.size()) {
    const QTextCharFormat *f = formatAt[size_t(i)] ? formatAt[size_t(i)] : &plain;
    if (text_[i] == QChar::ObjectReplacementCharacter) {
      QTextCharFormat of = *f;
      of.setObjectType(kPlaceholderType);
      of.setProperty(kPlaceholderSize, placeholders_[nextObject++]);
      cursor.insertText(QString(QChar::ObjectReplacementCharacter), of);
      ++i;
      continue;
    }
    int j = i + 1;
    while (j < text_.size() && text_[j] != QChar::ObjectReplacementCharacter &&
           (formatAt[size_t(j)] ? formatAt[size_t(j)] : &plain) == f)
      ++j;
    cursor.insertText(text_.mid(i, j - i), *f);
    i = j;
  }
  // The document layout is made after the text is in, so the insertions lay nothing out.
  doc_->documentLayout()->registerHandler(kPlaceholderType, objects_.get());
}

QTextLayout *ParaText::engine() const {
  return bare_ ? bare_.get() : doc_->firstBlock().layout();
}

void ParaText::layout(qreal width) {
  layoutAt(width);
  committed_ = true;
}

void ParaText::layoutAt(qreal width) {
  if (laidOut_ && width == width_) return;
  committed_ = false;
  width_ = width;
  const bool unbounded = !(width < kInfinity);
  rows_.clear();
  if (bare_) {
    QTextOption option = bare_->textOption();
    option.setWrapMode(unbounded ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(unbounded ? Qt::AlignLeft : align_);
    bare_->setTextOption(option);
    bare_->beginLayout();
    qreal y = 0;
    for (QTextLine row = bare_->createLine(); row.isValid(); row = bare_->createLine()) {
      row.setLineWidth(unbounded ? kUnbounded : std::max<qreal>(0, width));
      row.setPosition({0, y});
      y += row.height();
    }
    bare_->endLayout();
  } else {
    QTextOption option = doc_->defaultTextOption();
    option.setAlignment(unbounded ? Qt::AlignLeft : align_);
    doc_->setDefaultTextOption(option);
    doc_->setTextWidth(unbounded ? -1 : std::max<qreal>(0, width));
    doc_->documentLayout()->documentSize();  // lays the block out now
  }
  QTextLayout *e = engine();
  naturalWidth_ = 0;
  height_ = 0;
  for (int k = 0; k < e->lineCount(); ++k) {
    rows_.push_back(e->lineAt(k));
    naturalWidth_ = std::max(naturalWidth_, rows_.back().naturalTextWidth());
    height_ = std::max(height_, rows_.back().y() + rows_.back().height());
  }
  laidOut_ = true;
}

ParaText::Measure ParaText::measureAt(qreal width) {
  for (const Measure &m : measures_)
    if (m.width == width) return m;
  const qreal was = width_;
  const bool keep = laidOut_ && committed_;
  layoutAt(width);
  const Measure m{width, naturalWidth_, height_};
  measures_.push_back(m);
  if (keep) {  // the paragraph keeps the layout it had
    layoutAt(was);
    committed_ = true;
  }
  return m;
}

qreal ParaText::heightAt(qreal width) {
  return measureAt(width).height;
}

qreal ParaText::minContentWidth() {
  return measureAt(0).naturalWidth;
}

qreal ParaText::maxContentWidth() {
  return measureAt(kInfinity).naturalWidth;
}

const QTextLine *ParaText::rowOf(int pos) const {
  if (rows_.empty()) return nullptr;
  for (const QTextLine &r : rows_)
    if (pos < r.textStart() + r.textLength()) return &r;
  return &rows_.back();
}

QPointF ParaText::caretOffset(int pos, bool upstream) const {
  pos = std::clamp(pos, 0, int(text_.size()));
  const QTextLine *row = rowOf(pos);
  if (!row) return {0, 0};
  if (upstream && row != &rows_.front() && pos == row->textStart()) --row;
  return {row->cursorToX(pos), row->y()};
}

std::pair<int, int> ParaText::lineBoundary(int pos) const {
  if (rows_.empty()) return {-1, -1};
  for (const QTextLine &r : rows_)
    if (pos <= r.textStart() + r.textLength()) return {r.textStart(), r.textStart() + r.textLength()};
  return {rows_.back().textStart(), rows_.back().textStart() + rows_.back().textLength()};
}

std::optional<qreal> ParaText::caretHeight(int pos) const {
  const QTextLine *row = rowOf(std::clamp(pos, 0, int(text_.size())));
  if (!row) return std::nullopt;
  return row->height();
}

std::pair<int, bool> ParaText::positionForPoint(QPointF p) const {
  if (rows_.empty()) return {0, false};
  const QTextLine *row = &rows_.back();
  for (const QTextLine &r : rows_)
    if (p.y() < r.y() + r.height()) {
      row = &r;
      break;
    }
  const int pos = row->xToCursor(p.x(), QTextLine::CursorBetweenCharacters);
  const bool wrappedEnd =
      row != &rows_.back() && pos == row->textStart() + row->textLength() && pos > row->textStart();
  return {pos, wrappedEnd};
}

std::vector<QRectF> ParaText::boxesForRange(int from, int to) const {
  std::vector<QRectF> out;
  from = std::clamp(from, 0, int(text_.size()));
  to = std::clamp(to, 0, int(text_.size()));
  for (const QTextLine &r : rows_) {
    const int a = std::max(from, r.textStart()), b = std::min(to, r.textStart() + r.textLength());
    if (a >= b) continue;
    const qreal x1 = r.cursorToX(a), x2 = r.cursorToX(b);
    out.emplace_back(std::min(x1, x2), r.y(), std::abs(x2 - x1), r.height());
  }
  return out;
}

QPointF ParaText::placeholderOffset(size_t i) const {
  const int pos = placeholderPos_[i];
  const QTextLine *row = rowOf(pos);
  if (!row) return {0, 0};
  return {row->cursorToX(pos), row->y() + row->height() - placeholders_[i].height()};
}

void ParaText::draw(QPainter &p, QPointF offset) const {
  if (laidOut_) engine()->draw(&p, offset);
}

#include "para_text.moc"
