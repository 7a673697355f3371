#include "vxedit/editor/toolbar_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "cobase/ml.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/buttons.h"
#include "vxedit/editor/toolbar_builder.h"

namespace {

using A = VxeAction;

/// A row that runs `onTap` when pressed anywhere.
class TapRow : public QWidget {
 public:
  explicit TapRow(std::function<void()> onTap) : onTap_(std::move(onTap)) {
    setFixedHeight(ToolbarPanel::kRowHeight);
    if (onTap_) setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

QHBoxLayout *rowLayout(QWidget *row) {
  auto *l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  return l;
}

}  // namespace

ToolbarPanel::ToolbarPanel(VxeScope *scope, QWidget *parent) : QScrollArea(parent), scope_(scope) {
  setObjectName("toolbarPanel");
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::NoFocus);
  rebuild();
}

VxeButton *ToolbarPanel::genBtn(VxeAction action) {
  VxeToolbarBuilder &builder = *scope_->toolbarBuilder;
  return builder.item2widget(builder.buildToolbarItem(this, action));
}

QWidget *ToolbarPanel::genRow1(VxeAction action, QWidget *preWidget) {
  VxeToolbarBuilder &builder = *scope_->toolbarBuilder;
  const VxeToolbarBtnItem item = builder.buildToolbarItem(this, action);
  auto *row = new TapRow(item.onPressed);
  QHBoxLayout *l = rowLayout(row);
  if (preWidget) l->addWidget(preWidget);
  l->addWidget(builder.item2widget(item));
  l->addWidget(new QLabel(item.tooltip.value_or(QString())), 1);
  return row;
}

QWidget *ToolbarPanel::genRowGroup(std::initializer_list<VxeAction> actions) {
  auto *row = new QWidget;
  row->setFixedHeight(kRowHeight);
  QHBoxLayout *l = rowLayout(row);
  for (VxeAction a : actions) l->addWidget(genBtn(a));
  l->addStretch(1);
  return row;
}

QWidget *ToolbarPanel::genRowGroupDesc(std::initializer_list<VxeAction> actions, const QString &description) {
  QWidget *row = genRowGroup(actions);
  auto *l = static_cast<QHBoxLayout *>(row->layout());
  l->insertWidget(l->count() - 1, new QLabel(description));
  return row;
}

void ToolbarPanel::genGroup(QVBoxLayout *list, const QString &title) {
  list->addSpacing(5);
  list->addWidget(new QLabel(title));
}

void ToolbarPanel::rebuild() {
  const int scroll = verticalScrollBar()->value();
  auto *column = new QWidget;
  auto *list = new QVBoxLayout(column);
  list->setContentsMargins(4, 4, 4, 4);
  list->setSpacing(0);
  list->setAlignment(Qt::AlignTop);
  VxeTunnel &host = VxeTunnel::g();

  auto *title = new QWidget;
  QHBoxLayout *t = rowLayout(title);
  t->addWidget(new QLabel(ml("Toolbar Panel")));
  t->addStretch(1);
  t->addWidget(genBtn(A::toggleToolbar));
  t->addSpacing(10);
  list->addWidget(title);

  list->addWidget(genRow1(A::checkLine));
  list->addWidget(genRow1(A::lineTag));
  genGroup(list, ml("Edit"));
  list->addWidget(genRowGroup({A::hAlignLeft, A::hAlignCenter, A::hAlignRight, A::delLine}));
  genGroup(list, ml("Font Style"));
  list->addWidget(
      genRowGroup({A::fontLarge, A::fontSmall, A::fontBold, A::fontItalic, A::fontStrike, A::fontUnderline}));
  genGroup(list, ml("Font Color"));
  list->addWidget(genRowGroup(
      {A::fontRed, A::fontBlue, A::fontGreen, A::fontGrey, A::fontColor, A::fontBackgroundColor}));
  genGroup(list, ml("Text Style"));
  list->addWidget(genRowGroup(
      {A::superScript, A::subScript, A::code, A::fillLineBlue, A::fillLineRed, A::fillLineYellow}));
  genGroup(list, ml("Insert Object"));
  QWidget *insert = genRowGroup({A::checkInline, A::insertObject, A::link, A::separator});
  auto *insertRow = static_cast<QHBoxLayout *>(insert->layout());
  auto addBefore = [&](VxeAction a) { insertRow->insertWidget(insertRow->count() - 1, genBtn(a)); };
  if (host.isDevOrPreview()) addBefore(A::insertDoc);
  if (host.isDev()) {
    addBefore(A::alarm);
    addBefore(A::expression);
  }
  list->addWidget(insert);
  genGroup(list, ml("Group Operation"));
  list->addWidget(genRowGroupDesc({A::levelUp, A::levelDown}, "Level Up/Down"));  // not translated
  list->addWidget(genRowGroupDesc({A::groupUp, A::groupDown}, "Move Up/Down"));
  list->addWidget(genRow1(A::group));
  list->addWidget(genRow1(A::toc));
  list->addWidget(genRow1(A::foldable));
  genGroup(list, ml("Group Type"));
  list->addWidget(genRowGroup({A::list, A::numberList, A::bulletList, A::para}));
  genGroup(list, ml("Block"));
  if (host.isDevOrPreview()) {
    list->addWidget(genRow1(A::grid2));
    for (VxeAction a : {A::box, A::iconBox, A::codeBox, A::multiStage, A::table}) {
      auto *indent = new QWidget;
      indent->setFixedWidth(15);
      list->addWidget(genRow1(a, indent));
    }
  }
  if (host.isDev()) {
    list->addWidget(genRow1(A::mindmap));
    list->addWidget(genRow1(A::postit));
  }
  setWidget(column);  // the old column goes
  verticalScrollBar()->setValue(scroll);
}

QList<VxeButton *> ToolbarPanel::buttons() const {
  return widget() ? widget()->findChildren<VxeButton *>() : QList<VxeButton *>();
}

VxeButton *ToolbarPanel::button(VxeAction action) const {
  for (VxeButton *b : buttons())
    if (b->action() == action) return b;
  return nullptr;
}
