#include "app/notetab/note_tab_state.h"

#include <QTimer>
#include <algorithm>
#include <set>

#include "app/guarded.h"
#include "app/notetab/item_action.h"
#include "app/notetab/panel_dialogs.h"
#include "cobase/clock.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

NoteRoot &personalRoot() {
  NoteRoot *root = Note::g()->env().root(0);
  if (!root) throw ErrorMsg(QStringLiteral("the personal group is not loaded"));
  return *root;
}

QString nameOrNull(const NoteItem *item) {
  return item ? item->getName() : QStringLiteral("null");
}

}  // namespace

NoteTabState::NoteTabState(NoteOpener *opener, QObject *parent) : QObject(parent), opener_(opener) {
  Note::g()->itemNotifier.reg(this, [this](NoteItem *const &item) {
    if (!rowUpdate(item)) spawnRebuild();
  });
}

bool NoteTabState::rowUpdate(const NoteItem *item) {
  // A folder is a row of the tree too, and a list of another kind is made from the database.
  if (!item || !noteListItems || !curGroup_ || item->noteIsGroup() || item->rec.ktype == NoteType::kg)
    return false;
  std::vector<NoteListItem> &rows = *noteListItems;
  const auto row =
      std::find_if(rows.begin(), rows.end(), [&](const NoteListItem &r) { return r.item.get() == item; });
  if (row == rows.end()) return false;
  switch (curGroup_->type) {
    case TreeGroupType::all:
      // The store keeps the change list in memory, in its order.
      rows.clear();
      for (const NoteItem::Ptr &changed : NoteHelper::g()->filteredList)
        rows.push_back(NoteListItem{changed, NoteListItemType::changed});
      break;
    case TreeGroupType::root:
    case TreeGroupType::group:
      if (item->parentItem() != curGroup_->item.get()) return false;  // moved out of the folder
      noteListSort(rows, sortModeOf(curGroup_->type));
      break;
    default:
      return false;
  }
  emit listChanged();
  return true;
}

NoteTabState::~NoteTabState() {
  if (Note *store = Note::g()) store->itemNotifier.unreg(this);
}

void NoteTabState::spawnRebuild() {
  QPointer<NoteTabState> guard(this);
  auto task = [](QPointer<NoteTabState> state) -> QCoro::Task<> {
    if (state) co_await state->onUpdateNoteList();
  };
  appSpawn(task(guard));
}

void NoteTabState::setCurGroup(TreeGroup::Ptr group) {
  curGroup_ = std::move(group);
  if (NoteHelper *helper = NoteHelper::g()) {
    if (curGroup_)
      helper->curGroupType = curGroup_->type;
    else
      helper->curGroupType.reset();
  }
}

NoteListSortMode NoteTabState::sortModeOf(TreeGroupType type) {
  const Setting &s = *Setting::g();
  switch (type) {
    case TreeGroupType::all:
      return s.sortModeChange;
    case TreeGroupType::trash:
      return s.sortModeTrash;
    case TreeGroupType::sharedList:
      return s.sortModeShared;
    case TreeGroupType::root:
    case TreeGroupType::group:
      break;
  }
  return s.sortModeGroup;
}

QCoro::Task<> NoteTabState::init(bool noteFollows) {
  if (!curGroup_ && noteFollows) {
    // Read at a start that then shows a folder, the change list cost a read of every note
    // of the personal group, which no one saw.
    NoteHelper::g()->memoSetFilter(MemoFilterType::ch, nullptr);
    setCurGroup(TreeGroup::change());
    changeListOwed_ = true;
  } else if (!curGroup_) {
    TreeGroup::Ptr change = TreeGroup::change();
    co_await whileAlive(this, onTreeItemClick(change));
  }
  treeVisible = false;
  listVisible = false;
  if (!changeListOwed_) {
    co_await whileAlive(this, rebuildAll());
    co_return;
  }
  auto work = [this](Txn txn) -> QCoro::Task<> { co_await treeBuild(txn); };
  co_await whileAlive(this, Db::g()->trans(work));
}

