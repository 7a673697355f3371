// The note search: one run at a time, the texts typed meanwhile folded into one further run.
#include "cobase/utils.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/lines2root.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxnote/note_rows.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

bool searchable(const NoteItem &item) {
  if (item.attrGetBool(FieldDefBool::enc) && !item.password) return false;
  const NoteType &k = item.rec.ktype;
  if (k == NoteType::memoSub || k == NoteType::noteSub) return true;
  if (k != NoteType::kn) return false;
  const QString cls = item.attrGetStr(FieldDefStr::mcls).value_or(QString());
  return cls == "d" || cls == "m" || cls == "mg" || cls == "n";
}

std::shared_ptr<VxeDoc> docOf(const NoteItem &item) {
  auto doc = std::make_shared<VxeDoc>();
  const Json *data = item.data ? &*item.data : nullptr;
  if (data && data->contains("root") && (*data)["root"].is_object())
    doc->initRoot((*data)["root"]);
  else if (data && data->contains("lines") && (*data)["lines"].is_array())
    doc->initRoot(lines2root((*data)["lines"]));
  else
    doc->initRoot(Json::object({{"u", 1}, {"a", {{"p", 1}}}, {"c", Json::array({""})}}));
  return doc;
}

bool matches(const QString &text, const QString &key, bool wholeWord) {
  return wholeWord ? wholeWordMatch(text, key) : text.toUpper().contains(key);
}

}  // namespace

QCoro::Task<bool> NoteHelper::doSearch(std::vector<SearchItem> &results, QString text, bool wholeWord) {
  if (searching) {
    pendingText = text;
    co_return false;
  }
  searching = true;
  try {
    for (;;) {
      co_await searchRun(results, text, wholeWord);
      if (!pendingText) break;
      text = *std::exchange(pendingText, std::nullopt);
    }
  } catch (...) {
    searching = false;
    throw;
  }
  searching = false;
  co_return true;
}

QCoro::Task<> NoteHelper::searchRun(std::vector<SearchItem> &results, const QString &text, bool wholeWord) {
  logger.d("doSearch " + text);
  if (text.isEmpty()) {
    results.clear();
    co_return;
  }
  const QString key = text.toUpper();
  const Setting *setting = Setting::g();
  const bool showLines = !setting || setting->searchShowLines;
  std::vector<SearchItem> found;
  co_await Db::g()->trans([&](Txn txn) -> QCoro::Task<> {
    NoteItem::List candidates;
    for (RecordNote &r : noteRowSearchFull(txn, text))
      candidates.push_back(Note::g()->itemFromRecord(std::move(r)));
    const QString lower = text.toLower();
    std::stable_partition(candidates.begin(), candidates.end(),
                          [&](const NoteItem::Ptr &i) { return i->getName().toLower().contains(lower); });
    for (const NoteItem::Ptr &item : candidates) {
      if (!searchable(*item)) continue;
      SearchItem hit{item, docOf(*item), {}};
      hit.doc->root()->lineVisit(
          [&](VxeLine *line) {
            if (!matches(line->text(), key, wholeWord)) return true;
            hit.lines.push_back(line);
            return showLines;
          },
          VisitOpt{.includeSelf = false});
      if (hit.lines.empty() && !matches(item->getName(), key, wholeWord)) continue;
      if (!showLines) hit.lines.clear();
      co_await item->retrieveParentAll(txn);
      found.push_back(std::move(hit));
    }
  });
  // The previous results stay until the new ones are ready.
  results = std::move(found);
}
