#include "app/notetab/note_tab_tree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include "app/guarded.h"
#include "app/notetab/note_drag.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetab/row_menu.h"
#include "cobase/ml.h"
#include "vxedit/items/icon_font.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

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

bool treeRowFolded(const TreeGroup &row) {
  return row.type == TreeGroupType::group && row.item && Db::g() &&
         Db::g()->foldingList().contains(row.item->strId());
}

bool treeRowHidden(const TreeGroup &row) {
  if (row.type != TreeGroupType::group || !row.item || !Db::g()) return false;
  const QStringList &folded = Db::g()->foldingList();
  for (NoteItem *p = row.item->parentItem(); p && p->parentItem(); p = p->parentItem())
    if (folded.contains(p->strId())) return true;
  return false;
}

namespace {

// The fold button's text with the knowledge of a child folder given.
QString foldTextOf(const TreeGroup &row, bool hoveredWithChildFolder) {
  if (row.type != TreeGroupType::group || !row.item || row.item->isSeparator()) return {};
  if (treeRowFolded(row)) return QStringLiteral("+");
  if (hoveredWithChildFolder) return QStringLiteral("-");
  return {};
}

// The sizes of the children lists a row's count is read from (-1: not loaded).
std::array<qsizetype, 2> childSizes(const TreeGroup &row) {
  const auto size = [](const NoteItem *item) {
    return item && item->children ? qsizetype(item->children->size()) : qsizetype(-1);
  };
  NoteRoot *personal = row.type == TreeGroupType::trash ? Note::g()->env().root(0) : nullptr;
  return {size(row.item.get()), size(personal ? personal->memoBin : nullptr)};
}

}  // namespace

QString treeRowFoldText(const TreeGroup &row, bool hovered) {
  return foldTextOf(row, hovered && row.item && row.item->childNoteGroupCount() > 0);
}

QCoro::Task<> treeFoldSet(NoteItem::Ptr folder, bool folded) {
  const QString id = folder->strId();
  co_await Db::g()->foldingSet(id, folded);
  NoteItem *none = nullptr;
  Note::g()->itemNotifier.noti(none);
}

namespace {

QFont sized(const QFont &base, int pixels, bool bold = false) {
  QFont font = base;
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The texts after a row's icon: the name, the note count at a smaller size and, for a developer
// who asked for it, the item's strId in grey.
struct RowText {
  QString name, count, info;
  QFont nameFont, countFont, infoFont;
  int extraWidth() const {
    return QFontMetrics(countFont).horizontalAdvance(count) + QFontMetrics(infoFont).horizontalAdvance(info);
  }
  int width() const { return QFontMetrics(nameFont).horizontalAdvance(name) + extraWidth(); }
};

RowText rowText(const QFont &base, const TreeGroup &g, const QString &count, bool bold) {
  RowText t{g.name, count, {}, sized(base, 15, bold), sized(base, 11), sized(base, 12)};
  if (g.item && Setting::g() && Setting::g()->devShowInfo)
    t.info = QStringLiteral(" [%1]").arg(g.item->strId());
  return t;
}

}  // namespace

TreeRowIcon treeRowIcon(const TreeGroup &row) {
  const auto material = [](char32_t codePoint) { return IconGlyph{IconFamily::material, codePoint}; };
  constexpr char32_t kCloud = 0xE2BD, kPeople = 0xE7FB;
  switch (row.type) {
    case TreeGroupType::all:
      return {material(kCloud), std::nullopt};
    case TreeGroupType::trash:
      return {*materialGlyph(QStringLiteral("delete")), std::nullopt};
    case TreeGroupType::sharedList:
      return {material(kPeople), std::nullopt};
    default:
      break;
  }
  const std::optional<QString> id = row.item ? row.item->attrGetStr(FieldDefStr::icon) : std::nullopt;
  if (const EmojiIcon *own = id && row.type == TreeGroupType::group ? IconTable::g().find(*id) : nullptr) {
    const QString cr = row.item->attrGetStr(FieldDefStr::iconCr).value_or(QString());
    return {own->icon, cr.isEmpty() ? std::nullopt : std::optional<QColor>(QColor(cr))};
  }
  return {*materialGlyph(QStringLiteral("folder_sharp")), std::nullopt};
}

NoteTreeView::NoteTreeView(Source source, QWidget *parent)
    : QAbstractScrollArea(parent), source_(std::move(source)) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  viewport()->setMouseTracking(true);
}

