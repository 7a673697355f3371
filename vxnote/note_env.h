#pragma once
// What the note model needs of the rest of the application: the synchronised groups with their
// bookkeeping, the signed-in user, the server, the synchronised configuration and the system
// tag. The application's synchroniser implements it; tests give a small one of their own. The
// note model reaches nothing of these any other way.
#include <QString>
#include <memory>

#include "cobase/json.h"
#include "codb/co_sqlite.h"
#include "vxproto/msg_data.h"
#include "vxstore/records.h"

class NoteItem;
class NoteRoot;

class NoteEnv {
 public:
  virtual ~NoteEnv() = default;

  // ---- groups ----
  /// The root of the group (0: the personal group), or null when there is no such group.
  virtual NoteRoot *root(qint64 groupUid) = 0;
  /// Makes the root of a group that became known (an existing one is kept).
  virtual NoteRoot &rootAdd(qint64 groupUid) = 0;
  /// Forgets the root of a group that was removed.
  virtual void rootDrop(qint64 groupUid) = 0;
  /// The owner of the group (1: the global group of system tags).
  virtual qint64 ownerUid(qint64 groupUid) = 0;
  /// The group's sync id when its running synchronisation began (0: its first one).
  virtual qint64 syncIdAtStart(qint64 groupUid) = 0;
  /// Sets the group's needs-sync flag.
  virtual void markNeedsSync(qint64 groupUid) = 0;
  /// The group's change-history bookkeeping.
  virtual HistoryGroup &historyGroup(qint64 groupUid) = 0;
  /// Tells the group a change of the note was queued, so that a change made while an upload of
  /// the same note is on the wire goes up again.
  virtual void localChanged(qint64 groupUid, qint64 itemId) = 0;
  /// Announces a changed item on its group's item notifier (forwarded to the store's).
  virtual void groupItemChanged(NoteItem &item) = 0;
  /// Parks a task of the synchroniser.
  virtual void pendingAdd(const RecordPending &task) = 0;
  /// The personal group completed a synchronisation in this run.
  virtual bool firstSync() const = 0;
  /// Every group root has run its `initBase`.
  virtual bool rootsInitialised() const = 0;
  /// Synchronises the group. It opens its own short transactions: the caller holds none, and
  /// so runs it after the transaction of the change it follows has committed.
  virtual QCoro::Task<> syncGroup(qint64 groupUid) = 0;

  // ---- user ----
  virtual qint64 meUid() const = 0;
  virtual QString meEmail() const = 0;

  // ---- server ----
  virtual bool connected() const = 0;
  /// Sends a command's JSON and answers the reply's JSON; fails with ResError or HttpError.
  virtual QCoro::Task<Json> sendCmd(Json cmd) = 0;
  /// Announces a file and uploads it (Net.doFileUpload).
  virtual QCoro::Task<ResFileUpload> fileUpload(FileGroupType kind, qint64 groupUid, qint64 referId,
                                                QString path, QString name, int width, int height) = 0;
  /// Downloads `url` into the file at `path`.
  virtual QCoro::Task<> download(QString url, QString path) = 0;

  // ---- configuration and tags ----
  virtual QCoro::Task<Json> sconfigLoad(Txn txn, QString name, Json fallback) = 0;
  virtual QCoro::Task<> sconfigSave(Txn txn, QString name, Json map) = 0;
  /// The system tag "m.star"; with `safe`, none instead of failing without a tag group.
  virtual QCoro::Task<std::shared_ptr<NoteItem>> tagGetSystem(Txn txn, bool safe) = 0;

  // ---- user notices ----
  /// Shows an information dialog without waiting for it.
  virtual void information(const QString &title, const QString &text) = 0;
};

/// Sends `cmd` through `env` and reads its typed reply.
template <class Cmd>
QCoro::Task<typename Cmd::Result> sendCmdR(NoteEnv &env, Cmd cmd) {
  Json request = cmd.toJson();
  const Json reply = co_await env.sendCmd(std::move(request));
  co_return Cmd::genRes(reply);
}
