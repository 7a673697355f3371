#include "vxnet/sync_queue.h"

#include "cobase/while_alive.h"

QCoro::Task<> SyncTicket::outcome(std::shared_ptr<SyncTicket> ticket) {
  while (!ticket->done_) co_await whileAlive(ticket.get(), &SyncTicket::ended);
  ticket->rethrow();
}

void SyncTicket::end(std::exception_ptr failure) {
  done_ = true;
  failure_ = std::move(failure);
  emit ended();
}

void SyncTicket::rethrow() const {
  if (failure_) std::rethrow_exception(failure_);
}
