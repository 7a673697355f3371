#include "vxnote/note_item.h"

#include <QRegularExpression>

#include "cobase/ml.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxstore/setting.h"

NoteItem::NoteItem(RecordNote record) : ComNoteItem(std::move(record)) {}

// ---- placeholders ----

NoteItem::Ptr NoteItem::createDummy(const QString &label) {
  RecordNote r;
  r.id = -1;
  r.pid = -1;
  r.groupUid = 0;
  r.setType(QStringLiteral("kn"));
  auto item = std::make_shared<NoteItem>(r);
  item->attr = Json{{"debug", label.toStdString()}, {"mcls", "n"}, {"name", ml("Daily memos").toStdString()}};
  item->data = Json{{"root", Json::object()}};
  return item;
}

namespace {

NoteItem *dummy(const char *label) {
  // One per label for the whole process; never stored, compared by identity.
  static std::map<std::string, NoteItem::Ptr> made;
  NoteItem::Ptr &slot = made[label];
  if (!slot) slot = NoteItem::createDummy(QString::fromUtf8(label));
  return slot.get();
}

}  // namespace

NoteItem *NoteItem::noteItemNew() {
  return dummy("< dummyNewNote >");
}
NoteItem *NoteItem::noteItemDaily() {
  return dummy("< dummyDaily >");
}
NoteItem *NoteItem::noteItemDeleted() {
  return dummy("< dummyDeleted >");
}
NoteItem *NoteItem::noParent() {
  return dummy("noParent");
}

// ---- record ----

void NoteItem::recLoad() {
  ComNoteItem::recLoad();
  std::optional<QList<RecordLink>> down;
  if (rec.downLinks) down = linksFromDbStr(rec.downLinks);
  itemLink.init(down);
}

std::optional<QString> NoteItem::getMl() const {
  const QString langs = attrGetStr(FieldDefStr::ml).value_or(QString());
  if (langs.isEmpty()) return std::nullopt;
  QStringList parts = langs.split(',');
  parts.removeFirst();
  const Setting *setting = Setting::g();
  const QString display = setting ? setting->displayLang() : QString();
  if (parts.contains(display)) return display;
  return std::nullopt;
}

Json NoteItem::toJson() {
  recSave();
  try {
    Json out = rec.toJson();
    recSaveCleanup();
    return out;
  } catch (...) {
    recSaveCleanup();
    throw;
  }
}

void NoteItem::checkValidContent(const Json &data) {
  if (!data.is_object()) return;
  auto lines = data.find("lines");
  if (lines == data.end() || !lines->is_array()) return;
  for (const Json &line : *lines)
    for (const char *key : {"u", "a", "c"})
      if (!line.is_object() || !line.contains(key)) throw std::runtime_error(std::string("invalid ") + key);
}

void NoteItem::initFromOldData(const Json &map) {
  Json a = map.value("attr", Json::object());
  Json d = map.value("data", Json::object());
  if (a.is_string()) {
    a = Json::parse(a.get<std::string>());
    if (d.is_string()) d = Json::parse(d.get<std::string>());
  }
  data = d;
  attr = a.is_object() ? a : Json::object();
  if (auto t = attr.find("type"); t != attr.end() && t->is_string()) {
    rec.setType(QString::fromStdString(t->get<std::string>()));
    attr.erase(t);
  }
}

// ---- kind and class ----

std::optional<NoteClass> NoteItem::noteClass() const {
  if (rec.ktype != NoteType::kn) return std::nullopt;
  const std::optional<QString> cls = attrGetStr(FieldDefStr::mcls);
  if (!cls) return std::nullopt;
  return NoteClass::fromStr(*cls);
}

bool NoteItem::isMemoSafe() const {
  return noteClass() == NoteClass::m;
}
bool NoteItem::isNoteSafe() const {
  return noteClass() == NoteClass::n;
}

