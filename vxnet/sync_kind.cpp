#include "vxnet/sync_kind.h"

#include <algorithm>

QCoro::Task<> SyncKind::keepServerVersion(Txn, DataItem &, const ResDataSyncItem &) {
  co_return;
}

QCoro::Task<SyncKind::Merge> SyncKind::mergeModify(Txn, DataItem &, const ResDataSyncItem &) {
  co_return Merge();
}

QCoro::Task<> SyncKind::keepDeletedLocal(Txn, qint64, DataItem &) {
  co_return;
}

QCoro::Task<> SyncKind::groupInit(Group &) {
  co_return;
}

void SyncKind::groupDropped(qint64) {}

void SyncKind::syncDone(Group &) {}

void DataKinds::reg(SyncKind &kind) {
  const DataType type = kind.dataType();
  std::erase_if(kinds_, [&](SyncKind *k) { return k->dataType().code() == type.code(); });
  kinds_.push_back(&kind);
}

void DataKinds::unreg(SyncKind &kind) {
  std::erase(kinds_, &kind);
}

SyncKind *DataKinds::get(const DataType &type) const {
  auto it = std::find_if(kinds_.begin(), kinds_.end(),
                         [&](SyncKind *k) { return k->dataType().code() == type.code(); });
  return it == kinds_.end() ? nullptr : *it;
}
