#pragma once
// Checking that a command is one undo step: the stored form before the command is taken, and
// after it one undo must give it back exactly, with nothing of the step left on the undo list.
#include <gtest/gtest.h>

#include <memory>

#include "vxdoc/tests/op_test_util.h"

class StepCheck {
 public:
  explicit StepCheck(VxeDoc &doc) : doc_(doc), before_(now()), entries_(doc.undoList.size()) {}
  /// One undo restores the document as it was when the check began.
  void undoRestores() {
    if (doc_.undoList.size() > entries_) doc_.actUndoCont(0);
    EXPECT_EQ(doc_.undoList.size(), entries_) << "the command left entries of a second step";
    EXPECT_EQ(now(), before_);
  }
  /// The command changed nothing and recorded nothing.
  void unchanged() {
    EXPECT_EQ(doc_.undoList.size(), entries_);
    EXPECT_EQ(now(), before_);
  }

 private:
  // The stored form with the keys of every map sorted: an attribute that undo puts back may
  // stand at another place in its map, which means nothing.
  nlohmann::json now() const { return nlohmann::json::parse(stored(doc_).dump()); }

  VxeDoc &doc_;
  nlohmann::json before_;
  size_t entries_;
};

/// The line with that uid; fails the test when there is none.
inline VxeLine *L(VxeDoc &doc, qint64 uid) {
  VxeLine *l = doc.lineByUid(uid);
  EXPECT_NE(l, nullptr) << "line " << uid;
  return l;
}

/// The uids of a line's children.
inline std::vector<qint64> kids(VxeLine *line) {
  std::vector<qint64> out;
  for (VxeLine *c : line->children()) out.push_back(c->uid);
  return out;
}
