#include "coui/con_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

namespace {

/// The row of a menu item. Mouse events pass through to the menu, which tracks the hovered item
/// and triggers it like any other; the row only paints the highlight.
class MenuRow : public QWidget {
 public:
  MenuRow(QMenu *menu, QAction *action, QWidget *leading, QWidget *label) : menu_(menu), action_(action) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(int(baseRowHeight));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    row->addWidget(leading);
    row->addWidget(label, 1);
    connect(menu, &QMenu::hovered, this, [this] { update(); });
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    if (menu_->activeAction() != action_) return;
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Highlight).lighter(170));
  }

 private:
  QMenu *menu_;
  QAction *action_;
};

}  // namespace

QAction *popupMenuGen(QMenu *menu, const QVariant &value, QWidget *leading, QWidget *label,
                      const QString &key) {
  auto *action = new QWidgetAction(menu);
  action->setData(value);
  action->setObjectName(key);
  action->setDefaultWidget(new MenuRow(menu, action, leading, label));
  menu->addAction(action);
  return action;
}

std::optional<QVariant> popupMenuRun(QMenu *menu, const QPoint &at) {
  QPointer<QMenu> alive(menu);
  QAction *chosen = menu->exec(at);
  std::optional<QVariant> value;
  if (!alive) return value;
  if (chosen) value = chosen->data();
  delete menu;
  return value;
}

QWidget *macAppBar(QWidget *parent, const QString &title) {
  auto *bar = new QWidget(parent);
  bar->setObjectName("macAppBar");
  bar->setAutoFillBackground(true);
  QPalette pal = bar->palette();
  pal.setColor(QPalette::Window, QColor(0xFF2196F3));
  pal.setColor(QPalette::WindowText, Qt::white);
  bar->setPalette(pal);
  bar->setFixedHeight(56);
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 0, 16, 0);
  auto *text = new QLabel(title, bar);
  QFont f = text->font();
  f.setPointSizeF(f.pointSizeF() * 1.25);
  text->setFont(f);
  row->addWidget(text);
  return bar;
}
