// What every stored change of a note item ends in, and the small record updates around a save.
#include <string_view>

#include "cobase/ml.h"
#include "vxdoc/items/line_items.h"
#include "vxnet/record_alarm.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxnote/note_rows.h"

namespace {

// A content still held as its stored text that never spells "alarm" holds no alarm item: it is
// not parsed only to find none (every pulled note passes here). Only an escape could spell the
// word otherwise.
bool mayHoldAlarm(const ItemContent &content) {
  const std::string *text = content.storedText();
  return !text || text->find("alarm") != std::string::npos || text->find("\\u") != std::string::npos;
}

}  // namespace

QCoro::Task<> NoteItem::doUpdate(Txn txn, bool updateMts) {
  Note *store = Note::g();
  NoteEnv &env = store->env();
  if (!env.root(rec.groupUid)) throw std::runtime_error("doUpdate: no group " + std::to_string(rec.groupUid));
  if (updateMts) rec.mts = timeFromEpochSec(CoClock::nowSec());
  attrSetInt(FieldDefInt::updateUid, env.meUid());
  attrSetStr(FieldDefStr::updateEmail, env.meEmail());
  co_await store->dbNoteUpdate(txn, *this);
  store->historyAdd(txn, rec.groupUid, rec.id, rec.uid, HistoryAct::md);
  co_await onUpdate(txn, false, HistoryAct::md);
  env.markNeedsSync(rec.groupUid);
}

QCoro::Task<> NoteItem::onUpdate(Txn txn, bool fromServer, HistoryAct act) {
  Note *store = Note::g();
  NoteEnv &env = store->env();
  Ptr keep = self();
  NoteItem *p = co_await retrieveParent(txn);
  if (!p) logger.d(QStringLiteral("parent null"));
  if (p && fromServer) {
    if (act == HistoryAct::dt) {
      p->childRemove(this);
    } else if (p->children && !p->children->holds(this)) {
      p->children->push_back(keep);
    }
  }
  if (fromServer && act != HistoryAct::dt) {
    co_await store->assureUnique(txn, *this);
    if (env.rootsInitialised() && attrGetBool(FieldDefBool::binItem) != isBinItemCheck()) {
      attrSetBool(FieldDefBool::binItem, isBinItemCheck());
      co_await doUpdate(txn);
    }
  }
  if (fromServer) {
    const QString share = attrGetStr(FieldDefStr::shareGsId).value_or("");
    if (!share.isEmpty() && !store->myShareGsId(share) && env.syncIdAtStart(rec.groupUid) != 0) {
      if (act == HistoryAct::dt)
        env.information(ml("Shared note"),
                        ml("The shared note has been canceled by the owner\n - ") + getName());
      else if (act == HistoryAct::ad)
        env.information(ml("Shared note"),
                        ml("A new note has been shared by another user.\n - ") + getName());
    }
  }
  if ((rec.ktype == NoteType::jb || rec.ktype == NoteType::ph) &&
      !(p && (p->rec.ktype == NoteType::vr || p->rec.ktype == NoteType::ph || p->rec.ktype == NoteType::jb)))
    co_return;
  if (NoteHelper *helper = NoteHelper::g(); helper && helper->memoList) {
    NoteItem::List &list = *helper->memoList;
    std::erase(list, keep);
    if (act != HistoryAct::dt && helper->memoQualifies(*this)) {
      auto at = std::find_if(list.begin(), list.end(), [this](const Ptr &i) { return i->rec.mts < rec.mts; });
      list.insert(at, keep);
    }
    helper->memoFilterList();
  }
  store->changedItems.add(keep);
  env.groupItemChanged(*this);
  co_await alarmsReconcile(txn, act);
  if (act != HistoryAct::dt) co_await displayInit(txn);
}

