#include "app/popup/title_toolbar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>

#include "app/guarded.h"
#include "app/notescreen/title_buttons.h"
#include "app/notetab/header_icon.h"
#include "app/pin_button.h"
#include "app/popup/note_popup.h"
#include "app/popup/popup_editor.h"
#include "cobase/ml.h"

namespace {
const QString kActiveCss = QStringLiteral("QToolButton{color:#2196F3;}");
}  // namespace

TitleToolbar::TitleToolbar(NotePopup &popup) : QWidget(&popup), popup_(popup) {
  setObjectName(QStringLiteral("popup2/titleTool"));
  setFixedHeight(kHeight);
  setAutoFillBackground(true);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(0);
  edit_ = button("btnPopupEdit", "edit", ml("Edit the title text"));
  connect(edit_, &QToolButton::clicked, this, [this] { appSpawn(popup_.movebarSet(!popup_.movebarOn())); });
  noteButtonsAdd();
  NotePopup *p = &popup_;
  pin_ = new PinButton({.tap = [p] { appSpawn(p->togglePin()); },
                        .longPress = [p] { appSpawn(p->toggleTrans()); },
                        .dragStart = [p] { appSpawn(p->transDragStart()); },
                        .dragTo = [p](int dx) { appSpawn(p->transDragTo(dx)); }},
                       this);
  pin_->setObjectName(QStringLiteral("btnPopupPin"));
  titleGlyphSet(pin_, "push_pin");
  pin_->setToolTip(ml("Top most(Click)") + u'\n' + ml("Transparency(Long click)") + u'\n' +
                   ml("Change transparency(Drag)"));
  pin_->setAutoRaise(true);
  row->addWidget(pin_);
  menu_ = button("btnPopupMenu", "menu", ml("Menu"));
  connect(menu_, &QToolButton::clicked, this, [this] { showColorMenu(); });
  QToolButton *minimise = button("btnPopupMinimize", "remove", ml("Minimize the window"));
  connect(minimise, &QToolButton::clicked, this, [this] { popup_.window()->showMinimized(); });
  QToolButton *close = button("btnPopupClose", "close", ml("Close the window"));
  connect(close, &QToolButton::clicked, this, [this] { appSpawn(popup_.closeWindow()); });
  refresh();
}

void TitleToolbar::noteButtonsAdd() {
  auto *editor = popup_.findChild<PopupNoteEditor *>();
  if (!editor || !editor->noteData()) return;
  noteButtons_ = new NoteTitleButtons(editor, this, true);
  layout()->addWidget(noteButtons_);
}

QToolButton *TitleToolbar::button(const char *key, const char *glyph, const QString &tip) {
  auto *b = new QToolButton(this);
  b->setObjectName(QLatin1String(key));
  titleGlyphSet(b, glyph);
  b->setToolTip(tip);
  b->setAutoRaise(true);
  layout()->addWidget(b);
  return b;
}

void TitleToolbar::refresh() {
  edit_->setStyleSheet(popup_.movebarOn() ? QString() : kActiveCss);
  pin_->setStyleSheet(popup_.extra().value("topmost", false) == true ? kActiveCss : QString());
  QPalette p = palette();
  p.setColor(QPalette::Window, popup_.canvasColor());
  setPalette(p);
  adjustSize();
}

QMenu *TitleToolbar::showColorMenu() {
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("popupColorMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction *color = menu->addAction(
      headerIcon(QStringLiteral("palette"), menu->palette().color(QPalette::Text)), ml("Select popup color"));
  color->setData(QStringLiteral("color"));
  connect(color, &QAction::triggered, &popup_, [popup = &popup_] { appSpawn(popup->popupColor()); });
  const QPoint at = menu_->mapToGlobal(QPoint(0, 0));
  menu->popup(QPoint(at.x(), at.y() + 30));
  return menu;
}

void TitleToolbar::enterEvent(QEnterEvent *e) {
  popup_.setMouseInToolbar(true);
  QWidget::enterEvent(e);
}

void TitleToolbar::leaveEvent(QEvent *e) {
  popup_.setMouseInToolbar(false);
  QWidget::leaveEvent(e);
}
