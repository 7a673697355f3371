#include "vxedit/editor/insert_object.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "cobase/cl.h"
#include "cobase/ml.h"
#include "coui/con_list_tile.h"
#include "coui/cu_dialog.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/color_picker.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/lines/color.h"

namespace {

/// One icon of the grid: its glyph, framed when preselected, underlined when a favourite.
class PickerIcon : public QWidget {
 public:
  enum class Mark { none, favourite, preselected };
  PickerIcon(IconGlyph glyph, Mark mark) : glyph_(std::move(glyph)), mark_(mark) { setFixedSize(40, 40); }
  Mark mark() const { return mark_; }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QColor blue = QColor::fromRgba(InsertObject::kBlue);
    if (mark_ == Mark::preselected) {
      p.setPen(QPen(blue, 1.5));
      p.drawRoundedRect(box, 5, 5);
    } else if (mark_ == Mark::favourite) {
      p.setPen(QPen(blue, 2));
      p.drawLine(box.bottomLeft(), box.bottomRight());
    }
    paintIcon(p, glyph_, box.center() - QPointF(12, 12), 24, palette().color(QPalette::WindowText));
  }

 private:
  IconGlyph glyph_;
  Mark mark_;
};

/// The colour swatch: filled with the colour, bordered, with a check mark.
class Swatch : public QWidget {
 public:
  explicit Swatch(QColor c) : color_(c) {
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
  }
  QColor color() const { return color_; }
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(path, color_);
    p.setPen(palette().color(QPalette::Mid));
    p.drawPath(path);
    p.setPen(QPen(color_.lightness() > 160 ? Qt::black : Qt::white, 2));
    p.drawPolyline(QPolygonF{{6, 11}, {10, 15}, {16, 7}});
  }
  void mouseReleaseEvent(QMouseEvent *) override {
    if (onTap) onTap();
  }

 private:
  QColor color_;
};

}  // namespace

InsertObject::InsertObject(OnSelect onSelect, QString cr, std::optional<QString> id, QWidget *parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
  const QColor none;  // invalid: no colour
  const QColor c = hex2color(cr, none);
  if (c.isValid()) color_ = c;
  if (id) preselected_ = IconTable::g().find(*id);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
  init();
}

QCoro::Task<> InsertObject::init() {
  QPointer<InsertObject> self = this;
  QString stored;
  try {
    stored = co_await VxeTunnel::g().iconFavoriteGet();
  } catch (const std::exception &e) {
    ClLogger("insertObject").ex("favourites not read", e);  // the picker shows without them
  }
  if (!self) co_return;
  QStringList favourites;
  for (const QString &id : stored.split(',', Qt::SkipEmptyParts))
    if (IconTable::g().find(id) && !favourites.contains(id)) favourites << id;
  favourites_ = favourites;
  firstIds_ = favourites;
  otherIds_.clear();
  for (const EmojiIcon &e : IconTable::g().entries())
    if (!favourites.contains(e.id)) otherIds_ << e.id;
  rebuild();
}

QWidget *InsertObject::genBtn(const QString &id) {
  const EmojiIcon *icon = IconTable::g().find(id);
  Q_ASSERT(icon);
  const PickerIcon::Mark mark = preselected_ && preselected_->id == id ? PickerIcon::Mark::preselected
                                : favourites_->contains(id)            ? PickerIcon::Mark::favourite
                                                                       : PickerIcon::Mark::none;
  ConListTile::Props props;
  props.onTap = [this, icon] { onSelect_(*icon, color_); };
  props.onLongPress = [this, id] { toggleFavourite(id); };
  auto *tile = new ConListTile(new PickerIcon(icon->icon, mark), props);
  tile->setToolTip(id);
  return tile;
}

