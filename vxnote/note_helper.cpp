#include "vxnote/note_helper.h"

#include <algorithm>

#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

NoteHelper *g_helper = nullptr;

NoteItem *pseudo(const char *label) {
  static std::map<std::string, NoteItem::Ptr> made;
  NoteItem::Ptr &slot = made[label];
  if (!slot) slot = NoteItem::createDummy(QString::fromUtf8(label));
  return slot.get();
}

NoteRoot &personal() {
  return Note::g()->rootOf(0);
}

QString todayName() {
  return dayMemoName(nowLocal().date());
}

// Whether any line below the root of the stored document holds text.
bool dayMemoEmpty(const NoteItem &item) {
  if (!item.data) return false;  // an encrypted memo: kept, its content cannot be judged
  auto hasText = [](const Json &line) {
    const Json *c = line.is_object() && line.contains("c") ? &line["c"] : nullptr;
    if (c && c->is_array())
      for (const Json &e : *c)
        if (e.is_string() && !e.get<std::string>().empty()) return true;
    return false;
  };
  if (item.attrGetInt(FieldDefInt::ver) <= 2) {
    const Json lines = item.data->value("lines", Json());
    if (!lines.is_array()) return false;
    return std::none_of(lines.begin(), lines.end(), hasText);
  }
  const Json root = item.data->value("root", Json());
  if (!root.is_object()) return false;
  std::vector<const Json *> stack;
  if (root.contains("l") && root["l"].is_array())
    for (const Json &l : root["l"]) stack.push_back(&l);
  while (!stack.empty()) {
    const Json *line = stack.back();
    stack.pop_back();
    if (hasText(*line)) return false;
    if (line->is_object() && line->contains("l") && (*line)["l"].is_array())
      for (const Json &l : (*line)["l"]) stack.push_back(&l);
  }
  return true;
}

}  // namespace

NoteHelper::NoteHelper() {
  g_helper = this;
}
NoteHelper::~NoteHelper() {
  if (g_helper == this) g_helper = nullptr;
}
NoteHelper *NoteHelper::g() {
  return g_helper;
}

NoteItem *NoteHelper::todayItem() {
  return pseudo("< dummyTodayItem >");
}
NoteItem *NoteHelper::pinSep() {
  return pseudo("< pinSeparator >");
}
NoteItem *NoteHelper::tagNo() {
  return pseudo("< dummyTagNo >");
}

void NoteHelper::memoSetFilter(const MemoFilterType &type, NoteItem *item) {
  if (type == MemoFilterType::st && *filterType == MemoFilterType::st)
    filterType = &MemoFilterType::ch;
  else if (!(type == MemoFilterType::nm))
    filterType = &type;
  filterItem = item == filterItem ? nullptr : item;
}

bool NoteHelper::isValidClass(const NoteItem &item) const {
  if (!filterItem) return true;
  const Json *tags = const_cast<NoteItem &>(item).flagTagGet(false);
  if (filterItem == tagNo()) return !tags || tags->empty();
  return item.flagTagHas(filterItem->strId());
}

QCoro::Task<> NoteHelper::noteListQuery() {
  auto work = [this](Txn txn) { return noteListRead(txn); };
  co_await Db::g()->trans(work);
  logger.w(QStringLiteral("memoList cnt - %1").arg(memoList ? memoList->size() : 0));
  Note *store = Note::g();
  if (store->onNoteChanged) store->onNoteChanged(NoteItem::List());
  store->itemNotifier.noti(nullptr);
}

QCoro::Task<> NoteHelper::noteListRead(Txn txn) {
  const MemoFilterType &type = *filterType;
  if (type == MemoFilterType::ch || type == MemoFilterType::ac) {
    std::optional<QString> tag;
    if (filterItem) tag = filterItem == tagNo() ? QString() : filterItem->strId();
    const Setting *setting = Setting::g();
    const QString sort = setting ? setting->sortModeChange.sort() : QStringLiteral("modificationDesc");
    memoList = co_await personal().changeLoad(txn, tag, type == MemoFilterType::ac, sort);
  } else if (type == MemoFilterType::st) {
    NoteItem::List list;
    const NoteItem::Ptr star = co_await Note::g()->env().tagGetSystem(txn, false);
    if (star) list = co_await personal().tagGetItems(txn, *star);
    std::erase_if(
        list, [this](const NoteItem::Ptr &i) { return i->isBinItem() || i->flagHas() || !isValidClass(*i); });
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return a->rec.mts > b->rec.mts; });
    memoList = std::move(list);
  } else if (type == MemoFilterType::bi) {
    memoList = co_await personal().memoLoadBin(txn);
  }
  if (memoList) {
    const NoteItem::List shown = *memoList;
    for (const NoteItem::Ptr &i : shown) co_await i->displayInit(txn);
  }
}

