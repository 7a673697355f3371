#pragma once
// The study attempts of a note's question-and-answer lines, stored in its content under "qna".
#include <QDateTime>
#include <vector>

#include "cobase/json.h"
#include "vxdoc/items/qna.h"

struct QnaItem {
  qint64 lid = 0;
  QnaStatus st;

  Json toJson() const;  // {"lid", "st"}
  /// Reads "lid" (or the older "lineId") and "st" (or the older boolean "known"). Throws
  /// std::runtime_error on another shape.
  static QnaItem fromJson(const Json &map);
};

struct QnaTime {
  bool finished = false;
  qint64 totalCnt = 0;
  QDateTime at;
  std::vector<QnaItem> items;  // one per line uid, in the order first given

  QnaItem *find(qint64 lid);
  Json toJson() const;  // {"at": whole epoch seconds, "finished", "totalCnt", "items"}
  /// Throws std::runtime_error on an element of the wrong shape.
  static QnaTime fromJson(const Json &map);
};

/// A stored attempt this version cannot read, kept as stored so that a save writes it back
/// where it stood: after the first `before` readable attempts.
struct QnaUnread {
  std::size_t before = 0;
  Json stored;
};
