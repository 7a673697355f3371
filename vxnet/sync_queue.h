#pragma once
// The waiting of synchronisation requests. A group has one run under way at a time; a request
// made while it is under way (on the wire or waiting for its turn) does not fail: it shares the
// group's next run, which starts when the current one ends, and hears how that run ended.
// Across groups one run goes at a time: each waits for the application's turn.
#include <qcoro/qcorotask.h>

#include <QObject>
#include <exception>
#include <memory>

/// One run of a group's synchronisation, as the requests waiting for it see it.
class SyncTicket : public QObject {
  Q_OBJECT
 public:
  /// Waits until the run has ended, then rethrows its failure.
  static QCoro::Task<> outcome(std::shared_ptr<SyncTicket> ticket);
  /// The run ended (`failure` null: it succeeded); wakes every request waiting for it.
  void end(std::exception_ptr failure);
  /// Rethrows the failure of an ended run.
  void rethrow() const;
  bool done() const { return done_; }

 signals:
  void ended();

 private:
  bool done_ = false;
  std::exception_ptr failure_;
};

/// Announces that the application's one turn to synchronise (`Data::syncing`) was given back.
class SyncTurn : public QObject {
  Q_OBJECT
 signals:
  void released();
};
