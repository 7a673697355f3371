#include "vxedit/editor/color_picker.h"

#include <QApplication>
#include <QClipboard>
#include <QConicalGradient>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include "cobase/clock.h"
#include "cobase/ml.h"
#include "coui/cu_dialog.h"
#include "vxedit/lines/color.h"

namespace {

// The two latest changes of the selection, in milliseconds since the epoch, for the process.
struct SelectionTimes {
  qint64 last, beforeLast;
};

SelectionTimes &selectionTimes() {
  static SelectionTimes times = [] {
    const qint64 start = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    return SelectionTimes{start, start};
  }();
  return times;
}

// A swatch: a filled square that selects its colour when clicked.
class ColorChip : public QAbstractButton {
 public:
  ColorChip(const QColor &color, const QString &tip, QWidget *parent)
      : QAbstractButton(parent), color_(color) {
    setToolTip(tip);
    setObjectName(QStringLiteral("colorChip ") + color2hex(color));
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
  }
  const QColor &color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(color_);
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
  }

 private:
  QColor color_;
};

// Hue around the circle, saturation from the centre out, at full value.
class ColorWheel : public QWidget {
 public:
  explicit ColorWheel(std::function<void(QColor)> picked, QWidget *parent)
      : QWidget(parent), picked_(std::move(picked)) {
    setObjectName(QStringLiteral("colorWheel"));
    setFixedSize(240, 240);
  }

  /// The colour under `pos`, or an invalid one outside the wheel.
  QColor colorAt(QPointF pos) const {
    const QPointF d = pos - QRectF(rect()).center();
    const qreal radius = width() / 2.0, r = std::hypot(d.x(), d.y());
    if (r > radius) return {};
    qreal hue = qRadiansToDegrees(std::atan2(-d.y(), d.x()));
    if (hue < 0) hue += 360;
    return QColor::fromHsvF(float(hue / 360.0), float(r / radius), 1.0f);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    QConicalGradient hues(area.center(), 0);
    for (int i = 0; i <= 6; ++i) hues.setColorAt(i / 6.0, QColor::fromHsvF(float(i % 6) / 6.0f, 1, 1));
    p.setPen(Qt::NoPen);
    p.setBrush(hues);
    p.drawEllipse(area);
    QRadialGradient white(area.center(), area.width() / 2);
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, Qt::transparent);
    p.setBrush(white);
    p.drawEllipse(area);
  }
  void mousePressEvent(QMouseEvent *e) override { pick(e->position()); }
  void mouseMoveEvent(QMouseEvent *e) override {
    if (e->buttons() & Qt::LeftButton) pick(e->position());
  }

 private:
  void pick(QPointF pos) {
    if (const QColor c = colorAt(pos); c.isValid()) picked_(c);
  }
  std::function<void(QColor)> picked_;
};

QLabel *heading(const QString &text, int pointDelta) {
  auto *l = new QLabel(text);
  QFont f = l->font();
  f.setPointSizeF(f.pointSizeF() + pointDelta);
  f.setWeight(QFont::Medium);
  l->setFont(f);
  return l;
}

// A wrapping grid of chips for `colors` in `row` (its old chips go).
void fillGrid(QWidget *row, const std::vector<NamedColor> &colors, const std::function<void(QColor)> &pick) {
  qDeleteAll(row->findChildren<ColorChip *>(Qt::FindDirectChildrenOnly));
  auto *grid = static_cast<QGridLayout *>(row->layout());
  constexpr int kPerRow = 10;
  for (int i = 0; i < int(colors.size()); ++i) {
    auto *chip = new ColorChip(colors[i].color, colors[i].name, row);
    QObject::connect(chip, &QAbstractButton::clicked, chip, [pick, chip] { pick(chip->color()); });
    grid->addWidget(chip, i / kPerRow, i % kPerRow);
  }
}

QWidget *chipGrid() {
  auto *w = new QWidget;
  auto *g = new QGridLayout(w);
  g->setContentsMargins(0, 0, 0, 0);
  g->setSpacing(0);
  g->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return w;
}

// The colour with the opacity slider's alpha.
QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

}  // namespace

bool colorSelectionRepeats(const QColor &previous, const QColor &now) {
  SelectionTimes &t = selectionTimes();
  const qint64 at = CoClock::nowMs();
  const qint64 earlierGap = t.last - t.beforeLast, newGap = at - t.last;
  const bool repeats = earlierGap > 300 && newGap > 100 && newGap < 300 && now.rgba() == previous.rgba();
  t.beforeLast = t.last;
  t.last = at;
  return repeats;
}

