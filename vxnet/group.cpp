#include "vxnet/group.h"

#include "cobase/errormsg.h"
#include "vxnet/data.h"

Group::Group(RecordGroup rec)
    : record(std::move(rec)), logger(QStringLiteral("Room[%1]").arg(record.groupUid)) {
  history.groupUid = record.groupUid;
}

Group::~Group() {
  // The waiters hear of the end from the event loop, not inside the destructor of whatever drops
  // the group; the call holds the ticket until then.
  const auto disposed = std::make_exception_ptr(DisposedError("the group went during its synchronisation"));
  for (const std::shared_ptr<SyncTicket> &ticket : {underWay_, next_})
    if (ticket && !ticket->done())
      QMetaObject::invokeMethod(
          ticket.get(), [ticket, disposed] { ticket->end(disposed); }, Qt::QueuedConnection);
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
