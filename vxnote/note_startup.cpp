// Start-up content of the note store: the tutorial memo, the personal project, pins and the
// work list.
#include "cobase/ml.h"
#include "vxnet/config.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxproto/msg_club.h"
#include "vxstore/setting.h"

namespace {

const QString kMemoTutorial = QStringLiteral("memoTutorial");
const QString kPinList = QString::fromLatin1(Config::kMemoPinList);
const QString kWorkList = QStringLiteral("config.workList");

}  // namespace

QCoro::Task<> Note::welcomeInit(Txn txn) {
  try {
    Json fallback = Json::object();
    const Json done = co_await env_.sconfigLoad(txn, kMemoTutorial, std::move(fallback));
    if (done.value("gen", false) == true) co_return;
    CmdPubReq req;
    req.key = "app.welcome." + (Setting::g() ? Setting::g()->systemLangSafe() : QStringLiteral("en"));
    const ResPubReq reply = co_await sendCmdR(env_, req);
    Json map = reply.toJsonLocal();
    map["groupUid"] = 0;
    map["id"] = 10000;
    map["pid"] = 0;
    map["type"] = "kn";
    const RecordNote rec = RecordNote::fromJson(map);
    const Json attr = Json::parse(rec.attr.value_or("{}").toStdString());
    const Json content = Json::parse(rec.content.value_or("{}").toStdString());
    NoteRoot &personal = rootOf(0);
    const QDate today = nowLocal().date();
    NoteItem *month = co_await personal.memoMonthForce(txn, today);
    const QString name =
        attr.contains("name") && attr["name"].is_string() ? QString::fromStdString(attr["name"]) : QString();
    NoteItem::Ptr memo = co_await month->noteAdd(txn, NoteType::kn, NoteClass::m, name, content);
    co_await memo->doAdd(txn);
    Json generated = Json::object();
    generated["gen"] = true;
    co_await env_.sconfigSave(txn, kMemoTutorial, generated);
  } catch (const std::exception &e) {
    logger.ex(QStringLiteral("memo initial processing"), e);
  }
}

QCoro::Task<> Note::personalInit(Txn txn) {
  co_await workLoad(txn);
  NoteRoot &root = rootOf(0);
  co_await root.childLoad(txn);
  project = root.projectGetByNameSafe();
  if (!project) {
    if (!env_.firstSync()) co_return;
    Json content = Json::object();
    const NoteItem::Ptr added = co_await root.projectAdd(txn, std::move(content));
    project = added.get();
  }
  co_await project->childLoad(txn, true);
  taskGroup = static_cast<NoteItem *>(project->childGetByTypeNameSafe(NoteType::gg, QStringLiteral("task")));
  if (!taskGroup) {
    const NoteItem::Ptr added = co_await project->groupAdd(txn);
    taskGroup = added.get();
    const QStringList goals{"Break", "Exercise", "Meeting", "Thinking", "Study", "Work"};
    for (const QString &goal : goals) {
      Json content = Json::object();
      co_await taskGroup->goalAdd(txn, goal, std::move(content));
    }
  }
  co_await taskGroup->childLoad(txn, true);
  co_await taskPrepare(txn);
}

QCoro::Task<> Note::taskPrepare(Txn txn) {
  if (!project) co_return;
  const QDate today = nowLocal().date();
  if (phaseCur && phaseCur->parentItem() && phaseCur->parentItem()->getName().toInt() == today.year() &&
      phaseCur->getName().toInt() == today.month())
    co_return;
  const QString yearName = QStringLiteral("%1").arg(today.year(), 4, 10, QChar('0'));
  auto *version = static_cast<NoteItem *>(project->childGetByTypeNameSafe(NoteType::vr, yearName));
  if (!version) {
    Json content = Json::object();
    const NoteItem::Ptr added = co_await project->versionAdd(txn, yearName, std::move(content));
    version = added.get();
  }
  co_await version->childLoad(txn, true);
  const QString monthName = QStringLiteral("%1").arg(today.month(), 2, 10, QChar('0'));
  auto *phase = static_cast<NoteItem *>(version->childGetByTypeNameSafe(NoteType::ph, monthName));
  if (!phase) {
    Json content = Json::object();
    const NoteItem::Ptr added = co_await version->phaseAdd(txn, monthName, std::move(content));
    phase = added.get();
  }
  phaseCur = phase;
}

