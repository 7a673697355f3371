#include "app/notetab/note_tab_tree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include "app/guarded.h"
#include "app/notetab/note_drag.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetab/row_menu.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"

bool treeRowIsCurrent(const TreeGroup &row, const TreeGroup *current) {
  if (!current) return false;
  switch (current->type) {
    case TreeGroupType::root:
    case TreeGroupType::group:
      return current->item && current->item == row.item;
    case TreeGroupType::trash:
    case TreeGroupType::sharedList:
      return row.type == current->type;
    case TreeGroupType::all:
      return row.type == TreeGroupType::all ||
             (row.type != TreeGroupType::sharedList && current->item && row.item == current->item);
  }
  return false;
}

std::optional<int> treeRowCount(const TreeGroup &row) {
  if (!row.item) return std::nullopt;
  if (row.type == TreeGroupType::trash) {
    int n = row.item->childNoteCount(true);
    NoteRoot *personal = Note::g()->env().root(0);
    if (personal && personal->memoBin) n += personal->memoBin->childNoteCount(true);
    return n;
  }
  return row.item->childNoteCount(false);
}

bool treeRowAccepts(const TreeGroup &row, const NoteDragItem &payload) {
  return (payload.kind == NoteDragItem::kList || payload.kind == NoteDragItem::kTree) && row.item &&
         !row.item->isBin();
}

QCoro::Task<bool> treeRowDrop(Txn txn, NoteItem *dragged, NoteItem *target, DropZone zone) {
  if (dragged == target) co_return false;
  if (target->rec.ktype == NoteType::kg) zone = DropZone::middle;
  if (zone == DropZone::middle) {
    if (dragged->parentItem() == target) co_return false;
    co_await dragged->changeParentCross(txn, target, -1);
    co_return true;
  }
  NoteItem *parent = target->parentItem();
  if (!parent) co_return false;
  const int index = target->parentIndex() + (zone == DropZone::lower ? 1 : 0);
  co_await dragged->changeParentCross(txn, parent, index);
  co_return true;
}

NoteTabTree::NoteTabTree(NoteTabState &tab, QWidget *parent) : QAbstractScrollArea(parent), tab_(tab) {
  setObjectName(QStringLiteral("noteTab/tree"));
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  connect(&tab_, &NoteTabState::treeChanged, this, &NoteTabTree::rowsChanged);
  connect(&tab_, &NoteTabState::refreshed, this, &NoteTabTree::rowsChanged);
}