QCoro::Task<> NoteTabState::rebuildAll() {
  auto work = [this](Txn txn) -> QCoro::Task<> {
    co_await treeBuild(txn);
    co_await listBuild(txn);
  };
  co_await whileAlive(this, Db::g()->trans(work));
}

QCoro::Task<> NoteTabState::listRebuild() {
  auto work = [this](Txn txn) -> QCoro::Task<> { co_await listBuild(txn); };
  co_await whileAlive(this, Db::g()->trans(work));
}

QCoro::Task<> NoteTabState::openNote(std::optional<QString> strId, std::optional<QString> groupStrId,
                                     bool keepChangeList, std::optional<qint64> lineId,
                                     std::optional<QString> searchStr) {
  logger.w(QStringLiteral("open note - strId:%1, group:%2")
               .arg(strId.value_or(QStringLiteral("null")), groupStrId.value_or(QStringLiteral("null"))));
  try {
    if (opener_) co_await whileAlive(this, opener_->releaseCurrent());
    if (strId && *strId != u"dailyMemo") {
      const QString id = *strId;
      auto load = [&id](Txn txn) -> QCoro::Task<NoteItem::Ptr> {
        NoteItem::Ptr found = co_await Note::g()->loadSafeByStrId(txn, id);
        co_return found;
      };
      NoteItem::Ptr item = co_await whileAlive(this, Db::g()->trans(load));
      if (item && (item->noteIsGroup() || item->rec.ktype == NoteType::kg)) {
        if (item->isMemoSafe()) {
          NoteHelper::g()->memoFilterList();
          setCurGroup(TreeGroup::change());
        } else {
          setCurGroup(std::make_shared<TreeGroup>(QString(), TreeGroupType::group, item));
        }
        co_await whileAlive(this, listRebuild());
        emit refreshed();
        co_return;
      }
    }
    NoteItem *shown = nullptr;
    if (opener_) shown = co_await whileAlive(this, opener_->showNote(strId, groupStrId, lineId));
    std::optional<QString> noteId = strId;
    co_await whileAlive(this, Setting::g()->dbUpdateNoteId(noteId));
    const bool keepList = !shown || shown->isNew() || (curGroup_ && curGroup_->type == TreeGroupType::trash);
    if (!keepList) {
      if (keepChangeList && curGroup_ && curGroup_->type == TreeGroupType::all) {
        NoteItem *parent = shown->parentItem();
        setCurGroup(std::make_shared<TreeGroup>(ml("All notes"), TreeGroupType::all,
                                                parent ? parent->self() : nullptr));
      } else if (shown != NoteItem::noteItemDaily()) {
        auto select = [this, &shown](Txn txn) -> QCoro::Task<> { co_await selectGroupOf(txn, shown); };
        co_await whileAlive(this, Db::g()->trans(select));
      }
    }
    // A start that left the list unbuilt for its note shows the list the open left current.
    if (changeListOwed_ && !noteListItems) co_await whileAlive(this, listRebuild());
    if (opener_) opener_->titleRefresh();
    emit refreshed();
    if (searchStr && opener_) {
      const QString text = *searchStr;
      NoteOpener *opener = opener_;
      QTimer::singleShot(0, this, [opener, text] { opener->findBarShow(text); });
    }
  } catch (const DisposedError &) {
    throw;
  } catch (const std::exception &e) {
    PanelDialogs::g().failure(ml("Open Note"), ml("Failed to open note"), e);
    if (changeListOwed_ && !noteListItems) spawnRebuild();
  }
}