void NoteHelper::memoFilterList() {
  filteredList.clear();
  if (memoList) filteredList = *memoList;
  const Setting *setting = Setting::g();
  if (!(setting && setting->showEmptyDaily))
    std::erase_if(filteredList, [](const NoteItem::Ptr &i) {
      return i->attrGetBool(FieldDefBool::daymemo) && i->attrGetInt(FieldDefInt::chCnt) <= 0;
    });
  NoteItem::List pins;
  for (const NoteItem::Ptr &p : Note::g()->pinItems)
    if (!p->flagHas() && !p->attrGetBool(FieldDefBool::binItem)) pins.push_back(p);
  const bool plain = *filterType == MemoFilterType::ch && !filterItem;
  if (plain) {
    std::erase_if(filteredList, [&](const NoteItem::Ptr &i) {
      return std::find(pins.begin(), pins.end(), i) != pins.end();
    });
    if (!pins.empty()) {
      filteredList.insert(filteredList.begin(), pinSep()->self());
      filteredList.insert(filteredList.begin(), pins.begin(), pins.end());
    }
    filteredList.insert(filteredList.begin(), todayItem()->self());
  }
  if (*filterType == MemoFilterType::ch || *filterType == MemoFilterType::st) {
    const QString today = todayName();
    std::erase_if(filteredList, [&](const NoteItem::Ptr &i) {
      return i.get() != todayItem() && i->attrGetBool(FieldDefBool::daymemo) && i->getName() == today;
    });
  }
  for (const NoteItem::Ptr &i : filteredList) {
    RowKey::ensure(i->listKey, RowKey::kMemoItemCon);
    RowKey::ensure(i->memoKey, RowKey::kMemoItemMemoCon);
  }
}

bool NoteHelper::memoQualifies(const NoteItem &item) const {
  const NoteType &k = item.rec.ktype;
  const std::optional<NoteClass> cls = item.noteClass();
  const bool kind = k == NoteType::memoSub || k == NoteType::noteSub ||
                    (k == NoteType::kn && (cls == NoteClass::m || cls == NoteClass::n) && !item.isBin());
  if (!kind || item.noteIsGroup()) return false;
  const bool trashShown = curGroupType == TreeGroupType::trash;
  const bool archiveShown = *filterType == MemoFilterType::ac;
  return trashShown == item.isBinItem() && archiveShown == item.flagHas();
}

QCoro::Task<> NoteHelper::memoQueryTags() {
  // (No brace lists inside coroutines: the compiler may end their arrays too early.)
  std::vector<MyTagItem> list;
  list.push_back(MyTagItem{&MemoFilterType::st, nullptr});
  auto work = [&](Txn txn) -> QCoro::Task<> {
    NoteItem *tags = personal().memoTag;
    co_await tags->childLoad(txn);
    for (const auto &c : *tags->children)
      list.push_back({&MemoFilterType::nm, std::static_pointer_cast<NoteItem>(c)});
  };
  co_await Db::g()->trans(work);
  list.push_back({&MemoFilterType::nm, tagNo()->self()});
  tagItems = std::move(list);
  tagNoti.noti(nullptr);
}

QCoro::Task<NoteItem::Ptr> NoteHelper::memoTagCreate(QString name) {
  auto work = [&](Txn txn) -> QCoro::Task<NoteItem::Ptr> {
    Json content = Json::object();
    NoteItem::Ptr made =
        co_await personal().memoTag->noteAdd(txn, NoteType::kn, NoteClass::mt, name, std::move(content));
    co_await made->doAdd(txn);
    co_return made;
  };
  NoteItem::Ptr tag = co_await Db::g()->trans(work);
  co_await Note::g()->env().syncGroup(0);
  co_return tag;
}

QCoro::Task<NoteItem::Ptr> NoteHelper::lineTagCreate(QString name, QString description) {
  auto work = [&](Txn txn) -> QCoro::Task<NoteItem::Ptr> {
    Json content = Json::object();
    NoteItem::Ptr made =
        co_await personal().memoLineTag->noteAdd(txn, NoteType::kn, NoteClass::mlt, name, std::move(content));
    made->attrSetStr(FieldDefStr::dsc, description);
    co_await made->doAdd(txn);
    co_return made;
  };
  NoteItem::Ptr tag = co_await Db::g()->trans(work);
  co_await Note::g()->env().syncGroup(0);
  co_return tag;
}

QCoro::Task<NoteItem::List> NoteHelper::dailyMemoGet(int count) {
  const QDate today = nowLocal().date();
  auto work = [&](Txn txn) -> QCoro::Task<NoteItem::List> {
    NoteItem::List out;
    std::vector<QDate> years;
    years.push_back(today);
    years.push_back(today.addYears(-1));
    for (QDate d : years) {
      NoteItem *year = co_await personal().dayMemoYear(txn, d);
      for (const auto &c : *year->children) out.push_back(std::static_pointer_cast<NoteItem>(c));
    }
    co_return out;
  };
  NoteItem::List all = co_await Db::g()->trans(work);
  const QString todayMemo = dayMemoName(today);
  std::erase_if(all, [&](const NoteItem::Ptr &i) {
    return i->flagHas() || (i->getName() != todayMemo && dayMemoEmpty(*i));
  });
  auto key = [](const NoteItem::Ptr &i) {
    const NoteItem *p = i->parentItem();
    const NoteItem *gp = p ? p->parentItem() : nullptr;
    return (gp ? gp->getName() : QString()) + (p ? p->getName() : QString()) + i->getName();
  };
  std::stable_sort(all.begin(), all.end(), [&](const auto &a, const auto &b) { return key(a) < key(b); });
  if (int(all.size()) > count) all.erase(all.begin(), all.end() - count);
  co_return all;
}