// The alarm rows of the note follow its alarm items: rows of alarms that are gone are deleted
// (all of them when none is left, or the note is deleted), so a removed alarm never fires.
QCoro::Task<> NoteItem::alarmsReconcile(Txn txn, HistoryAct act) {
  std::vector<std::pair<LineItemAlarm, std::optional<qint64>>> alarms;
  const std::optional<NoteClass> cls = noteClass();
  if (act != HistoryAct::dt && data && (cls == NoteClass::n || cls == NoteClass::m) && mayHoldAlarm(data))
    nodeLineVisit([&](const Json &line) {
      // Every save walks every line of the note here: nothing is copied on the way.
      const auto isText = [](const Json &map, const char *key, std::string_view want) {
        const auto it = map.find(key);
        return it != map.end() && it->is_string() && it->get_ref<const std::string &>() == want;
      };
      const auto c = line.find("c");  // end() for a line that is no map
      if (c != line.end() && c->is_array())
        for (const Json &e : *c) {
          if (!e.is_object() || !isText(e, "ty", "im") || !isText(e, "itype", "alarm")) continue;
          try {
            std::optional<qint64> lineUid;
            if (line.contains("u") && line["u"].is_number_integer()) lineUid = line["u"].get<qint64>();
            alarms.emplace_back(LineItemAlarm::fromJson(e), lineUid);
          } catch (const std::exception &ex) {
            logger.w(QStringLiteral("alarm skipped in %1: %2").arg(strId(), QString::fromUtf8(ex.what())));
          }
        }
      return true;
    });
  // No alarm here and no alarm row anywhere (every note a new device pulls): nothing to name.
  if (alarms.empty() && txn.db().tableEmpty("workAlarm")) co_return;
  const QString gs = gsId();
  const QList<RecordAlarm> rows = alarmGet(txn, gs);
  if (rows.isEmpty() && alarms.empty()) co_return;
  for (const RecordAlarm &row : rows)
    if (std::none_of(alarms.begin(), alarms.end(), [&](const auto &a) { return a.first.id == row.id; }))
      alarmDel(txn, gs, row.id);
  for (const auto &[alarm, lineUid] : alarms) {
    const RecordAlarm want = RecordAlarm::fromAlarm(gs, alarm, lineUid);
    auto row = std::find_if(rows.begin(), rows.end(), [&](const RecordAlarm &r) { return r.id == alarm.id; });
    if (row == rows.end())
      alarmAdd(txn, gs, alarm, lineUid);
    else if (row->at != want.at || row->at.timeSpec() != want.at.timeSpec() ||
             row->attr.value("name", Json()) != want.attr.at("name") ||
             row->attr.value("week", Json()) != want.attr.at("week"))
      alarmUpdate(txn, want);
  }
}

void NoteItem::attrUpdate(const QString &name, qint64 lineCount, qint64 version) {
  if (!attrGetBool(FieldDefBool::non)) attrSetStr(FieldDefStr::name, name);
  attrSetInt(FieldDefInt::chCnt, lineCount);
  if (version > attrGetInt(FieldDefInt::ver)) attrSetInt(FieldDefInt::ver, version);
}

void NoteItem::extraUpdate(Txn txn) {
  Note::g()->dbNoteUpdateExtra(txn, *this);
}

void NoteItem::revUpdate(qint64 rev) {
  attrSetInt(FieldDefInt::srev2, attrGetInt(FieldDefInt::srev));
  attrSetInt(FieldDefInt::srev, rev);
}

QDateTime NoteItem::lastMtsGet() const {
  QDateTime t = rec.mts;
  if (this == noteItemDaily() && dailyItems)
    for (const Ptr &d : *dailyItems) t = std::max(t, d->rec.mts);
  return t;
}

QString NoteItem::mtimeStr() const {
  const QDateTime now = nowLocal();
  const QDateTime dayStart(now.date(), QTime(0, 0));
  const QDateTime yearStart(QDate(now.date().year(), 1, 1), QTime(0, 0));
  const QDateTime t = rec.mts.toLocalTime();
  if (t > dayStart) return t.toString(QStringLiteral("HH:mm"));
  if (t > yearStart) return t.toString(QStringLiteral("MM-dd"));
  return t.toString(QStringLiteral("yyyy-MM"));
}
