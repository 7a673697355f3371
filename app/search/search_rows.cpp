#include "app/search/search_rows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>

#include "app/search/search_groups.h"
#include "vxedit/items/icon_font.h"

namespace {

constexpr int kRowFont = 15, kDetailFont = 13, kLineIndent = 20;

void fontSize(QWidget *w, int px) {
  QFont f = w->font();
  f.setPixelSize(px);
  w->setFont(f);
}

void textColor(QLabel *label, QColor color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

}  // namespace

QColor searchTextColor() {
  return QApplication::palette().color(QPalette::WindowText);
}

IconGlyph searchNoteIcon(const Json &attr) {
  const auto it = attr.find("icon");
  if (it != attr.end() && it->is_string()) {
    const QString id = QString::fromStdString(it->get<std::string>());
    if (const EmojiIcon *icon = id.isEmpty() ? nullptr : IconTable::g().find(id)) return icon->icon;
  }
  return *materialGlyph(QStringLiteral("description"));
}

QIcon searchGlyphIcon(const QString &name, QColor color) {
  constexpr int kSide = 32;  // drawn large, shown at the button's icon size
  QPixmap pixmap(kSide, kSide);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paintIcon(p, *materialGlyph(name), QPointF(0, 0), kSide, color);
  p.end();
  return QIcon(pixmap);
}

SearchIconView::SearchIconView(IconGlyph glyph, int size, QWidget *parent)
    : QWidget(parent), glyph_(std::move(glyph)) {
  setFixedSize(size, size);
}

void SearchIconView::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintIcon(p, glyph_, QPointF(0, 0), width(), palette().color(QPalette::WindowText));
}

SearchResultRow::SearchResultRow(const SearchItem &found, QWidget *parent) : QWidget(parent) {
  icon_ = new SearchIconView(searchNoteIcon(found.attr), kRowFont, this);
  name_ = new QLabel(found.name, this);
  name_->setTextFormat(Qt::PlainText);
  fontSize(name_, kRowFont);
  detail_ = new QLabel(searchRowDetail(found), this);
  detail_->setTextFormat(Qt::PlainText);
  fontSize(detail_, kDetailFont);
  textColor(detail_, QColor(Qt::gray));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(4);
  row->addWidget(icon_);
  row->addWidget(name_);
  row->addWidget(detail_, 1);
}

void SearchResultRow::setSelected(bool selected) {
  textColor(name_, selected ? kSearchSelectedColor : searchTextColor());
}

SearchLineRow::SearchLineRow(const QString &text, QWidget *parent) : QLabel(parent), text_(text) {
  setTextFormat(Qt::PlainText);
  fontSize(this, kRowFont);
  setContentsMargins(kLineIndent + 4, 1, 4, 1);
  setMinimumWidth(kLineIndent + 40);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  elide();
}

void SearchLineRow::setSelected(bool selected) {
  textColor(this, selected ? kSearchSelectedColor : searchTextColor());
}

void SearchLineRow::resizeEvent(QResizeEvent *e) {
  QLabel::resizeEvent(e);
  elide();
}

void SearchLineRow::elide() {
  const int room = std::max(0, contentsRect().width());
  setText(fontMetrics().elidedText(text_, Qt::ElideRight, room));
}
