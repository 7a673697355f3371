#pragma once
// Helpers of the edit record tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/replay_check.h"
#include "vxdoc/tests/replay_diff_catcher.h"

/// A document loaded from a root map given as text.
inline std::unique_ptr<VxeDoc> docFrom(const char *rootJson) {
  auto doc = std::make_unique<VxeDoc>();
  doc->initRoot(Json::parse(rootJson), false);
  return doc;
}

/// The stored form with character ids and without the change stamps "m", which every change
/// sets and no undo takes back.
inline Json stored(VxeDoc &doc) {
  std::function<void(Json &)> strip = [&](Json &m) {
    if (m.contains("a")) m["a"].erase("m");
    for (const char *list : {"l", "cmts", "widgets"})
      if (m.contains(list))
        for (Json &c : m[list]) strip(c);
    if (m.contains("desc")) strip(m["desc"]);
  };
  Json j = doc.jsonGetRoot(true);
  strip(j);
  return j;
}

/// Applies a local record.
inline void apply(VxeDoc &doc, CharOp op, OptInt caret, OptInt uid) {
  doc.charOpDo(OpFrom::local(), op, caret, uid);
}

/// Replaces a line's text without a record, as a change made on the tree directly (fresh
/// character ids unless given).
inline void rawSetText(VxeLine *line, const char *text, const std::vector<qint64> *ids = nullptr) {
  line->delMany(0, line->length());
  std::optional<CharIds> given;
  if (ids) given.emplace(*ids);
  line->addObjs(0, Content{CNode(text)}, true, given ? &*given : nullptr);
}

/// Keeps every local record it hands on, as a peer would receive them.
class RecordingDoc : public VxeDoc {
 public:
  std::vector<CharOp> sent;
  void notiCharOp(const CharOp &op) override {
    VxeDoc::notiCharOp(op);
    sent.push_back(op);
  }
};