// ---- pins ----

QCoro::Task<> Note::pinLoad(Txn txn) {
  const Json conf = co_await env_.sconfigLoad(txn, kPinList, pinDefault);
  pinItems.clear();
  bool dropped = false;
  const Json list = conf.value("lst", Json::array());
  for (const Json &e : list) {
    NoteItem::Ptr item;
    try {
      if (e.is_string()) {
        QString gsId = QString::fromStdString(e.get<std::string>());
        item = co_await loadSafeByGsId(txn, std::move(gsId));
      }
    } catch (const std::invalid_argument &) {
      // a malformed entry from another device is dropped like a deleted memo
    }
    if (item && item->attrGetBool(FieldDefBool::pin))
      pinItems.push_back(item);
    else
      dropped = true;
  }
  if (dropped) co_await pinSave(txn);
}

QCoro::Task<> Note::pinSave(Txn txn) {
  Json conf = co_await env_.sconfigLoad(txn, kPinList, pinDefault);
  Json lst = Json::array();
  for (const NoteItem::Ptr &p : pinItems) lst.push_back(p->gsId().toStdString());
  conf["lst"] = lst;
  co_await env_.sconfigSave(txn, kPinList, conf);
}

void Note::pinAdd(NoteItem &item) {
  NoteItem::Ptr p = item.self();
  if (std::find(pinItems.begin(), pinItems.end(), p) == pinItems.end()) pinItems.push_back(p);
}

void Note::pinRemove(NoteItem &item) {
  std::erase(pinItems, item.self());
}

// ---- work list ----

QCoro::Task<> Note::workLoad(Txn txn) {
  Json empty = Json::object();
  empty["order"] = Json::array();
  empty["lst"] = Json::array();
  workList = co_await env_.sconfigLoad(txn, kWorkList, empty);
  if (!workList.contains("lst") || !workList["lst"].is_array()) workList["lst"] = Json::array();
  Json &lst = workList["lst"];
  std::vector<size_t> remove;
  for (size_t i = 0; i < lst.size(); ++i) {
    Json &e = lst[i];
    if (!e.is_object()) {
      remove.push_back(i);
      continue;
    }
    if (e.contains("jobId")) {
      e["id"] = e["jobId"];
      e.erase("jobId");
    }
    NoteItem::Ptr job;
    try {
      const QString id = e.value("id", Json("")).is_string()
                             ? QString::fromStdString(e["id"].get<std::string>())
                             : QString();
      const auto [groupUid, itemId] = strIdParse(id);
      if (env_.root(groupUid)) job = co_await load(txn, groupUid, itemId);
    } catch (const std::invalid_argument &) {
    }
    if (!job || job->rec.ktype != NoteType::jb) remove.push_back(i);
  }
  for (auto it = remove.rbegin(); it != remove.rend(); ++it) lst.erase(*it);
}

QCoro::Task<> Note::workSave(Txn txn) {
  co_await env_.sconfigSave(txn, kWorkList, workList);
}

QCoro::Task<> Note::workNewUid(Txn txn, qint64 groupUid, qint64 oldId, qint64 newId) {
  if (!workList.is_object() || !workList.contains("lst") || !workList["lst"].is_array()) co_return;
  const std::string oldStr = QStringLiteral("%1.%2").arg(groupUid).arg(oldId).toStdString();
  for (Json &e : workList["lst"])
    if (e.is_object() && e.value("id", Json()) == oldStr) {
      e["id"] = QStringLiteral("%1.%2").arg(groupUid).arg(newId).toStdString();
      co_await workSave(txn);
      co_return;
    }
}