// The builders below run inside a transaction and fill this state after their reads: each read
// ends with the state, so that none of them goes on once it was dropped meanwhile.
QCoro::Task<> NoteTabState::selectGroupOf(Txn txn, NoteItem *note) {
  co_await whileAlive(this, note->retrieveParentAll(txn));
  NoteItem *owner = note->correctNote();
  NoteItem *parent = owner->parentItem();
  NoteItem *grand = parent ? parent->parentItem() : nullptr;
  NoteRoot *personal = Note::g()->env().root(0);
  if (grand && personal && grand == personal->packageMemo()) {
    NoteHelper::g()->memoFilterList();
    setCurGroup(TreeGroup::change());
  } else {
    NoteItem *folder = co_await whileAlive(this, note->noteGroup(txn));
    if (!folder || (curGroup_ && curGroup_->item.get() == folder)) co_return;
    setCurGroup(std::make_shared<TreeGroup>(QString(), TreeGroupType::group, folder->self()));
  }
  co_await listBuild(txn);
}

QCoro::Task<> NoteTabState::listBuild(Txn txn) {
  if (!curGroup_) co_return;
  const TreeGroup::Ptr group = curGroup_;
  std::vector<NoteListItem> rows;
  switch (group->type) {
    case TreeGroupType::all:
      if (changeListOwed_) {
        changeListOwed_ = false;
        co_await whileAlive(this, NoteHelper::g()->noteListRead(txn));
        NoteHelper::g()->memoFilterList();
      }
      for (const NoteItem::Ptr &item : NoteHelper::g()->filteredList)
        rows.push_back(NoteListItem{item, NoteListItemType::changed});
      break;
    case TreeGroupType::trash: {
      std::vector<NoteItem *> bins;
      if (group->item) bins.push_back(group->item.get());
      if (NoteItem *memoBin = personalRoot().memoBin) bins.push_back(memoBin);
      for (NoteItem *bin : bins) {
        co_await whileAlive(this, bin->childLoad(txn));
        for (size_t i = 0; bin->children && i < bin->children->size(); ++i)
          rows.push_back(NoteListItem{bin->childAt(i)->self(), NoteListItemType::note});
      }
      std::stable_sort(rows.begin(), rows.end(), [](const NoteListItem &a, const NoteListItem &b) {
        return a.item->rec.mts > b.item->rec.mts;
      });
      if (group->item) rows.insert(rows.begin(), NoteListItem{group->item, NoteListItemType::note});
      break;
    }
    case TreeGroupType::sharedList: {
      NoteItem *package = co_await whileAlive(this, personalRoot().packageNote(txn));
      if (!package) break;
      rows.push_back(NoteListItem{package->self(), NoteListItemType::shared});
      std::set<NoteItem *> sharedOnes;
      std::vector<NoteItem *> webOnes;
      auto visitor = [&](NoteItem &item) -> QCoro::Task<bool> {
        if (!item.attrGetStr(FieldDefStr::shareGsId).value_or(QString()).isEmpty()) {
          rows.push_back(NoteListItem{item.self(), NoteListItemType::shared});
          sharedOnes.insert(&item);
        } else if (!item.attrGetStr(FieldDefStr::pub).value_or(QString()).isEmpty()) {
          webOnes.push_back(&item);
        }
        co_return true;
      };
      co_await whileAlive(this, package->visitChildren(txn, visitor));
      for (NoteItem *item : webOnes) rows.push_back(NoteListItem{item->self(), NoteListItemType::web});
      break;
    }
    case TreeGroupType::root:
    case TreeGroupType::group: {
      NoteItem *item = group->item.get();
      if (!item) break;
      rows.push_back(NoteListItem{group->item, NoteListItemType::note});
      co_await whileAlive(this, item->childLoad(txn));
      for (size_t i = 0; item->children && i < item->children->size(); ++i)
        rows.push_back(NoteListItem{item->childAt(i)->self(), NoteListItemType::note});
      break;
    }
    default:
      throw ErrorMsg(QStringLiteral("invalid current note group type - %1").arg(int(group->type)));
  }
  if (group->type != TreeGroupType::all) noteListSort(rows, sortModeOf(group->type));
  noteListItems = std::move(rows);
  emit listChanged();
}

