#include "app/notetab/note_tab_list.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/notetab/header_icon.h"
#include "app/notetab/item_action.h"
#include "app/notetab/note_drag.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetab/panel_dialogs.h"
#include "app/notetab/row_icons.h"
#include "app/notetab/row_menu.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "vxedit/items/icon_font.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

bool ownShare(const NoteItem &item) {
  const QString share = item.attrGetStr(FieldDefStr::shareGsId).value_or(QString());
  return !share.isEmpty() && Note::g() && Note::g()->myShareGsId(share);
}

}  // namespace

NoteListView::NoteListView(NoteTabState &tab, QWidget *parent) : QAbstractScrollArea(parent), tab_(tab) {
  setObjectName(QStringLiteral("noteTab/scroll"));
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setMouseTracking(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
}

const std::vector<NoteListItem> &NoteListView::rows() const {
  static const std::vector<NoteListItem> none;
  return tab_.noteListItems ? *tab_.noteListItems : none;
}

int NoteListView::rowHeight() const {
  const QString mode = listViewMode(tab_.curGroup().get());
  return mode == u"1" ? 30 : mode == u"2" ? 46 : 90;
}

QRect NoteListView::rowRect(int row) const {
  const int h = rowHeight();
  return QRect(0, row * h - verticalScrollBar()->value(), viewport()->width(), h);
}

int NoteListView::rowAt(const QPoint &pos) const {
  const int row = (pos.y() + verticalScrollBar()->value()) / rowHeight();
  return pos.y() >= 0 && row < int(rows().size()) ? row : -1;
}

DropZone NoteListView::zoneAt(const QPoint &pos, int row) const {
  const int top = row * rowHeight() - verticalScrollBar()->value();
  return dropZoneAt(pos.y(), top, rowHeight());
}

void NoteListView::rowsChanged() {
  const int h = rowHeight();
  verticalScrollBar()->setRange(0, std::max(0, int(rows().size()) * h + 30 - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(h);
  viewport()->update();
}

void NoteListView::resizeEvent(QResizeEvent *e) {
  QAbstractScrollArea::resizeEvent(e);
  rowsChanged();
}

bool NoteListView::viewportEvent(QEvent *e) {
  if (e->type() == QEvent::Leave) {
    pointerIn_ = false;
    viewport()->update();
  }
  if (e->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(e);
  auto *help = static_cast<QHelpEvent *>(e);
  const int row = rowAt(help->pos());
  const int endTop = int(rows().size()) * rowHeight() - verticalScrollBar()->value();
  QString tip = row >= 0 ? iconTipAt(row, help->pos()) : QString();
  if (tip.isEmpty() && row >= 0 && rows()[row].item.get() == NoteHelper::pinSep())
    tip = ml("The end of the pin list");
  if (tip.isEmpty() && row < 0 && help->pos().y() >= endTop && help->pos().y() < endTop + 30)
    tip = ml("The end of the list");
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), tip, viewport());
  return true;
}

void NoteListView::paintEvent(QPaintEvent *) {
  QPainter p(viewport());
  const int h = rowHeight();
  const int offset = verticalScrollBar()->value();
  const int first = offset / h;
  const int last = std::min(int(rows().size()), (offset + viewport()->height()) / h + 1);
  for (int i = first; i < last; ++i)
    paintRow(p, rows()[i], i, QRect(0, i * h - offset, viewport()->width(), h));
  if (last == int(rows().size())) {
    p.setPen(Qt::gray);
    p.drawText(QRect(0, last * h - offset, viewport()->width(), 30), Qt::AlignCenter,
               QStringLiteral("・・・"));
  }
}

void NoteListView::paintRow(QPainter &p, const NoteListItem &row, int index, const QRect &r) {
  NoteItem *item = row.item.get();
  const TreeGroup *shown = tab_.curGroup().get();
  if (item == NoteHelper::pinSep() || item->isSeparator()) {
    p.fillRect(QRect(r.left(), r.center().y(), r.width(), 2), Qt::gray);
    return;
  }
  const bool open = isOpenNote(tab_, item);
  const QString mode = listViewMode(shown);
  // The dark theme's rows keep their light text readable: a faint blue for the lit row, where
  // the light theme has a pale blue under dark text.
  const bool dark = Setting::g()->themeData.dark;
  if (index % 2 == 0) p.fillRect(r, QColor(128, 128, 128, dark ? (mode == u"1" ? 15 : 20) : 30));
  if (open) p.fillRect(r, QColor(33, 150, 243, 50));
  // The hovered item outlives the pointer's stay (it is kept when the pointer leaves): its row
  // is lit only while the pointer is over the list, or it would look chosen next to the open one.
  const bool hovered = pointerIn_ && tab_.share.hovered == item;
  if (tab_.share.menuItem == item || hovered)
    p.fillRect(r, dark ? QColor(33, 150, 243, 30) : QColor(187, 222, 251));
  if (open)
    p.fillRect(QRect(r.left(), r.top(), 5, r.height()), QColor(25, 118, 210));
  else if (item->attrGetBool(FieldDefBool::pin))
    p.fillRect(QRect(r.left(), r.top(), 5, r.height()), dark ? QColor(97, 97, 97) : QColor(189, 189, 189));
  if (index == dropRow_) {
    if (dropZone_ == DropZone::middle)
      p.fillRect(r, QColor(33, 150, 243, 100));
    else
      p.fillRect(QRect(r.left(), dropZone_ == DropZone::upper ? r.top() : r.bottom() - 4, 200, 5),
                 QColor(33, 150, 243, 100));
  }
  QFont font = p.font();
  font.setPixelSize(mode == u"1" ? 14 : 13);
  font.setBold(open || item->attrGetStr(FieldDefStr::ntstyle));
  p.setFont(font);
  const bool header = rowIsGroupHeader(row, shown);
  const QString ntcr = item->attrGetStr(FieldDefStr::ntcr).value_or(QString());
  QColor color = palette().color(QPalette::Text);
  if (header) color = QColor(33, 150, 243);
  if (ntcr == u"r") color = Qt::red;
  if (ntcr == u"b") color = QColor(33, 150, 243);
  if (ntcr == u"g") color = Qt::gray;
  if (ntcr.startsWith(u'#')) color = QColor(ntcr);
  const RowLayout layout(r);
  const auto paintRowIcon = [&](const RowIcon &icon, const QRect &at) {
    paintIcon(p, icon.glyph, QPointF(at.center().x() - icon.size / 2.0, at.center().y() - icon.size / 2.0),
              icon.size, icon.color.value_or(palette().color(QPalette::Text)));
  };
  if (const std::optional<RowIcon> icon = rowLeftIcon(row, mode)) paintRowIcon(*icon, layout.icon);
  if (const std::optional<RowIcon> icon = rowTrailingIcon(*item, hovered, rowHasMenu(row, index, shown)))
    paintRowIcon(*icon, layout.slot);
  p.setPen(color);
  const QDate today = nowLocal().date();
  const QString name = rowNameText(row, shown, Setting::g()->dailyMemo, today);
  const std::vector<RowIcon> marks = header ? std::vector<RowIcon>{} : rowMarks(*item, ownShare(*item));
  const QString shownName =
      p.fontMetrics().elidedText(name, Qt::ElideRight, layout.nameRoom(int(marks.size())));
  p.drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter, shownName);
  const std::vector<QRect> markRects =
      layout.marks(p.fontMetrics().horizontalAdvance(shownName), int(marks.size()));
  for (size_t i = 0; i < marks.size(); ++i) paintRowIcon(marks[i], markRects[i]);
  const QRect nameRect = layout.name;
  const int nameLeft = nameRect.left();
  QFont small = font;
  small.setBold(false);
  small.setPixelSize(10);
  p.setFont(small);
  p.setPen(Qt::gray);
  if (!item->noteIsGroup() && item != NoteHelper::todayItem())
    p.drawText(layout.column.adjusted(0, 0, 0, -16), Qt::AlignRight, item->mtimeStr());
  if (const std::optional<QString> count = rowCountText(row, shown, mode))
    p.drawText(layout.column.adjusted(0, 16, 0, 0), Qt::AlignRight, *count);
  if (mode == u"1") return;
  QString second = item->tagText.value_or(QString());
  if (item->attrGetBool(FieldDefBool::qna)) second += QStringLiteral("  [") + qnaBadgeText(*item) + u']';
  p.drawText(QRect(nameLeft, r.top() + 24, nameRect.width(), 14), Qt::AlignLeft, second);
  if (item->attrGetBool(FieldDefBool::enc)) {
    p.drawText(QRect(nameLeft, r.top() + 40, nameRect.width(), 14), Qt::AlignLeft,
               QStringLiteral("<ENCRYPTED>"));
  } else if (mode == u"preview") {
    small.setPixelSize(11);
    p.setFont(small);
    int y = r.top() + 40;
    for (const QString &line : rowPreview(*item)) {
      if (y + 15 > r.top() + r.height()) break;  // only what fits: the next row starts below
      p.drawText(QRect(nameLeft, y, nameRect.width(), 15), Qt::AlignLeft,
                 p.fontMetrics().elidedText(line, Qt::ElideRight, nameRect.width()));
      y += 15;
    }
  }
}

void NoteListView::mouseMoveEvent(QMouseEvent *e) {
  const int row = rowAt(e->position().toPoint());
  if (pressRow_ >= 0 && (e->buttons() & Qt::LeftButton) &&
      (e->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    const NoteListItem dragged = rows()[pressRow_];
    const TreeGroup *shown = tab_.curGroup().get();
    pressRow_ = -1;
    if (shown && shown->item == dragged.item) return;  // the shown folder's own row stays
    auto *drag = new QDrag(this);
    drag->setMimeData(noteDragMime(NoteDragItem{NoteDragItem::kList, dragged.item}));
    drag->exec(Qt::MoveAction);
    return;
  }
  NoteItem *hovered = row >= 0 ? rows()[row].item.get() : nullptr;
  if ((hovered && hovered != tab_.share.hovered) || !pointerIn_) viewport()->update();
  pointerIn_ = true;
  if (hovered) tab_.share.hovered = hovered;
}

void NoteListView::mousePressEvent(QMouseEvent *e) {
  pressRow_ = e->button() == Qt::LeftButton ? rowAt(e->position().toPoint()) : -1;
  pressPos_ = e->position().toPoint();
}

void NoteListView::mouseReleaseEvent(QMouseEvent *e) {
  const QPoint at = e->position().toPoint();
  const int row = rowAt(at);
  if (e->button() == Qt::LeftButton && row >= 0 && row == pressRow_) {
    const NoteListItem tapped = rows()[row];
    const RowLayout layout(rowRect(row));
    if (layout.slot.contains(at) && rowHasMenu(tapped, row, tab_.curGroup().get()))
      openMenu(row, viewport()->mapToGlobal(at));
    else if (layout.icon.contains(at) && rowLeftIcon(tapped, listViewMode(tab_.curGroup().get())))
      appSpawn(starToggle(tapped.item));
    else
      appSpawn(tab_.onListNoteTap(tapped, row));
  }
  pressRow_ = -1;
}

QCoro::Task<> NoteListView::starToggle(NoteItem::Ptr item) {
  QPointer<NoteListView> self(this);
  // Named, not temporaries of the awaited call: GCC destroys such temporaries twice.
  auto work = [&item](Txn txn) -> QCoro::Task<> {
    co_await item->doTagSystemToggle(txn);
    co_await item->displayInit(txn);
  };
  const std::optional<QString> title = QStringLiteral("Star");
  const bool done = co_await itemActionOn(title, *item, work);
  if (done && self) viewport()->update();
}

QString NoteListView::iconTipAt(int row, const QPoint &pos) const {
  const NoteListItem &entry = rows()[row];
  const TreeGroup *shown = tab_.curGroup().get();
  const RowLayout layout(rowRect(row));
  if (layout.slot.contains(pos)) {
    const bool hovered = pointerIn_ && tab_.share.hovered == entry.item.get();
    const std::optional<RowIcon> slot = rowTrailingIcon(*entry.item, hovered, rowHasMenu(entry, row, shown));
    return slot ? slot->tooltip : QString();
  }
  if (rowIsGroupHeader(entry, shown)) return {};
  const std::vector<RowIcon> marks = rowMarks(*entry.item, ownShare(*entry.item));
  if (marks.empty()) return {};
  // The name as the row draws it: its font and its cut.
  QFont font = viewport()->font();
  const QString mode = listViewMode(shown);
  font.setPixelSize(mode == u"1" ? 14 : 13);
  font.setBold(isOpenNote(tab_, entry.item.get()) || entry.item->attrGetStr(FieldDefStr::ntstyle));
  const QFontMetrics metrics(font);
  const QString name = rowNameText(entry, shown, Setting::g()->dailyMemo, nowLocal().date());
  const QString shownName = metrics.elidedText(name, Qt::ElideRight, layout.nameRoom(int(marks.size())));
  const std::vector<QRect> rects = layout.marks(metrics.horizontalAdvance(shownName), int(marks.size()));
  for (size_t i = 0; i < marks.size(); ++i)
    if (rects[i].contains(pos)) return marks[i].tooltip;
  return {};
}

void NoteListView::mouseDoubleClickEvent(QMouseEvent *e) {
  // Note windows from the list are a developer and preview feature.
  const int row = rowAt(e->position().toPoint());
  if (row < 0 || !Setting::g()->isDevOrPreview() || !tab_.opener()) return;
  appSpawn(tab_.opener()->popupNote(rows()[row].item));
}

void NoteListView::contextMenuEvent(QContextMenuEvent *e) {
  const int row = rowAt(e->pos());
  if (row < 0) {
    QMenu menu;
    QAction *note = menu.addAction(ml("Add new note"));
    QAction *folder = menu.addAction(ml("Add new folder"));
    QAction *chosen = menu.exec(e->globalPos());
    if (chosen == note) appSpawn(tab_.newNote());
    if (chosen == folder && tab_.curGroup() && tab_.curGroup()->item)
      appSpawn(tab_.addGroup(tab_.curGroup()->item));
    return;
  }
  const NoteListItem &entry = rows()[row];
  if (!entry.item->isSeparator() && !rowHasMenu(entry, row, tab_.curGroup().get())) return;
  openMenu(row, e->globalPos());
}

void NoteListView::openMenu(int row, const QPoint &globalPos) {
  NoteItem::Ptr item = rows()[row].item;
  tab_.share.menuItem = item.get();
  tab_.rowMenuOpen = true;
  viewport()->update();
  appSpawn(menuRun(item, globalPos));
}

QCoro::Task<> NoteListView::menuRun(NoteItem::Ptr item, QPoint globalPos) {
  QPointer<NoteListView> self(this);
  QPointer<NoteTabState> tab(&tab_);
  std::exception_ptr failure;
  QString chosen;
  try {
    // The actions read the stored note: what was typed must be in it first.
    NoteOpener *opener = tab_.opener();
    if (opener) co_await opener->saveCurrent();
    if (self) {
      QMenu menu;
      const Setting &s = *Setting::g();
      for (const MenuEntry &entry : popupEntry(*item, s.isDev(), s.isDevOrPreview())) {
        if (entry.barBefore) menu.addSeparator();
        menu.addAction(entry.text)->setData(entry.value);
      }
      QAction *action = menu.exec(globalPos);
      if (action) chosen = action->data().toString();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (tab) {
    tab->rowMenuOpen = false;
    tab->share.menuItem = nullptr;
  }
  if (self) viewport()->update();
  if (failure) std::rethrow_exception(failure);
  if (tab && !chosen.isEmpty()) appSpawn(rowMenuDo(*tab, item, chosen));
}

void NoteListView::dragEnterEvent(QDragEnterEvent *e) {
  if (noteDragRead(e->mimeData())) e->acceptProposedAction();
}

void NoteListView::dragMoveEvent(QDragMoveEvent *e) {
  const std::optional<NoteDragItem> payload = noteDragRead(e->mimeData());
  const int row = rowAt(e->position().toPoint());
  if (!payload || row < 0 || !listRowAccepts(rows()[row], *payload)) {
    dropRow_ = -1;
    e->ignore();
    viewport()->update();
    return;
  }
  dropRow_ = row;
  dropZone_ = zoneAt(e->position().toPoint(), row);
  if (!payload->item->noteIsGroup() && rows()[row].item->noteIsGroup()) dropZone_ = DropZone::middle;
  e->acceptProposedAction();
  viewport()->update();
}

void NoteListView::dragLeaveEvent(QDragLeaveEvent *) {
  dropRow_ = -1;
  viewport()->update();
}

void NoteListView::dropEvent(QDropEvent *e) {
  const std::optional<NoteDragItem> payload = noteDragRead(e->mimeData());
  const int row = dropRow_;
  dropRow_ = -1;
  viewport()->update();
  if (!payload || row < 0 || row >= int(rows().size())) return;
  tab_.logger.w(QStringLiteral("in-drag noteItem to noteGroup - %1").arg(payload->item->strId()));
  NoteItem::Ptr dragged = payload->item;
  NoteItem::Ptr target = rows()[row].item;
  const DropZone zone = dropZone_;
  auto drop = [](NoteItem::Ptr dragged, NoteItem::Ptr target, DropZone zone) -> QCoro::Task<> {
    bool moved = false;
    auto work = [&](Txn txn) -> QCoro::Task<> {
      moved = co_await listRowDrop(txn, dragged.get(), target.get(), zone);
    };
    co_await Db::g()->trans(work);
    if (!moved) co_return;
    const NoteItem::List noItems;
    if (Note::g()->onNoteChanged) Note::g()->onNoteChanged(noItems);
    // Synchronised at once like the panels' other changes: other devices see the move now.
    const qint64 group = dragged->rec.groupUid;
    co_await Note::g()->env().syncGroup(group);
  };
  appSpawn(drop(dragged, target, zone));
  e->acceptProposedAction();
}

namespace {

const QColor kHeaderBlue(33, 150, 243);

// Grey in dark mode, the text colour otherwise: the colour of header buttons without a state.
QColor headerColor(const QWidget *w) {
  return Setting::g()->themeData.dark ? QColor(Qt::gray) : w->palette().color(QPalette::ButtonText);
}

}  // namespace

NoteTabList::NoteTabList(NoteTabState &tab, QWidget *parent)
    : QWidget(parent),
      tab_(tab),
      view_(new NoteListView(tab, this)),
      changeList_(new QToolButton(this)),
      viewMode_(new QToolButton(this)),
      addFolder_(new QToolButton(this)),
      addNote_(new QToolButton(this)),
      emptyTrash_(new QToolButton(this)),
      tagList_(new QToolButton(this)),
      sortOrder_(new QToolButton(this)),
      showEmptyDaily_(new QToolButton(this)),
      newNote_(new QToolButton(this)),
      archive_(new QToolButton(this)),
      divider_(new QFrame(this)) {
  setObjectName(QStringLiteral("noteTab/list"));
  const std::pair<QToolButton *, const char *> buttons[] = {
      {changeList_, "btnChangeList"}, {viewMode_, "btnSingleLine"},           {addFolder_, "btnAddFolder"},
      {addNote_, "btnAddNote"},       {emptyTrash_, "btnEmptyTrash"},         {tagList_, "btnTag"},
      {sortOrder_, "btnSortOrder"},   {showEmptyDaily_, "btnShowEmptyDaily"}, {newNote_, "btnNew"},
      {archive_, "btnArchive"}};
  for (const auto &[button, key] : buttons) button->setObjectName(QString::fromLatin1(key));
  changeList_->setToolTip(ml("All notes"));
  viewMode_->setToolTip(ml("Change view mode"));
  addFolder_->setToolTip(ml("Add new folder"));
  addNote_->setToolTip(ml("Add new note"));
  emptyTrash_->setToolTip(ml("Empty trash"));
  tagList_->setToolTip(ml("Tag list"));
  showEmptyDaily_->setToolTip(ml("Display empty daily memo"));
  newNote_->setToolTip(ml("New Note"));
  archive_->setToolTip(ml("Show Archive List"));
  auto *divider = static_cast<QFrame *>(divider_);
  divider->setFrameShape(QFrame::VLine);
  divider->setFixedHeight(30);
  auto *header = new QHBoxLayout;
  header->addWidget(tagList_);
  header->addWidget(changeList_);
  header->addWidget(viewMode_);
  header->addWidget(sortOrder_);
  header->addWidget(showEmptyDaily_);
  header->addStretch(1);
  header->addWidget(divider_);
  header->addWidget(addFolder_);
  header->addWidget(addNote_);
  header->addWidget(emptyTrash_);
  header->addWidget(newNote_);
  header->addWidget(archive_);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(header);
  column->addWidget(view_, 1);
  connect(changeList_, &QToolButton::clicked, this, [this] { appSpawn(tab_.changeChangeList()); });
  connect(viewMode_, &QToolButton::clicked, this, [this] {
    const TreeGroup::Ptr shown = tab_.curGroup();
    const TreeGroupType type = shown ? shown->type : TreeGroupType::group;
    const QString mode = listViewMode(shown.get());
    const NoteListViewMode &next = mode == u"1"         ? NoteListViewMode::two
                                   : mode == u"2"       ? NoteListViewMode::preview
                                   : mode == u"preview" ? NoteListViewMode::one
                                                        : NoteListViewMode::two;
    tab_.logger.d(QStringLiteral("header: change view mode - ") + next.name());
    appSpawn(Setting::g()->dbUpdateNoteViewMode(type, next));
    if (type == TreeGroupType::all)
      Setting::g()->changeViewMode = next;
    else
      Setting::g()->listViewMode = next;
    view_->rowsChanged();
    headerRefresh();
  });
  connect(addFolder_, &QToolButton::clicked, this, [this] {
    if (tab_.curGroup() && tab_.curGroup()->item) appSpawn(tab_.addGroup(tab_.curGroup()->item));
  });
  connect(addNote_, &QToolButton::clicked, this, [this] { appSpawn(tab_.newNote()); });
  connect(tagList_, &QToolButton::clicked, this, [this] { appSpawn(tab_.tagSet(!tab_.tagListVisible)); });
  connect(emptyTrash_, &QToolButton::clicked, this, [this] { appSpawn(doEmptyTrash()); });
  connect(sortOrder_, &QToolButton::clicked, this, [this] { appSpawn(sortOrderNext()); });
  connect(showEmptyDaily_, &QToolButton::clicked, this, [this] { appSpawn(showEmptyDailyToggle()); });
  connect(archive_, &QToolButton::clicked, this, [this] { appSpawn(archiveToggle()); });
  connect(newNote_, &QToolButton::clicked, this, [this] {
    tab_.logger.d(QStringLiteral("header: new note"));
    appSpawn(tab_.openNote(std::nullopt, std::nullopt));
  });
  connect(&tab_, &NoteTabState::listChanged, this, [this] {
    headerRefresh();
    view_->rowsChanged();
  });
  connect(&tab_, &NoteTabState::refreshed, this, [this] {
    headerRefresh();
    view_->rowsChanged();
  });
  headerRefresh();
}

void NoteTabList::changeEvent(QEvent *e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::PaletteChange) headerRefresh();
}

void NoteTabList::headerRefresh() {
  const TreeGroup::Ptr shown = tab_.curGroup();
  const TreeGroupType type = shown ? shown->type : TreeGroupType::all;
  addFolder_->setVisible(type == TreeGroupType::root || type == TreeGroupType::group);
  addNote_->setVisible(type == TreeGroupType::root || type == TreeGroupType::group);
  emptyTrash_->setVisible(type == TreeGroupType::trash);
  const Setting &s = *Setting::g();
  const bool all = type == TreeGroupType::all;
  changeList_->setIcon(headerIcon(QStringLiteral("list"), all ? kHeaderBlue : QColor(Qt::gray)));
  const QString mode = listViewMode(shown.get());
  const QColor modeColor = mode == u"1"         ? QColor(0x64, 0xb5, 0xf6)  // blue shade 300
                           : mode == u"2"       ? QColor(0xbb, 0xde, 0xfb)  // blue shade 100
                           : mode == u"preview" ? QColor(Qt::gray)
                                                : palette().color(QPalette::ButtonText);
  viewMode_->setIcon(headerIcon(QStringLiteral("view_list"), modeColor));
  const bool desktop = s.layoutMode == LayoutMode::desktop;
  divider_->setVisible(!all || desktop);
  newNote_->setVisible(all && desktop);
  newNote_->setIcon(headerIcon(QStringLiteral("note_add"), headerColor(this)));
  addNote_->setIcon(headerIcon(QStringLiteral("note_add"), headerColor(this)));
  addFolder_->setIcon(headerIcon(QStringLiteral("create_new_folder"), headerColor(this)));
  emptyTrash_->setIcon(headerIcon(QStringLiteral("delete_sweep"), headerColor(this)));
  archive_->setVisible(all);
  archive_->setIcon(headerIcon(QStringLiteral("bookmark"), NoteHelper::g()->filterType == &MemoFilterType::ac
                                                               ? kHeaderBlue
                                                               : headerColor(this)));
  showEmptyDaily_->setVisible(all);
  showEmptyDaily_->setIcon(
      headerIcon(QStringLiteral("calendar_today"), s.showEmptyDaily ? kHeaderBlue : headerColor(this)));
  sortOrder_->setVisible(s.isDev());
  const NoteListSortMode sort = NoteTabState::sortModeOf(type);
  sortOrder_->setToolTip(ml("Sorted by ") + sort.label());
  sortOrder_->setIcon(
      headerIcon(QStringLiteral("reorder"), palette().color(QPalette::ButtonText), sort.shortLabel()));
  // On the desktop the tree's header holds the tag button.
  tagList_->setVisible(!desktop);
  tagList_->setIcon(headerIcon(QStringLiteral("tag"), tab_.tagListVisible ? kHeaderBlue : headerColor(this)));
}

// The state outlives its panels: while this list lives, so does `tab_`.
QCoro::Task<> NoteTabList::sortOrderNext() {
  const TreeGroup::Ptr shown = tab_.curGroup();
  const TreeGroupType type = shown ? shown->type : TreeGroupType::all;
  const NoteListSortMode next = NoteTabState::sortModeOf(type).next(type);
  tab_.logger.d(QStringLiteral("header: change sort mode - ") + next.sort());
  co_await whileAlive(this, Setting::g()->dbUpdateNoteSortMode(type, next));
  if (type == TreeGroupType::all) {
    co_await whileAlive(this, NoteHelper::g()->noteListQuery());
    NoteHelper::g()->memoFilterList();
  }
  co_await whileAlive(this, tab_.listRebuild());
  headerRefresh();
}

QCoro::Task<> NoteTabList::showEmptyDailyToggle() {
  const bool was = Setting::g()->showEmptyDaily;
  tab_.logger.d(QStringLiteral("header: set show emptyDaily - %1").arg(was ? u"true" : u"false"));
  co_await whileAlive(this, Setting::g()->dbUpdateShowEmptyDaily(!was));
  headerRefresh();
}

QCoro::Task<> NoteTabList::archiveToggle() {
  NoteHelper *helper = NoteHelper::g();
  helper->filterType = helper->filterType == &MemoFilterType::ac ? &MemoFilterType::ch : &MemoFilterType::ac;
  co_await whileAlive(this, helper->noteListQuery());
  helper->memoFilterList();
  co_await whileAlive(this, tab_.listRebuild());
  headerRefresh();
}

QCoro::Task<> NoteTabList::doEmptyTrash() {
  tab_.logger.d(QStringLiteral("noteList.header - empty trash"));
  NoteItem::List doomed;
  const TreeGroup::Ptr shown = tab_.curGroup();
  NoteRoot *personal = Note::g()->env().root(0);
  std::vector<NoteItem *> bins;
  if (shown && shown->item) bins.push_back(shown->item.get());
  if (personal && personal->memoBin) bins.push_back(personal->memoBin);
  for (NoteItem *bin : bins)
    for (size_t i = 0; bin->children && i < bin->children->size(); ++i)
      doomed.push_back(bin->childAt(i)->self());
  if (doomed.empty()) co_return;
  const qint64 uid = doomed.front()->rec.groupUid;
  auto work = [&doomed](Txn txn) -> QCoro::Task<> {
    for (const NoteItem::Ptr &item : doomed) co_await item->doDelete(txn);
  };
  const std::optional<QString> title = QStringLiteral("Trash");
  const std::optional<qint64> group = uid;
  const bool ok = co_await itemAction(title, group, work);
  if (!ok) co_return;
  NoteHelper::g()->memoFilterList();
  PanelDialogs::g().information(ml("Trash"), ml("Successfully emptied the trash"));
}