NoteTabTree::NoteTabTree(NoteTabState &tab, QWidget *parent)
    : NoteTreeView(Source{[&tab]() -> const std::vector<TreeGroup::Ptr> & { return tab.treeGroupList; },
                          [&tab] { return tab.curGroup(); },
                          [&tab](TreeGroup::Ptr g) { appSpawn(tab.onTreeItemClick(std::move(g))); }, &tab},
                   parent) {
  setObjectName(QStringLiteral("noteTab/tree"));
  connect(&tab, &NoteTabState::treeChanged, this, &NoteTabTree::rowsChanged);
  connect(&tab, &NoteTabState::refreshed, this, &NoteTabTree::rowsChanged);
}

void NoteTreeView::rowsChanged() {
  shown_.clear();
  for (int i = 0; i < int(rows().size()); ++i)
    if (!treeRowHidden(*rows()[i])) shown_.push_back(i);
  if (hoverRow_ >= int(rows().size())) hoverRow_ = -1;
  verticalScrollBar()->setRange(0, std::max(0, int(shown_.size()) * kRowHeight - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  viewport()->update();
}

void NoteTreeView::resizeEvent(QResizeEvent *e) {
  QAbstractScrollArea::resizeEvent(e);
  rowsChanged();
}

int NoteTreeView::rowAt(const QPoint &pos) const {
  const int shown = (pos.y() + verticalScrollBar()->value()) / kRowHeight;
  return pos.y() >= 0 && shown < int(shown_.size()) ? shown_[shown] : -1;
}

QRect NoteTreeView::rowRect(int shownIndex) const {
  return QRect(0, shownIndex * kRowHeight - verticalScrollBar()->value(), viewport()->width(), kRowHeight);
}

NoteTreeView::RowFacts &NoteTreeView::factsOf(int index) const {
  facts_.resize(rows().size());
  RowFacts &facts = facts_[index];
  const TreeGroup::Ptr &row = rows()[index];
  const std::array<qsizetype, 2> sizes = childSizes(*row);
  if (facts.row == row && facts.children == sizes) return facts;
  facts.row = row;
  facts.children = sizes;
  const std::optional<int> n = treeRowCount(*row);
  facts.count = n ? QStringLiteral(" %1").arg(*n) : QString();
  facts.childFolder.reset();
  return facts;
}

QString NoteTreeView::countText(int index) const {
  return index >= 0 && index < int(rows().size()) ? factsOf(index).count : QString();
}

QString NoteTreeView::foldText(int index) const {
  const TreeGroup &row = *rows()[index];
  if (index != hoverRow_) return foldTextOf(row, false);
  RowFacts &facts = factsOf(index);
  if (!facts.childFolder) facts.childFolder = row.item && row.item->childNoteGroupCount() > 0;
  return foldTextOf(row, *facts.childFolder);
}

QRect NoteTreeView::foldButtonRect(int index) const {
  const auto at = std::find(shown_.begin(), shown_.end(), index);
  if (at == shown_.end()) return {};
  const TreeGroup &g = *rows()[index];
  if (foldText(index).isEmpty()) return {};
  const QRect r = rowRect(int(at - shown_.begin()));
  const bool bold = treeRowIsCurrent(g, source_.current().get()) || g.item->attrGetStr(FieldDefStr::ntstyle);
  const int textLeft = 10 + 15 * g.level + 22;
  const int room = std::max(0, r.width() - textLeft - 5 - kFoldWidth);
  const int textWidth = std::min(room, rowText(font(), g, countText(index), bold).width());
  return QRect(textLeft + textWidth + 5, r.top() + (kRowHeight - kFoldHeight) / 2, kFoldWidth, kFoldHeight);
}

void NoteTreeView::paintEvent(QPaintEvent *) {
  QPainter p(viewport());
  const TreeGroup *current = source_.current().get();
  for (int s = 0; s < int(shown_.size()); ++s) {
    const int i = shown_[s];
    const TreeGroup &g = *rows()[i];
    const QRect r = rowRect(s);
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
    const RowText text =
        rowText(font(), g, countText(i), cur || (g.item && g.item->attrGetStr(FieldDefStr::ntstyle)));
    const QString ntcr = g.item ? g.item->attrGetStr(FieldDefStr::ntcr).value_or(QString()) : QString();
    QColor color = palette().color(QPalette::Text);
    if (ntcr == u"r") color = Qt::red;
    if (ntcr == u"b") color = QColor(33, 150, 243);
    if (ntcr == u"g") color = Qt::gray;
    if (ntcr.startsWith(u'#')) color = QColor(ntcr);
    p.setPen(color);
    const QRect fold = foldButtonRect(i);
    const int textRight = fold.isEmpty() ? r.right() : fold.left() - 5;
    const TreeRowIcon icon = treeRowIcon(g);
    paintIcon(p, icon.glyph, QPointF(indent, r.top() + (r.height() - 17) / 2.0), 17,
              icon.color.value_or(color));
    // The name yields to the count and the strId.
    int x = indent + 22;
    const int nameRoom = std::max(0, textRight - x - text.extraWidth());
    const QString name = QFontMetrics(text.nameFont).elidedText(text.name, Qt::ElideRight, nameRoom);
    const auto piece = [&](const QString &part, const QFont &font) {
      p.setFont(font);
      const int w = p.fontMetrics().horizontalAdvance(part);
      p.drawText(QRect(x, r.top(), std::max(0, textRight - x), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 part);
      x += w;
    };
    piece(name, text.nameFont);
    piece(text.count, text.countFont);
    p.setPen(Qt::gray);
    piece(text.info, text.infoFont);
    if (!fold.isEmpty()) {
      p.setPen(Qt::gray);
      p.drawRoundedRect(fold.adjusted(0, 0, -1, -1), 4, 4);
      p.drawText(fold, Qt::AlignCenter, foldText(i));
    }
  }
}

void NoteTreeView::mousePressEvent(QMouseEvent *e) {
  pressRow_ = e->button() == Qt::LeftButton ? rowAt(e->position().toPoint()) : -1;
  pressPos_ = e->position().toPoint();
}

void NoteTreeView::mouseMoveEvent(QMouseEvent *e) {
  const int over = rowAt(e->position().toPoint());
  if (over != hoverRow_) {
    hoverRow_ = over;
    viewport()->update();
  }
  if (pressRow_ < 0 || !(e->buttons() & Qt::LeftButton) ||
      (e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
    return;
  const TreeGroup::Ptr g = rows()[pressRow_];
  pressRow_ = -1;
  if (g->type != TreeGroupType::group || !g->item) return;
  auto *drag = new QDrag(this);
  drag->setMimeData(noteDragMime(NoteDragItem{NoteDragItem::kTree, g->item}));
  drag->exec(Qt::MoveAction);
}

void NoteTreeView::mouseReleaseEvent(QMouseEvent *e) {
  const int row = rowAt(e->position().toPoint());
  const bool tap = e->button() == Qt::LeftButton && row >= 0 && row == pressRow_;
  pressRow_ = -1;
  if (!tap) return;
  const TreeGroup::Ptr g = rows()[row];
  if (foldButtonRect(row).contains(e->position().toPoint())) {
    appSpawn(foldSet(g->item, !treeRowFolded(*g)));
    return;
  }
  source_.tap(g);
}

void NoteTreeView::leaveEvent(QEvent *e) {
  QAbstractScrollArea::leaveEvent(e);
  hoverRow_ = -1;
  viewport()->update();
}

void NoteTreeView::contextMenuEvent(QContextMenuEvent *e) {
  const int row = rowAt(e->pos());
  if (row < 0) return;
  const TreeGroup::Ptr g = rows()[row];
  if (!g->item || g->item->isBin()) return;
  QMenu menu;
  for (const MenuEntry &entry : groupMenuEntry(*g->item)) {
    if (entry.barBefore) menu.addSeparator();
    menu.addAction(entry.text)->setData(entry.value);
  }
  // Beside the row wherever on it the click was: the row stays in view to the menu's left.
  const int shownIndex = int(std::find(shown_.begin(), shown_.end(), row) - shown_.begin());
  const QPoint corner = viewport()->mapToGlobal(rowRect(shownIndex).topLeft());
  QAction *chosen = menu.exec(corner + QPoint(80, 0));
  if (chosen) appSpawn(groupMenuRun(g->item, chosen->data().toString()));
}

QCoro::Task<> NoteTreeView::groupMenuRun(NoteItem::Ptr item, QString value) {
  QPointer<NoteTreeView> self(this);
  co_await groupMenuDo(source_.tab, std::move(item), std::move(value));
  if (self) viewport()->update();
}

QCoro::Task<> NoteTreeView::foldSet(NoteItem::Ptr folder, bool folded) {
  QPointer<NoteTreeView> self(this);
  co_await treeFoldSet(std::move(folder), folded);
  // The dialog's rows are not rebuilt by the notice: they take the folding here.
  if (self) rowsChanged();
}

void NoteTreeView::dragEnterEvent(QDragEnterEvent *e) {
  if (noteDragRead(e->mimeData())) e->acceptProposedAction();
}

void NoteTreeView::dragMoveEvent(QDragMoveEvent *e) {
  const std::optional<NoteDragItem> payload = noteDragRead(e->mimeData());
  const int row = rowAt(e->position().toPoint());
  if (!payload || row < 0 || !treeRowAccepts(*rows()[row], *payload)) {
    dropRow_ = -1;
    e->ignore();
    viewport()->update();
    return;
  }
  dropRow_ = row;
  const int shownIndex = int(std::find(shown_.begin(), shown_.end(), row) - shown_.begin());
  const int top = rowRect(shownIndex).top();
  dropZone_ = payload->kind == NoteDragItem::kTree ? dropZoneAt(e->position().y(), top, kRowHeight)
                                                   : DropZone::middle;
  e->acceptProposedAction();
  viewport()->update();
}

void NoteTreeView::dragLeaveEvent(QDragLeaveEvent *) {
  dropRow_ = -1;
  viewport()->update();
}

void NoteTreeView::dropEvent(QDropEvent *e) {
  const std::optional<NoteDragItem> payload = noteDragRead(e->mimeData());
  const int row = dropRow_;
  dropRow_ = -1;
  viewport()->update();
  if (!payload || row < 0 || row >= int(rows().size())) return;
  logger.w(QStringLiteral("drag noteItem to noteGroup - %1").arg(payload->item->strId()));
  auto drop = [](NoteItem::Ptr dragged, NoteItem::Ptr target, DropZone zone) -> QCoro::Task<> {
    bool moved = false;
    auto work = [&](Txn txn) -> QCoro::Task<> {
      moved = co_await treeRowDrop(txn, dragged.get(), target.get(), zone);
    };
    co_await Db::g()->trans(work);
    if (!moved) co_return;
    NoteItem *notice = dragged.get();
    Note::g()->itemNotifier.noti(notice);
    // Synchronised at once like the panels' other changes: other devices see the move now.
    const qint64 group = dragged->rec.groupUid;
    co_await Note::g()->env().syncGroup(group);
  };
  appSpawn(drop(payload->item, rows()[row]->item, dropZone_));
  e->acceptProposedAction();
}