namespace {

const QRegularExpression kDayFolder(QStringLiteral("^day\\.\\d{4}"));
const QRegularExpression kMonthFolder(QStringLiteral("^\\d{4}\\.\\d{2}"));

// The class a memo-package name gives: the first of each pair for the item that carries the
// name, the second for an item below it.
std::optional<NoteClass> memoNameClass(const QString &name, bool itself) {
  if (name == QLatin1String("class")) return itself ? NoteClass::mtg : NoteClass::mt;
  if (name == QLatin1String("lineClass")) return itself ? NoteClass::mltg : NoteClass::mlt;
  if (name == QLatin1String("bin")) return itself ? NoteClass::mb : NoteClass::m;
  if (kDayFolder.match(name).hasMatch() || kMonthFolder.match(name).hasMatch())
    return itself ? NoteClass::mg : NoteClass::m;
  return std::nullopt;
}

void classStore(NoteItem &item, const std::optional<NoteClass> &cls) {
  if (cls) item.attrSetStr(FieldDefStr::mcls, cls->code());
}

}  // namespace

QCoro::Task<std::optional<NoteClass>> NoteItem::getNoteClass(Txn txn) {
  if (rec.ktype != NoteType::kn) co_return std::nullopt;
  if (auto stored = noteClass()) co_return stored;
  NoteRoot &root = getRoom();
  if (!root.memo || !root.note || !root.dayData || !root.noteSp)
    throw std::runtime_error("getNoteClass: the group's packages are not set up");
  NoteItem *p = parentItem();
  if (!p) throw std::runtime_error("getNoteClass: parent not loaded");
  NoteItem *gp = p->parentItem();
  std::optional<NoteClass> cls;
  if (p == root.memo || gp == root.memo) {
    cls = memoNameClass(p == root.memo ? getName() : p->getName(), p == root.memo);
  } else if (p == root.noteSp || gp == root.noteSp) {
    const QString name = p == root.noteSp ? getName() : p->getName();
    if (name == QLatin1String("bin")) cls = p == root.noteSp ? NoteClass::nb : NoteClass::n;
  } else if (p == root.dayData) {
    cls = NoteClass::dg;
  } else {
    for (NoteItem *up = this; up;) {
      up = co_await up->retrieveParent(txn);
      if (up == root.note) {
        cls = NoteClass::n;
        break;
      }
    }
  }
  classStore(*this, cls);
  co_return cls;
}

QCoro::Task<std::optional<NoteClass>> NoteItem::getNoteClassOld(Txn txn) {
  if (rec.ktype != NoteType::kn) co_return std::nullopt;
  if (auto stored = noteClass()) co_return stored;
  // The root-class item: the item just below the package, the special package or the project.
  NoteItem *below = this;
  NoteItem *rootClass = nullptr;
  for (;;) {
    NoteItem *p = co_await below->retrieveParent(txn);
    if (!p) break;
    if (p->rec.ktype == NoteType::kg) {
      rootClass = p->noteIsPackage() ? p : below;
      break;
    }
    if (p->rec.ktype == NoteType::ks || p->rec.ktype == NoteType::pr) {
      rootClass = below;
      break;
    }
    below = p;
  }
  if (!rootClass) co_return std::nullopt;
  std::optional<NoteClass> cls;
  const NoteType &k = rootClass->rec.ktype;
  if (k == NoteType::ks) {
    if (rootClass->getName() == QLatin1String("noteSp")) cls = NoteClass::n;
  } else if (k == NoteType::kg) {
    if (rootClass->noteIsPackage()) cls = NoteClass::n;
  } else if (k == NoteType::kn) {
    NoteItem *p = co_await rootClass->retrieveParent(txn);
    NoteRoot &root = getRoom();
    if (p && p->rec.ktype == NoteType::ks)
      cls = rootClass == this ? NoteClass::nb : NoteClass::n;
    else if (p && p == root.memo)
      cls = memoNameClass(rootClass->getName(), rootClass == this);
    else if (p && p == root.dayData)
      cls = NoteClass::dg;
  }
  classStore(*this, cls);
  co_return cls;
}

