#include "vxnet/group.h"

#include "vxnet/data.h"

Group::Group(RecordGroup rec)
    : record(std::move(rec)), logger(QStringLiteral("Room[%1]").arg(record.groupUid)) {
  history.groupUid = record.groupUid;
}

QCoro::Task<> Group::init() {
  groupNotifier.reg(this, [](const Group &) {});
  // The kinds may unregister while one of them builds its part: walk a copy.
  const std::vector<SyncKind *> kinds = Data::g()->kinds().all();
  for (SyncKind *kind : kinds) co_await kind->groupInit(*this);
}

void Group::localChanged(const DataType &type, qint64 itemId) {
  needsSync = true;
  ++changeSerials_[{type.code(), itemId}];
}

quint64 Group::changeSerial(const DataType &type, qint64 itemId) const {
  auto it = changeSerials_.find({type.code(), itemId});
  return it == changeSerials_.end() ? 0 : it->second;
}