QCoro::Task<> NoteTabState::treeBuild(Txn txn) {
  NoteRoot &root = personalRoot();
  NoteItem *package = co_await whileAlive(this, root.packageNote(txn));
  std::vector<TreeGroup::Ptr> rows;
  rows.push_back(TreeGroup::change());
  rows.push_back(TreeGroup::shared());
  NoteItem *bin = package ? package->getRoom().noteBin : root.noteBin;
  rows.push_back(std::make_shared<TreeGroup>(ml("Trash"), TreeGroupType::trash, bin ? bin->self() : nullptr));
  if (package) {
    rows.push_back(std::make_shared<TreeGroup>(ml("Note"), TreeGroupType::root, package->self()));
    const ClLogger log = logger;  // the fill logs after its reads
    co_await whileAlive(this, treeFillGroup(txn, log, rows, 1, package));
  }
  treeGroupList = std::move(rows);
  emit treeChanged();
}

QCoro::Task<> NoteTabState::onTreeItemClick(TreeGroup::Ptr group) {
  if (group->item) {
    if (group->item->isSeparator()) co_return;
    NoteItem *item = group->item.get();
    auto load = [&item](Txn txn) -> QCoro::Task<> { co_await item->childLoad(txn); };
    co_await whileAlive(this, Db::g()->trans(load));
  }
  logger.w(
      QStringLiteral("tree - open group - %1 - %2[%3]")
          .arg(int(group->type))
          .arg(nameOrNull(group->item.get()), group->item ? group->item->strId() : QStringLiteral("null")));
  setCurGroup(group);
  if (group->type == TreeGroupType::all) {
    NoteHelper::g()->memoSetFilter(MemoFilterType::ch, nullptr);
    co_await whileAlive(this, NoteHelper::g()->noteListQuery());
    NoteHelper::g()->memoFilterList();
  }
  treeVisible = true;
  emit refreshed();
  co_await whileAlive(this, listRebuild());
}

QCoro::Task<> NoteTabState::onListNoteTap(NoteListItem row, int index) {
  NoteItem *item = row.item.get();
  if (!curGroup_) co_return;
  if (curGroup_->type == TreeGroupType::all) {
    logger.d(QStringLiteral("listNoteTap(all) - openNote - %1[%2]").arg(item->getName(), item->strId()));
    const QString id = item == NoteHelper::todayItem() ? QStringLiteral("dailyMemo") : item->strId();
    co_await whileAlive(this, openNote(id, std::nullopt, true));
    co_await whileAlive(this, listRebuild());
    co_return;
  }
  if (index != 0) {
    if (item->isSeparator()) co_return;
    if (item->noteIsGroup()) {
      logger.d(
          QStringLiteral("listNoteTap(other) - openGroup - %1[id:%2]").arg(item->getName(), item->strId()));
      if (curGroup_->type == TreeGroupType::trash) co_return;
      groupHistory.push_back(curGroup_);
      auto load = [&item](Txn txn) -> QCoro::Task<> { co_await item->childLoad(txn); };
      co_await whileAlive(this, Db::g()->trans(load));
      logger.w(QStringLiteral("list - open group - %1[%2]").arg(item->getName(), item->strId()));
      setCurGroup(std::make_shared<TreeGroup>(QString(), TreeGroupType::group, row.item));
      co_await whileAlive(this, listRebuild());
    } else {
      logger.d(
          QStringLiteral("listNoteTap(other) - openNote - %1[id:%2]").arg(item->getName(), item->strId()));
      const QString id = item->strId();
      co_await whileAlive(this, openNote(id, std::nullopt));
      co_return;
    }
  } else {
    NoteItem *groupItem = curGroup_->item.get();
    NoteItem *parent = groupItem ? groupItem->parentItem() : nullptr;
    const bool atTop = curGroup_->type == TreeGroupType::sharedList || !parent ||
                       parent == &groupItem->getRoom() || parent == groupItem->getRoom().packageNoteSp();
    if (!atTop) {
      groupHistory.push_back(curGroup_);
      setCurGroup(std::make_shared<TreeGroup>(QString(), TreeGroupType::group, parent->self()));
    }
    co_await whileAlive(this, listRebuild());
  }
  co_await whileAlive(this, rebuildAll());
}