QCoro::Task<bool> NoteItem::isMemo(Txn txn) {
  const NoteType &k = rec.ktype;
  if (k == NoteType::vr || k == NoteType::ph || k == NoteType::jb || k == NoteType::dd) co_return false;
  if (k == NoteType::memoSub) co_return true;
  if (k == NoteType::noteSub || k == NoteType::fl) co_return false;
  if (k == NoteType::sp) {
    NoteItem *p = parentItem();
    if (!p) co_return false;
    const auto cls = co_await p->getNoteClass(txn);
    co_return cls == NoteClass::mg;
  }
  if (rec.pid == 0) co_return false;
  const auto cls = co_await getNoteClass(txn);
  co_return cls == NoteClass::m;
}

// ---- flags ----

bool NoteItem::isBin() const {
  Note *store = Note::g();
  NoteRoot *personal = store ? store->env().root(0) : nullptr;
  return personal && (this == personal->memoBin || this == personal->noteBin);
}

bool NoteItem::isBinItemCheck() const {
  for (NoteItem *p = parentItem(); p; p = p->parentItem())
    if (p->isBin()) return true;
  return false;
}

bool NoteItem::isBinItem() const {
  return attrGetBool(FieldDefBool::binItem) || isBinItemCheck();
}

// ---- document settings ----

QString NoteItem::docEditMode() const {
  return *attrGetStr(FieldDefStr::editMode);
}
void NoteItem::docEditModeSet(const QString &mode) {
  attrSetStr(FieldDefStr::editMode, mode);
}
QString NoteItem::docWidthGet() const {
  return *attrGetStr(FieldDefStr::docWidth);
}
void NoteItem::docWidthSet(const QString &width) {
  attrSetStr(FieldDefStr::docWidth, width);
}
QString NoteItem::docPaddingGet() const {
  return *attrGetStr(FieldDefStr::docPadding);
}
void NoteItem::docPaddingSet(const QString &padding) {
  attrSetStr(FieldDefStr::docPadding, padding);
}

// ---- navigation ----

NoteRoot &NoteItem::getRoom() const {
  return Note::g()->rootOf(rec.groupUid);
}

NoteItem *NoteItem::parentItem() const {
  return static_cast<NoteItem *>(parent);
}

NoteItem *NoteItem::childAt(size_t i) const {
  return static_cast<NoteItem *>((*children)[i].get());
}

QCoro::Task<NoteItem *> NoteItem::noteGroup(Txn txn) {
  NoteItem *p = co_await retrieveParent(txn);
  while (p) {
    if (p->noteIsGroup() || p->rec.ktype == NoteType::kg) co_return p;
    NoteItem *const next = co_await p->retrieveParent(txn);
    p = next;
  }
  co_return {};
}

NoteItem *NoteItem::correctNote() {
  NoteItem *cur = this;
  while (cur && (cur->rec.ktype == NoteType::memoSub || cur->rec.ktype == NoteType::noteSub))
    cur = cur->parentItem();
  return cur ? cur : this;
}

QCoro::Task<bool> NoteItem::visitChildren(Txn txn, std::function<QCoro::Task<bool>(NoteItem &)> visitor) {
  co_await childLoad(txn);
  const Children list = *children;  // a visitor may change the list
  for (const auto &c : list) {
    auto *child = static_cast<NoteItem *>(c.get());
    const bool goOn = co_await visitor(*child);
    if (!goOn) co_return false;
    const bool childrenGoOn = co_await child->visitChildren(txn, visitor);
    if (!childrenGoOn) co_return false;
  }
  co_return true;
}

QCoro::Task<> NoteItem::displayInit(Txn txn) {
  tagText = co_await flagTagGetString(txn);
  const NoteItem::Ptr star = co_await Note::g()->env().tagGetSystem(txn, true);
  if (star) hasSystemTag = tagGetLinkSafe(*star) != nullptr;
}

QString dayMemoName(QDate date) {
  return QStringLiteral("%1.%2").arg(date.month(), 2, 10, QChar('0')).arg(date.day(), 2, 10, QChar('0'));
}