ColorPicker::ColorPicker(const QColor &start, QWidget *parent) : QWidget(parent), color_(start) {
  setObjectName(QStringLiteral("colorPicker"));
  auto pick = [this](QColor c) { select(withAlpha(c, color_.alpha())); };
  auto *column = new QVBoxLayout(this);
  column->addWidget(heading(ml(QStringLiteral("Select Color")), 3));

  pages_ = new QTabBar;
  pages_->addTab(QStringLiteral("Primary & Accent"));
  pages_->addTab(QStringLiteral("Wheel"));
  column->addWidget(pages_);
  stack_ = new QStackedWidget;
  QWidget *swatches = chipGrid();
  std::vector<NamedColor> all = materialPrimaries();
  all.insert(all.end(), materialAccents().begin(), materialAccents().end());
  fillGrid(swatches, all, pick);
  stack_->addWidget(swatches);
  stack_->addWidget(new ColorWheel(pick, nullptr));
  column->addWidget(stack_);
  connect(pages_, &QTabBar::currentChanged, this, &ColorPicker::showPage);

  shadesHeading_ = heading(QString(), 1);
  column->addWidget(shadesHeading_);
  shades_ = chipGrid();
  column->addWidget(shades_);
  column->addWidget(heading(ml(QStringLiteral("Tonal palette")), 1));
  tones_ = chipGrid();
  column->addWidget(tones_);

  opacity_ = new QSlider(Qt::Horizontal);
  opacity_->setObjectName(QStringLiteral("colorOpacity"));
  opacity_->setRange(0, 255);
  column->addWidget(opacity_);
  connect(opacity_, &QSlider::valueChanged, this, [this](int alpha) {
    if (alpha != color_.alpha()) select(withAlpha(color_, alpha));
  });

  names_ = new QLabel;
  names_->setObjectName(QStringLiteral("colorNames"));
  column->addWidget(names_);

  auto *codeRow = new QHBoxLayout;
  code_ = new QLineEdit;
  code_->setObjectName(QStringLiteral("colorCode"));
  auto *copy = new QToolButton;
  copy->setText(ml(QStringLiteral("Copy")));
  auto *paste = new QToolButton;
  paste->setText(ml(QStringLiteral("Paste")));
  codeRow->addWidget(code_);
  codeRow->addWidget(copy);
  codeRow->addWidget(paste);
  column->addLayout(codeRow);
  connect(copy, &QToolButton::clicked, this, [this] { QApplication::clipboard()->setText(code_->text()); });
  connect(paste, &QToolButton::clicked, this, [this] {
    code_->setText(QApplication::clipboard()->text().trimmed());
    emit code_->editingFinished();
  });
  // An edited code that is no colour leaves the selection as it was.
  connect(code_, &QLineEdit::editingFinished, this, [this] {
    const QColor c = hex2color(code_->text(), QColor());
    if (c.isValid() && c.rgba() != color_.rgba())
      select(c);
    else
      refresh();
  });

  value_ = new QLabel;
  value_->setObjectName(QStringLiteral("colorValue"));
  value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(value_);
  column->addStretch();
  showPage(0);
}

void ColorPicker::showPage(int page) {
  if (pages_->currentIndex() != page) pages_->setCurrentIndex(page);
  stack_->setCurrentIndex(page);
  shadesHeading_->setText(page == 0 ? ml(QStringLiteral("Select color shade"))
                                    : ml(QStringLiteral("Selected color and its shades")));
  refresh();
}

void ColorPicker::select(const QColor &c) {
  const QColor previous = color_;
  color_ = c;
  refresh();
  emit changed(previous, c);
}

void ColorPicker::fillRow(QWidget *row, const std::vector<NamedColor> &colors) {
  fillGrid(row, colors, [this](QColor c) { select(c); });
}

void ColorPicker::refresh() {
  fillRow(shades_, colorShades(color_));
  fillRow(tones_, colorTones(color_));
  const QSignalBlocker quiet(opacity_);
  opacity_->setValue(color_.alpha());
  names_->setText(materialName(color_) + QStringLiteral(" · ") + descriptiveName(color_));
  code_->setText(color2hex(color_));
  value_->setText(QString::number(color_.rgba()));
}

QCoro::Task<std::optional<QColor>> colorPickerDialog(QWidget *context, QColor color) {
  auto *picker = new ColorPicker(color);
  auto *scroll = new QScrollArea;
  scroll->setWidget(picker);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMinimumSize(300, 710);
  scroll->setMaximumSize(320, 720);
  // The platform's own labels for the two buttons.
  const QDialogButtonBox standard(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto *cancel =
      new CuTextButton(QStringLiteral("btnCancel"), standard.button(QDialogButtonBox::Cancel)->text());
  auto *ok = new CuTextButton(QStringLiteral("btnOk"), standard.button(QDialogButtonBox::Ok)->text());
  auto *dialog = new CuDialog(context, CuView(), scroll, {cancel, ok});
  cancel->setOnPressed([dialog] { dialog->closeWith(); });
  ok->setOnPressed([dialog, picker] { dialog->closeWith(picker->color()); });
  QObject::connect(picker, &ColorPicker::changed, dialog, [dialog, picker](QColor previous, QColor now) {
    if (colorSelectionRepeats(previous, now)) dialog->closeWith(picker->color());
  });
  dialog->present();
  const QVariant chosen = co_await cuAwait(dialog);
  if (!chosen.isValid()) co_return std::nullopt;
  const QColor result = chosen.value<QColor>();
  co_return result;
}
