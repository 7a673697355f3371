#pragma once
// The replay self-check: a twin of a document on which the records the document applied are
// replayed, with the two stored forms compared after each step. A difference means that a
// change reached the document without a record, or that a record does not replay to the same
// result. The check runs in the developer-debug mode and in every test of the document
// packages (vxdoc/tests/replay_env.cpp).
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "vxdoc/records/char_op.h"
#include "vxdoc/records/doc_change.h"

class VxeDoc;

/// Sees every record a document applies, what each changed, and where its steps end.
class DocObserver {
 public:
  virtual ~DocObserver() = default;
  /// A local record (each record it issued comes first), a script record, or a peer's record
  /// as it came (`fromPeer`; what it issued, a replay issues again).
  virtual void recordApplied(const CharOp &op, bool fromPeer) = 0;
  /// What applying one record changed, the records it issued included; after recordApplied.
  /// Local, peer and undo records alike.
  virtual void changeApplied(const DocChange &change, bool fromPeer) {
    (void)change;
    (void)fromPeer;
  }
  /// The outermost open step closed (VxeDoc::Step): the records since the last one are one step.
  virtual void stepEnded() {}
};

/// The twin of the self-check: it keeps the records its document applied until the next check
/// replays them on the twin.
class ReplayTwin : public DocObserver {
 public:
  explicit ReplayTwin(std::unique_ptr<VxeDoc> twin);
  ~ReplayTwin() override;
  void recordApplied(const CharOp &op, bool) override { ops_.push_back(op); }
  VxeDoc *twin() const { return twin_.get(); }
  /// The records kept since the last call.
  std::vector<CharOp> takeOps() { return std::move(ops_); }

 private:
  std::unique_ptr<VxeDoc> twin_;
  std::vector<CharOp> ops_;
};

/// Where the compared forms of a document and its twin first part (the stored form with
/// character ids but without change stamps, then the lines that take no positions), with the
/// text around it for tests.
struct ReplayDiff {
  QString what;  // empty for forms that part; else what failed or disagrees
  int pos = 0;
  QString twinWindow;  // the twin's form from pos - 100 to pos + 100
  QString docWindow;   // the document's form over the same window
  int twinLength = 0;
  int docLength = 0;
  /// The text the developer log gets: "diffPos- " with the position, " test - " and " cur  - "
  /// with the two lengths, after `what` and " - " when set; no text of the note.
  QString toString() const;
};

struct ReplayCheck {
  /// Every document starts its twin before the first record it applies.
  static inline bool autoStart = false;
  /// A document that is dropped checks its twin one last time.
  static inline bool checkOnDrop = false;
  /// Called with every difference found, after the log; tests fail on it.
  static inline std::function<void(const ReplayDiff &)> onDiff;
};
