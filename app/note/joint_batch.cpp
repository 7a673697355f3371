#include "app/note/joint_batch.h"

#include "cobase/cl.h"
#include "vxdoc/core/doc.h"

namespace {
const ClLogger jointBatchLog{QStringLiteral("joint")};
}  // namespace

void JointTimerFrames::requestFrame(std::function<void()> fn) {
  QTimer::singleShot(kFrameMs, &context_, std::move(fn));
}

PeerStepBatch::PeerStepBatch(VxeDoc &doc, JointFrames &frames) : doc_(doc), frames_(frames) {}

PeerStepBatch::~PeerStepBatch() {
  *alive_ = false;
}

void PeerStepBatch::add(qint64 userId, std::vector<CharOp> ops) {
  for (CharOp &op : ops) queue_.push_back({userId, std::move(op)});
  if (queue_.empty() || frameAsked_) return;
  frameAsked_ = true;
  std::weak_ptr<bool> alive = alive_;
  frames_.requestFrame([this, alive] {
    if (alive.expired()) return;
    flush();
  });
}

int PeerStepBatch::flush() {
  frameAsked_ = false;
  if (queue_.empty()) return 0;
  std::vector<Queued> batch = std::move(queue_);
  queue_.clear();
  int applied = 0;
  {
    VxeDoc::Step step(doc_);
    for (Queued &q : batch) {
      try {
        doc_.charOpDo(OpFrom::peer(q.userId), q.op, 1, {});
        ++applied;
      } catch (const std::exception &e) {
        jointBatchLog.e(QStringLiteral("a record of user %1 does not fit the note: %2")
                            .arg(q.userId)
                            .arg(QString::fromUtf8(e.what())));
      }
    }
  }
  if (applied > 0 && onApplied) onApplied();
  return applied;
}