QCoro::Task<> NoteTabState::onUpdateNoteList() {
  if (listRebuilding_) {
    listRebuildAgain_ = true;
    co_return;
  }
  listRebuilding_ = true;
  listRebuildAgain_ = true;
  try {
    while (listRebuildAgain_) {
      listRebuildAgain_ = false;
      ++rebuildPasses_;
      co_await whileAlive(this, rebuildAll());
    }
  } catch (const DisposedError &) {
    throw;
  } catch (...) {
    listRebuilding_ = false;
    throw;
  }
  listRebuilding_ = false;
}

QCoro::Task<> NoteTabState::newNote() {
  std::optional<QString> groupStrId;
  if (curGroup_ && curGroup_->item) groupStrId = curGroup_->item->strId();
  co_await whileAlive(this, openNote(std::nullopt, groupStrId));
}

QCoro::Task<bool> folderAddAsk(NoteItem::Ptr parent) {
  const QString title = ml("New note folder");
  const QString header = ml("Input folder name");
  CuInputOptions options;
  std::optional<QString> name = co_await PanelDialogs::g().input(title, header, options);
  if (!name) co_return false;
  const QString folderName = *name;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    Json content = Json::object();
    NoteItem::Ptr folder =
        co_await parent->noteAdd(txn, NoteType::kn, NoteClass::n, folderName, std::move(content), true);
    co_await folder->doAdd(txn);
  };
  const std::optional<QString> failTitle = ml("New note folder");
  const std::optional<qint64> personal = 0;
  const bool ok = co_await itemAction(failTitle, personal, work);
  co_return ok;
}

QCoro::Task<> NoteTabState::addGroup(NoteItem::Ptr parent) {
  const bool added = co_await whileAlive(this, folderAddAsk(std::move(parent)));
  if (!added) co_return;
  co_await whileAlive(this, rebuildAll());
  emit refreshed();
}

QCoro::Task<> NoteTabState::changeChangeList() {
  if (tagListVisible) {
    co_await whileAlive(this, tagSet(false));
    co_return;
  }
  setCurGroup(TreeGroup::change());
  co_await whileAlive(this, listRebuild());
  emit refreshed();
}

QCoro::Task<> NoteTabState::tagSet(bool show) {
  tagListVisible = show;
  if (!show) {
    NoteHelper::g()->memoSetFilter(MemoFilterType::ch, nullptr);
    setCurGroup(TreeGroup::change());
    co_await whileAlive(this, NoteHelper::g()->noteListQuery());
    NoteHelper::g()->memoFilterList();
    co_await whileAlive(this, listRebuild());
  }
  emit refreshed();
}

void NoteTabState::treeHoverEnter() {
  if (hoverHold) return;
  hoverHold = true;
  emit listPanelRefreshed();
}

void NoteTabState::treeHoverLeave() {
  treeLeftMs_ = CoClock::nowMs();
  hoverHold = false;
  emit listPanelRefreshed();
}

void NoteTabState::listHoverMove(double x) {
  if (hoverHold) return;
  const bool fromTree = treeLeftMs_ && CoClock::nowMs() - *treeLeftMs_ <= kTreeLeaveGraceMs;
  if (!fromTree && x <= kListHoverEdge) return;
  treeVisible = true;
  hoverHold = true;
  emit refreshed();
}

void NoteTabState::listHoverLeave() {
  hoverHold = false;
  emit refreshed();
}

void NoteTabState::editorEntered() {
  if (!treeVisible) return;
  treeVisible = false;
  emit refreshed();
}

void NoteTabState::sideBarShow() {
  listVisible = true;
  treeVisible = true;
  emit refreshed();
}

void NoteTabState::noteTapped() {
  if (!treeVisible && !listVisible) return;
  treeVisible = false;
  listVisible = false;
  emit refreshed();
}

bool isOpenNote(const NoteTabState &state, const NoteItem *item) {
  return state.opener() && item && state.opener()->currentNote() == item;
}
