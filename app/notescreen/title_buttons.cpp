#include "app/notescreen/title_buttons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>

#include "app/guarded.h"
#include "app/notescreen/note_actions.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/save_button.h"
#include "app/routes.h"
#include "cobase/ml.h"
#include "vxedit/items/icon_font.h"
#include "vxstore/setting.h"

namespace {

QToolButton *titleButton(const char *key, const char *glyph, const QString &tip, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setObjectName(QLatin1String(key));
  titleGlyphSet(b, glyph);
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setFixedHeight(30);
  return b;
}

}  // namespace

void titleGlyphSet(QToolButton *button, const char *glyph) {
  const char32_t cp = materialGlyph(QLatin1String(glyph)).value_or(IconGlyph{}).codePoint;
  button->setFont(materialIconFont(20));
  button->setText(QString::fromUcs4(&cp, 1));
  // As wide as the save button's icon: the row leaves the title its room in a narrow editor.
  button->setFixedWidth(24);
}

NoteTitleButtons::NoteTitleButtons(NoteScreenHost *host, QWidget *parent, bool inNoteWindow)
    : QWidget(parent), host_(host), row_(new QHBoxLayout(this)) {
  setObjectName(QStringLiteral("noteTitleButtons"));
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  if (!host_->item()->pubKey && !inNoteWindow) {
    history_ = titleButton("btnHistory", "history", ml("View old history"), this);
    connect(history_, &QToolButton::clicked, this, [this, host] {
      // The frame, not this row: the frame's rebuilds while the page is open replace the row.
      QWidget *frame = this->frame();
      appSpawn(noteHistoryOpen(frame ? frame : this, host));
    });
    row_->addWidget(history_);
  }
  if (NoteSaveButton::offeredFor(*host_->item())) {
    save_ = new NoteSaveButton([host] { return host->unsaved(); }, [host] { appSpawn(host->save()); }, this);
    host_->saveStateWatch(save_, [b = save_] { b->refresh(); });
    row_->addWidget(save_);
  }
  menu_ = titleButton("editPopupBtn", "more_vert", QString(), this);
  connect(menu_, &QToolButton::clicked, this, [this] { appGuard([this] { menuOpen(); }); });
  row_->addWidget(menu_);
}

NoteEditWrap *NoteTitleButtons::frame() const {
  QWidget *w = parentWidget();
  while (w && !qobject_cast<NoteEditWrap *>(w)) w = w->parentWidget();
  return static_cast<NoteEditWrap *>(w);
}

void NoteTitleButtons::widthSet(int width) {
  if (history_) history_->setVisible(width > kHistoryMinWidth);
}

void NoteTitleButtons::insertBeforeLast(QWidget *button) {
  button->setParent(this);
  row_->insertWidget(row_->indexOf(menu_), button);
}

void NoteTitleButtons::menuOpen() {
  const Setting *s = Setting::g();
  const bool isDev = s && s->isDev();
  const bool isDevOrPreview = s && s->isDevOrPreview();
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("noteActionMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const MenuEntry &entry : noteActionEntries(*host_->item(), isDev, isDevOrPreview)) {
    if (entry.value.isEmpty()) {
      menu->addSeparator();
      continue;
    }
    QAction *action = menu->addAction(entry.text);
    action->setObjectName(entry.value);
    const NoteScreenHostRef host(*host_);
    const QString value = entry.value;
    QPointer<NoteEditWrap> frame = this->frame();
    // The action outlives the menu and the buttons: the frame may be rebuilt while it runs. It
    // starts once the menu is done with the click, as the rebuild deletes the menu too.
    connect(action, &QAction::triggered, menu, [host, value, frame] {
      QMetaObject::invokeMethod(
          qApp,
          [host, value, frame] {
            NoteScreenHost *h = host.get();
            if (!h) return;
            const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
            appSpawn(noteActionDo(host, h->noteTab(), value, downloads, frame));
          },
          Qt::QueuedConnection);
    });
  }
  shown_ = menu;
  menu->popup(menu_->mapToGlobal(QPoint(0, menu_->height())));
}

QCoro::Task<> noteHistoryOpen(QPointer<QWidget> from, NoteScreenHost *host) {
  AppNavigator *nav = from ? AppNavigator::of(from) : nullptr;
  if (!nav) co_return;
  const QString path = QStringLiteral("know/history?sid=") + host->item()->strId();
  const QVariant closed = co_await nav->push(path);
  Q_UNUSED(closed);  // the history page gives no result of its own
  if (!from) co_return;
  co_await host->reinit();
}
