#include "vxnote/note_net_env.h"

#include "cobase/coHttp.h"
#include "vxnet/config.h"
#include "vxnet/data.h"
#include "vxnet/net.h"
#include "vxnet/user.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"

namespace {

Data &data() {
  Data *d = Data::g();
  if (!d) throw std::runtime_error("no group data");
  return *d;
}

}  // namespace

Group &NoteNetEnv::group(qint64 groupUid) const {
  Group *g = data().groupGetSafe(groupUid);
  if (!g) throw std::runtime_error("no group " + std::to_string(groupUid));
  return *g;
}

NoteRoot *NoteNetEnv::root(qint64 groupUid) {
  auto it = roots_.find(groupUid);
  return it == roots_.end() ? nullptr : it->second.get();
}

NoteRoot &NoteNetEnv::rootAdd(qint64 groupUid) {
  std::shared_ptr<NoteRoot> &slot = roots_[groupUid];
  if (!slot) slot = std::make_shared<NoteRoot>(groupUid);
  return *slot;
}

void NoteNetEnv::rootDrop(qint64 groupUid) {
  roots_.erase(groupUid);
}

qint64 NoteNetEnv::ownerUid(qint64 groupUid) {
  return group(groupUid).record.ownerUid;
}
qint64 NoteNetEnv::syncIdAtStart(qint64 groupUid) {
  return group(groupUid).firstSyncId;
}
void NoteNetEnv::markNeedsSync(qint64 groupUid) {
  group(groupUid).needsSync = true;
}
HistoryGroup &NoteNetEnv::historyGroup(qint64 groupUid) {
  return group(groupUid).history;
}
void NoteNetEnv::localChanged(qint64 groupUid, qint64 itemId) {
  group(groupUid).localChanged(DataType::ki, itemId);
}

void NoteNetEnv::groupItemChanged(NoteItem &item) {
  if (Group *g = data().groupGetSafe(item.rec.groupUid)) g->itemNotifier.noti(item);
  if (Note *store = Note::g()) store->itemNotifier.noti(&item);
}

void NoteNetEnv::pendingAdd(const RecordPending &task) {
  data().pendingAdd(task);
}
bool NoteNetEnv::firstSync() const {
  return data().firstSyncDone;
}
bool NoteNetEnv::rootsInitialised() const {
  return initialised;
}

QCoro::Task<> NoteNetEnv::syncGroup(qint64 groupUid) {
  co_await group(groupUid).syncAll();
}

qint64 NoteNetEnv::meUid() const {
  const User *user = User::g();
  return user ? user->me.uid : data().uid;
}

QString NoteNetEnv::meEmail() const {
  const User *user = User::g();
  return user ? user->me.email : QString();
}

bool NoteNetEnv::connected() const {
  Net *net = Net::g();
  return net && net->connected();
}

QCoro::Task<Json> NoteNetEnv::sendCmd(Json cmd) {
  Net *net = Net::g();
  if (!net) throw std::runtime_error("no network");
  Json reply = co_await net->sendMapCheck(std::move(cmd));
  co_return reply;
}

QCoro::Task<ResFileUpload> NoteNetEnv::fileUpload(FileGroupType kind, qint64 groupUid, qint64 referId,
                                                  QString path, QString name, int width, int height) {
  Net *net = Net::g();
  if (!net) throw std::runtime_error("no network");
  auto result = co_await net->doFileUpload(kind, groupUid, referId, path, name, width, height);
  co_return result;
}

QCoro::Task<> NoteNetEnv::download(QString url, QString path) {
  co_await httpDownload(url, path);
}

namespace {

Config &config() {
  Config *c = Config::g();
  if (!c) throw std::runtime_error("no synchronised configuration");
  return *c;
}

}  // namespace

QCoro::Task<Json> NoteNetEnv::sconfigLoad(Txn txn, QString name, Json fallback) {
  co_return config().sconfigLoad(txn, name, fallback);
}

QCoro::Task<> NoteNetEnv::sconfigSave(Txn txn, QString name, Json map) {
  config().sconfigSave(txn, name, map);
  co_return;
}

QCoro::Task<std::shared_ptr<NoteItem>> NoteNetEnv::tagGetSystem(Txn txn, bool safe) {
  NoteRoot *global = nullptr;
  for (Group *g : data().allGroups())
    if (g->record.ownerUid == 1) global = root(g->uid());
  if (!global) {
    if (safe) co_return std::shared_ptr<NoteItem>();
    throw std::runtime_error("there is no global group");
  }
  co_await global->childLoad(txn);
  NoteItem *tags = global->tagGroup();
  if (!tags) {
    if (safe) co_return std::shared_ptr<NoteItem>();
    throw std::runtime_error("No global tag group");
  }
  co_await tags->childLoad(txn);
  auto *star = static_cast<NoteItem *>(tags->childGetByNameSafe(QStringLiteral("m.star")));
  co_return star ? star->self() : std::shared_ptr<NoteItem>();
}

void NoteNetEnv::information(const QString &title, const QString &text) {
  if (onInformation)
    onInformation(title, text);
  else
    ClLogger(QStringLiteral("note")).w(title + ": " + text);
}
