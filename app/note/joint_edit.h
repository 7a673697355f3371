#pragma once
// Joint editing of the open note: the participants (`JointConn`), joining when the note opens,
// the participant list kept in step with the server's "jointInfo", the peers' records applied
// once per frame, this editor's records sent to the server in the order applied, rejoining after
// the notice socket came back, and leaving when the note closes.
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "app/note/joint_batch.h"
#include "cobase/single.h"
#include "vxproto/msg_data.h"

class NoteData;
class NoteEnv;
class NoteItem;
class VxeLine;
class VxeController;
class VxeSelectionOverlay;

/// One other participant of the joint edit and where its caret stands.
struct JointConn {
  NoteData *data = nullptr;
  qint64 uid = 0;
  QString email;
  qint64 lineId = -1;
  qint64 caretId = -1;
  int refreshCount = 0;      // raised by one whenever its caret marker is to be placed again
  bool markerAdded = false;  // its caret marker is in the editor's overlay
};

/// What decides whether a note opened here takes part in joint editing.
struct JointGate {
  RunType runType = RunType::prod;
  bool devMode = false;
  QString serverName;
  /// The gate of this run: run type, the developer switch, the current server.
  static JointGate current();
};

class JointEdit : public QObject {
  Q_OBJECT
 public:
  /// `data`, `env` and `frames` outlive the joint edit.
  JointEdit(NoteData &data, NoteEnv &env, JointFrames &frames);
  ~JointEdit() override;

  /// Only for developers on the server "local", outside unit tests: a publication opened by its
  /// key, or a shared note with a record uid.
  static bool wanted(const JointGate &gate, const NoteItem &item);
  /// The frames peers' records wait for in the application (one display frame).
  static JointFrames &defaultFrames();

  /// Joins the edit of the note: the server's copy replaces the stored one, or this editor
  /// starts the edit with its own; then the document is in joint mode (no saves; its records go
  /// to the server). A shared note not uploaded yet fails with ErrorMsg; a failed command fails.
  /// Notices for the note are taken from the moment the command goes out; peers' records that
  /// come before the reply wait for the copy to be loaded.
  QCoro::Task<> join();
  /// The note's uid in the joint edit ("nid").
  QString nid() const;
  bool joined() const { return joined_; }

  /// The start timer fired: every participant known so far gets its caret marker.
  void firstBuildSet();
  /// Makes the participant list that of the notice, and rebuilds the title row.
  void jointInfo(const NotiJointInfo &noti);
  /// The participant with that user uid, or null.
  JointConn *jointGet(qint64 uid);
  const std::vector<std::unique_ptr<JointConn>> &participants() const { return list_; }

  /// A batch of a participant's records: its caret follows a caret record of the batch, and
  /// every record is applied at the next frame. Throws when `act.userId` is no participant.
  void peerOps(const NotiJointAct &act);
  /// A record this editor applied: sent to the server after the ones before it.
  void localOp(const CharOp &op);
  /// Records not sent yet (kept while the server cannot be reached).
  size_t unsent() const { return outbox_.size(); }

  /// The notice socket is back: sends what waits, joins again and takes the server's copy, which
  /// holds what the others did meanwhile (or starts the edit again when it had ended).
  QCoro::Task<> rejoin();
  /// Leaves the edit without waiting; a failure is shown ("leave joint").
  void leave();

  PeerStepBatch &batch() { return batch_; }

 private:
  QCoro::Task<> drain();
  QCoro::Task<ResJoint> sendJoin(std::optional<Json> note);
  void takeCharIds(const ResJoint &reply);
  /// Whether the copy of the document loaded last holds the batch already: the notice socket
  /// and the commands travel apart, so a notice may come after the copy that took it in.
  bool inCopy(const NotiJointAct &act) const;
  void loadServerCopy(const Json &root);
  void markerAdd(JointConn &p);
  /// Places the participant's marker again (adding it to the body's overlay when it is not
  /// there, as after a reload); nothing before the marker is wanted.
  void markerRefresh(JointConn &p);
  void markerRemove(JointConn &p);
  VxeSelectionOverlay *bodyOverlay() const;
  /// Markers follow the body's scrolling (connected once per body controller).
  void followScroll();
  void titleRefresh();

  NoteData &data_;
  NoteEnv &env_;
  PeerStepBatch batch_;
  std::vector<std::unique_ptr<JointConn>> list_;
  std::deque<CharOp> outbox_;
  std::vector<NotiJointAct> early_;  // peers' records that came while joining
  std::optional<qint64> copySeq_;    // the batches the copy loaded last holds; none: take every one
  bool draining_ = false;
  bool joined_ = false;
  QPointer<VxeController> scrolled_;
  QMetaObject::Connection scrollConn_;
};