void NoteTabTree::rowsChanged() {
  verticalScrollBar()->setRange(
      0, std::max(0, int(tab_.treeGroupList.size()) * kRowHeight - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  viewport()->update();
}

void NoteTabTree::resizeEvent(QResizeEvent *e) {
  QAbstractScrollArea::resizeEvent(e);
  rowsChanged();
}

int NoteTabTree::rowAt(const QPoint &pos) const {
  const int row = (pos.y() + verticalScrollBar()->value()) / kRowHeight;
  return pos.y() >= 0 && row < int(tab_.treeGroupList.size()) ? row : -1;
}

void NoteTabTree::paintEvent(QPaintEvent *) {
  QPainter p(viewport());
  const int offset = verticalScrollBar()->value();
  const TreeGroup *current = tab_.curGroup().get();
  for (int i = 0; i < int(tab_.treeGroupList.size()); ++i) {
    const TreeGroup &g = *tab_.treeGroupList[i];
    const QRect r(0, i * kRowHeight - offset, viewport()->width(), kRowHeight);
    if (r.bottom() < 0 || r.top() > viewport()->height()) continue;
    const int indent = 10 + 15 * g.level;
    if (g.item && g.item->isSeparator()) {
      p.fillRect(QRect(indent, r.center().y(), r.width() - indent, 1), Qt::gray);
      continue;
    }
    const bool cur = treeRowIsCurrent(g, current);
    if (cur) p.fillRect(r, QColor(33, 150, 243, 50));
    if (i == dropRow_)
      p.fillRect(r, dropZone_ == DropZone::middle ? QColor(33, 150, 243, 100) : QColor(238, 238, 238));
    QFont font = p.font();
    font.setPixelSize(15);
    font.setBold(cur || (g.item && g.item->attrGetStr(FieldDefStr::ntstyle)));
    p.setFont(font);
    const QString ntcr = g.item ? g.item->attrGetStr(FieldDefStr::ntcr).value_or(QString()) : QString();
    QColor color = palette().color(QPalette::Text);
    if (ntcr == u"r") color = Qt::red;
    if (ntcr == u"b") color = QColor(33, 150, 243);
    if (ntcr == u"g") color = Qt::gray;
    if (ntcr.startsWith(u'#')) color = QColor(ntcr);
    p.setPen(color);
    QString text = g.name;
    if (const std::optional<int> n = treeRowCount(g)) text += QStringLiteral("  %1").arg(*n);
    const QRect textRect(indent + 22, r.top(), r.width() - indent - 22, r.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
  }
}

void NoteTabTree::mousePressEvent(QMouseEvent *e) {
  pressRow_ = e->button() == Qt::LeftButton ? rowAt(e->position().toPoint()) : -1;
  pressPos_ = e->position().toPoint();
}

void NoteTabTree::mouseMoveEvent(QMouseEvent *e) {
  if (pressRow_ < 0 || !(e->buttons() & Qt::LeftButton) ||
      (e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
    return;
  const TreeGroup::Ptr g = tab_.treeGroupList[pressRow_];
  pressRow_ = -1;
  if (g->type != TreeGroupType::group || !g->item) return;
  auto *drag = new QDrag(this);
  drag->setMimeData(noteDragMime(NoteDragItem{NoteDragItem::kTree, g->item}));
  drag->exec(Qt::MoveAction);
}

void NoteTabTree::mouseReleaseEvent(QMouseEvent *e) {
  const int row = rowAt(e->position().toPoint());
  if (e->button() == Qt::LeftButton && row >= 0 && row == pressRow_)
    appSpawn(tab_.onTreeItemClick(tab_.treeGroupList[row]));
  pressRow_ = -1;
}

void NoteTabTree::contextMenuEvent(QContextMenuEvent *e) {
  const int row = rowAt(e->pos());
  if (row < 0) return;
  const TreeGroup::Ptr g = tab_.treeGroupList[row];
  if (!g->item || g->item->isBin()) return;
  QMenu menu;
  for (const MenuEntry &entry : groupMenuEntry(*g->item)) {
    if (entry.barBefore) menu.addSeparator();
    menu.addAction(entry.text)->setData(entry.value);
  }
  QAction *chosen = menu.exec(e->globalPos() + QPoint(80, 0));
  if (chosen) appSpawn(groupMenuDo(tab_, g->item, chosen->data().toString()));
}

void NoteTabTree::dragEnterEvent(QDragEnterEvent *e) {
  if (noteDragRead(e->mimeData())) e->acceptProposedAction();
}

void NoteTabTree::dragMoveEvent(QDragMoveEvent *e) {
  const std::optional<NoteDragItem> payload = noteDragRead(e->mimeData());
  const int row = rowAt(e->position().toPoint());
  if (!payload || row < 0 || !treeRowAccepts(*tab_.treeGroupList[row], *payload)) {
    dropRow_ = -1;
    e->ignore();
    viewport()->update();
    return;
  }
  dropRow_ = row;
  const int top = row * kRowHeight - verticalScrollBar()->value();
  dropZone_ = payload->kind == NoteDragItem::kTree ? dropZoneAt(e->position().y(), top, kRowHeight)
                                                   : DropZone::middle;
  e->acceptProposedAction();
  viewport()->update();
}

void NoteTabTree::dropEvent(QDropEvent *e) {
  const std::optional<NoteDragItem> payload = noteDragRead(e->mimeData());
  const int row = dropRow_;
  dropRow_ = -1;
  viewport()->update();
  if (!payload || row < 0 || row >= int(tab_.treeGroupList.size())) return;
  tab_.logger.w(QStringLiteral("drag noteItem to noteGroup - %1").arg(payload->item->strId()));
  auto drop = [](NoteItem::Ptr dragged, NoteItem::Ptr target, DropZone zone) -> QCoro::Task<> {
    bool moved = false;
    auto work = [&](Txn txn) -> QCoro::Task<> {
      moved = co_await treeRowDrop(txn, dragged.get(), target.get(), zone);
    };
    co_await Db::g()->trans(work);
    NoteItem *notice = dragged.get();
    if (moved) Note::g()->itemNotifier.noti(notice);
  };
  appSpawn(drop(payload->item, tab_.treeGroupList[row]->item, dropZone_));
  e->acceptProposedAction();
}
