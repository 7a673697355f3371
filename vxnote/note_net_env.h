#pragma once
// The note model's `NoteEnv` over the running network client: the groups of `Data` and their
// synchroniser, the server of `Net`, the signed-in `User`, the synchronised `Config`, and the
// roots of the note trees, one per known group. Dialogs come through the hook the application
// core sets.
#include <map>

#include "vxnote/note_env.h"

class Group;

class NoteNetEnv : public NoteEnv {
 public:
  std::function<void(const QString &, const QString &)> onInformation;

  NoteRoot *root(qint64 groupUid) override;
  NoteRoot &rootAdd(qint64 groupUid) override;
  void rootDrop(qint64 groupUid) override;
  qint64 ownerUid(qint64 groupUid) override;
  qint64 syncIdAtStart(qint64 groupUid) override;
  void markNeedsSync(qint64 groupUid) override;
  HistoryGroup &historyGroup(qint64 groupUid) override;
  void localChanged(qint64 groupUid, qint64 itemId) override;
  void groupItemChanged(NoteItem &item) override;
  void pendingAdd(const RecordPending &task) override;
  bool firstSync() const override;
  bool rootsInitialised() const override;
  QCoro::Task<> syncGroup(qint64 groupUid) override;
  qint64 meUid() const override;
  QString meEmail() const override;
  bool connected() const override;
  QCoro::Task<Json> sendCmd(Json cmd) override;
  QCoro::Task<ResFileUpload> fileUpload(FileGroupType kind, qint64 groupUid, qint64 referId, QString path,
                                        QString name, int width, int height) override;
  QCoro::Task<> download(QString url, QString path) override;
  QCoro::Task<Json> sconfigLoad(Txn txn, QString name, Json fallback) override;
  QCoro::Task<> sconfigSave(Txn txn, QString name, Json map) override;
  /// The child "m.star" of the tag group of the global group (owner uid 1).
  QCoro::Task<std::shared_ptr<NoteItem>> tagGetSystem(Txn txn, bool safe) override;
  void information(const QString &title, const QString &text) override;

  /// Set once every group root has run its `initBase`.
  bool initialised = false;

 private:
  Group &group(qint64 groupUid) const;
  std::map<qint64, std::shared_ptr<NoteRoot>> roots_;
};
