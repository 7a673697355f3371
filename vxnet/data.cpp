#include "vxnet/data.h"

#include "cobase/clock.h"
#include "vxstore/db.h"

namespace {
Data *slot = nullptr;
}

Data::Data() {
  slot = this;
}

Data::~Data() {
  if (slot == this) slot = nullptr;
}

Data *Data::g() {
  return slot;
}

SyncKind *Data::getMng(const DataType &type) {
  return slot ? slot->kinds_.get(type) : nullptr;
}

QCoro::Task<> Data::groupsInit() {
  if (groupsInitialised) co_return;
  groupsInitialised = true;
  Db *db = Db::g();
  RecordGroup personal;
  personal.cts = personal.mts = CoClock::nowSec();
  personal.rev = 1;
  personal.name = QStringLiteral("personal");
  QList<RecordGroup> rows;
  co_await db->trans([&](Txn txn) -> QCoro::Task<> {
    personal.syncId = db->lconfigGetLong(txn, LConfigItem::syncId, 0);
    rows = groupsLoad(txn);
    co_return;
  });
  perGroup_ = std::make_unique<Group>(personal);
  co_await perGroup_->init();
  perGroup_->needsSync = true;
  for (const RecordGroup &row : rows) shared_.push_back(std::make_unique<Group>(row));
  for (size_t i = 0; i < shared_.size(); ++i) co_await shared_[i]->init();
}

Group *Data::groupGetSafe(qint64 groupUid) const {
  if (groupUid == 0) return perGroup_.get();
  for (const auto &g : shared_)
    if (g->uid() == groupUid) return g.get();
  return nullptr;
}

std::vector<Group *> Data::allGroups() const {
  std::vector<Group *> out;
  if (perGroup_) out.push_back(perGroup_.get());
  for (const auto &g : shared_) out.push_back(g.get());
  return out;
}

void Data::localChanged(qint64 groupUid, const DataType &type, qint64 itemId) {
  if (Group *g = groupGetSafe(groupUid)) g->localChanged(type, itemId);
}
