#pragma once
// Peers' records of a joint edit, applied to the open note once per frame: however many arrive
// between two frames, they are applied inside one step of the document, so the editor reads one
// change summary and rebuilds each affected view once.
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

#include "vxdoc/records/char_op.h"

class VxeDoc;

/// What asks for the next frame: runs the callback once when the frame comes. The default one
/// waits one display frame (16 ms at 60 Hz); tests hand over their own.
class JointFrames {
 public:
  virtual ~JointFrames() = default;
  virtual void requestFrame(std::function<void()> fn) = 0;
};

/// The default frame source: a single-shot timer of kFrameMs.
class JointTimerFrames : public JointFrames {
 public:
  static constexpr int kFrameMs = 16;
  void requestFrame(std::function<void()> fn) override;

 private:
  QObject context_;
};

class PeerStepBatch {
 public:
  /// `doc` outlives the batch; `frames` too.
  PeerStepBatch(VxeDoc &doc, JointFrames &frames);
  ~PeerStepBatch();

  /// Queues `ops` of user `userId` in arrival order; the first record queued since the last
  /// frame asks for one.
  void add(qint64 userId, std::vector<CharOp> ops);
  /// Applies every queued record now as peer records (caret offset 1, no undo entry) inside one
  /// step of the document. A record that does not fit the document (a line already gone) is
  /// logged and passed over; the others still apply. Returns how many applied.
  int flush();
  /// Drops the records waiting (the document is replaced by a copy that holds them).
  void discard() { queue_.clear(); }
  /// Records waiting for the next frame.
  size_t pending() const { return queue_.size(); }
  /// Called after every flush that applied something (the caret markers follow).
  std::function<void()> onApplied;

 private:
  struct Queued {
    qint64 userId;
    CharOp op;
  };
  VxeDoc &doc_;
  JointFrames &frames_;
  std::vector<Queued> queue_;
  bool frameAsked_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // the frame may come after the batch is gone
};
