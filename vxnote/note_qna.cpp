#include "vxnote/note_qna.h"

#include <stdexcept>

#include "cobase/clock.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxnote/note_item.h"
#include "vxproto/wire_time.h"

namespace {

[[noreturn]] void badShape(const char *what) {
  throw std::runtime_error(std::string("qna: ") + what);
}

}  // namespace

Json QnaItem::toJson() const {
  return Json{{"lid", lid}, {"st", st.key}};
}

QnaItem QnaItem::fromJson(const Json &map) {
  if (!map.is_object()) badShape("item is not a map");
  QnaItem out;
  auto lid = map.find("lid");
  if (lid == map.end()) lid = map.find("lineId");
  if (lid == map.end() || !lid->is_number_integer()) badShape("item without a line id");
  out.lid = lid->get<qint64>();
  if (auto st = map.find("st"); st != map.end()) {
    if (!st->is_string()) badShape("status is not a text");
    out.st = QnaStatus::fromStr(st->get<std::string>());
  } else if (auto known = map.find("known"); known != map.end()) {
    if (!known->is_boolean()) badShape("known is not a boolean");
    out.st = known->get<bool>() ? QnaStatus::knownIt : QnaStatus::notKnown;
  }
  return out;
}

QnaItem *QnaTime::find(qint64 lid) {
  for (QnaItem &i : items)
    if (i.lid == lid) return &i;
  return nullptr;
}

Json QnaTime::toJson() const {
  Json list = Json::array();
  for (const QnaItem &i : items) list.push_back(i.toJson());
  return Json{{"at", timeToEpochSec(at)}, {"finished", finished}, {"totalCnt", totalCnt}, {"items", list}};
}

QnaTime QnaTime::fromJson(const Json &map) {
  if (!map.is_object()) badShape("attempt is not a map");
  QnaTime out;
  auto at = map.find("at");
  if (at == map.end() || !at->is_number_integer()) badShape("attempt without a time");
  out.at = timeFromEpochSec(at->get<qint64>());
  if (auto f = map.find("finished"); f != map.end()) {
    if (!f->is_boolean()) badShape("finished is not a boolean");
    out.finished = f->get<bool>();
  }
  if (auto t = map.find("totalCnt"); t != map.end() && t->is_number_integer())
    out.totalCnt = t->get<qint64>();
  if (auto items = map.find("items"); items != map.end() && items->is_array())
    for (const Json &i : *items) out.items.push_back(QnaItem::fromJson(i));
  return out;
}

// ---- the note item's attempts ----

void NoteItem::qnaLoad() {
  if (!data) return;
  const Json &content = data.others();  // an open note's root stays with its document
  auto it = content.find("qna");
  if (it == content.end()) return;
  // Another device may have written a shape this version cannot read: the note still opens
  // with the attempts it can read, and the others are written back as they were.
  qnaTimes.clear();
  qnaUnread.clear();
  if (!it->is_array()) {
    logger.w(QStringLiteral("qnaLoad %1 skipped: not a list").arg(strId()));
    return;
  }
  for (const Json &t : *it) {
    try {
      qnaTimes.push_back(QnaTime::fromJson(t));
    } catch (const std::exception &e) {
      logger.w(QStringLiteral("qnaLoad %1 skipped an attempt: %2").arg(strId(), QString::fromUtf8(e.what())));
      qnaUnread.push_back({qnaTimes.size(), t});
    }
  }
}

void NoteItem::qnaSave() {
  if (!data) throw std::logic_error("qnaSave without content");
  // Nothing recorded here leaves the stored value as it is: another device's attempts, or a
  // value this version cannot read, are never erased by a save that did not touch them.
  if (qnaTimes.empty() && qnaUnread.empty()) return;
  Json list = Json::array();
  auto unread = qnaUnread.cbegin();
  for (std::size_t i = 0; i <= qnaTimes.size(); ++i) {
    for (; unread != qnaUnread.cend() && unread->before <= i; ++unread) list.push_back(unread->stored);
    if (i < qnaTimes.size()) list.push_back(qnaTimes[i].toJson());
  }
  data.others()["qna"] = list;
}

void NoteItem::qnaLineUpdate(qint64 lineUid, const QnaStatus &status) {
  if (qnaTimes.empty() || qnaTimes.back().finished) qnaTimes.push_back(QnaTime{.at = nowLocal()});
  QnaTime &cur = qnaTimes.back();
  if (QnaItem *i = cur.find(lineUid))
    i->st = status;
  else
    cur.items.push_back(QnaItem{lineUid, status});
}

void NoteItem::qnaPrepare(VxeSubDoc &subDoc) {
  if (qnaTimes.empty() || subDoc.doc->clubUid) return;
  for (const QnaItem &i : qnaTimes.back().items) {
    VxeLine *line = subDoc.lineByUid(i.lid);
    if (!line) continue;
    VxeQnaSt &st = line->qnaSafe();
    if (!(st.status == i.st)) st.status = i.st;
  }
}