void InsertObject::rebuild() {
  delete body_;
  buttons_.clear();
  grid_ = nullptr;
  body_ = new QWidget;
  layout()->addWidget(body_);
  auto *column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  if (!favourites_) {
    auto *progress = new QLabel("…");
    progress->setAlignment(Qt::AlignCenter);
    column->addWidget(progress, 1);
    return;
  }
  // Colour row.
  auto *colorRow = new QHBoxLayout;
  colorRow->addWidget(new QLabel("Color:  "));  // not translated
  auto *swatch = new Swatch(color_.value_or(QColor::fromRgba(kBlue)));
  swatch->onTap = [this] { VxeTunnel::g().spawn(chooseColor()); };
  colorRow->addWidget(swatch);
  ConCheckTile::Props noColor;
  noColor.children = {new QLabel(ml("No color"))};
  noColor.value = !color_;
  noColor.fullWidth = false;
  noColor.onChanged = [this](bool tick) {
    setColor(tick ? std::nullopt : std::optional(QColor::fromRgba(kBlue)));
  };
  colorRow->addWidget(new ConCheckTile(noColor));
  colorRow->addStretch(1);
  column->addLayout(colorRow);
  column->addSpacing(10);

  // The grid, rows of ten.
  auto *area = new QScrollArea;
  area->setWidgetResizable(true);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *gridHolder = new QWidget;
  grid_ = new QGridLayout(gridHolder);
  grid_->setSpacing(0);
  grid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  const QStringList ids = gridIds();
  for (int i = 0; i < ids.size(); ++i) {
    QWidget *b = genBtn(ids[i]);
    buttons_.insert(ids[i], b);
    grid_->addWidget(b, i / kPerRow, i % kPerRow);
  }
  area->setWidget(gridHolder);
  column->addWidget(area, 1);

  // Bottom row.
  auto *bottom = new QHBoxLayout;
  auto *hint = new QLabel;
  hint->setStyleSheet("color: grey");
  const QString hintText = "Long click to add it to your favorite";  // not translated
  hint->setText(hint->fontMetrics().elidedText(hintText, Qt::ElideRight, 380));
  hint->setToolTip(hintText);
  bottom->addWidget(hint, 1);
  bottom->addWidget(new CuTextButton("btnClose", ml("Close"), [this] { close(); }));
  column->addLayout(bottom);
}

QWidget *InsertObject::iconButton(const QString &id) const {
  return buttons_.value(id);
}

int InsertObject::rowCount() const {
  const int n = int(gridIds().size());
  return (n + kPerRow - 1) / kPerRow;
}

QCoro::Task<> InsertObject::chooseColor() {
  const QPointer<InsertObject> self(this);
  const QColor start = color_.value_or(QColor::fromRgba(kBlue));
  const std::optional<QColor> chosen = co_await colorPickerDialog(this, start);
  if (self && chosen) setColor(*chosen);
}

QCoro::Task<> InsertObject::toggleFavourite(QString id) {
  if (!favourites_) co_return;
  if (favourites_->contains(id))
    favourites_->removeAll(id);
  else
    favourites_->append(id);
  QPointer<InsertObject> self = this;
  try {
    QString icons = favourites_->join(',');
    co_await VxeTunnel::g().iconFavoriteSet(std::move(icons));
  } catch (const std::exception &e) {
    ClLogger("insertObject").ex("favourites not stored", e);
  }
  if (self) rebuild();
}

void InsertObject::setColor(std::optional<QColor> c) {
  color_ = c;
  rebuild();
}

void InsertObject::close() {
  if (preselected_) {
    onSelect_(*preselected_, color_);
    return;
  }
  if (CuDialog *d = CuDialog::of(this)) d->closeWith();
}

QCoro::Task<> popupInsertObject(QWidget *context, QString title, InsertObject::OnSelect onSelect, QString cr,
                                std::optional<QString> id) {
  auto *picker = new InsertObject(std::move(onSelect), std::move(cr), std::move(id));
  picker->setFixedSize(500, 500);
  CuView content(picker);
  const QList<QWidget *> actions;
  co_await cuDialog(context, title, std::move(content), actions);
}

void vxeInsertIcon(VxeController &controller, const EmojiIcon &icon, std::optional<QColor> color) {
  const LinePos &focus = controller.focus();
  const int caret = controller.selection().extent;
  const qint64 undoUid = controller.doc->genUndoUid();
  focus.line->contentInsertIcon(caret, int(focus.offset), icon.id.toStdString(),
                                color ? color2hex(*color).toStdString() : std::string(), undoUid);
  controller.notiLineRefresh(focus.line);
  controller.updateSelection(TextSelection::collapsed(caret + 1));
}
