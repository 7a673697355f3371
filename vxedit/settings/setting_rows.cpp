#include "vxedit/settings/setting_rows.h"

#include <qcorotask.h>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/color_picker.h"
#include "vxedit/floating/widget_record.h"
#include "vxedit/lines/doc_ui.h"

namespace {

QCoro::Task<> swatchPick(QPointer<QPushButton> swatch, QColor start, std::function<void(QColor)> chosen) {
  const std::optional<QColor> picked = co_await colorPickerDialog(swatch, start);
  if (swatch && picked) chosen(*picked);
}

/// Tells a widget's enter and leave events.
class HoverWatch : public QObject {
 public:
  HoverWatch(QWidget *widget, std::function<void(bool)> hovered)
      : QObject(widget), hovered_(std::move(hovered)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) hovered_(e->type() == QEvent::Enter);
    return false;
  }

 private:
  std::function<void(bool)> hovered_;
};

}  // namespace

void settingOnHover(QWidget *widget, std::function<void(bool)> hovered) {
  new HoverWatch(widget, std::move(hovered));
}

QPushButton *settingColorSwatch(const QColor &shown, std::function<void(QColor)> chosen) {
  auto *swatch = new QPushButton;
  swatch->setObjectName(QStringLiteral("setting/swatch"));
  swatch->setFixedSize(40, 20);
  swatch->setFlat(true);
  swatch->setAutoFillBackground(true);
  swatch->setStyleSheet(
      QStringLiteral("background-color: %1; border: 1px solid #888;").arg(shown.name(QColor::HexArgb)));
  QObject::connect(swatch, &QPushButton::clicked, swatch, [swatch, shown, chosen = std::move(chosen)] {
    VxeTunnel::g().spawn(swatchPick(swatch, shown, chosen));
  });
  return swatch;
}

void settingTitle(QVBoxLayout *list, const QString &title) {
  auto *label = new QLabel(title);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  list->addWidget(label);
  settingDivider(list);
}

void settingDivider(QVBoxLayout *list) {
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  list->addWidget(line);
}

QCheckBox *settingCheck(const QString &text, bool checked, std::function<void(bool)> changed) {
  auto *box = new QCheckBox(text);
  box->setChecked(checked);
  QObject::connect(box, &QCheckBox::clicked, box, std::move(changed));
  return box;
}

void settingLineWrite(VxeLine *line, qint64 undo, const std::function<void()> &raw) {
  FloatingDragRecord step(static_cast<VxeLineUi *>(line));
  raw();
  step.commit(settingCaret(line), undo);
}

OptInt settingCaret(VxeLine *line) {
  auto *doc = line ? dynamic_cast<VxeDocUi *>(line->doc()) : nullptr;
  VxeController *controller = doc && doc->scope ? doc->scope->controller() : nullptr;
  if (!controller) return std::nullopt;
  return controller->selection().extent;
}
