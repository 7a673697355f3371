// The note search: one run at a time, the texts typed meanwhile folded into one further run.
#include "cobase/utils.h"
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
  auto work = [&](Txn txn) -> QCoro::Task<> {
    Note *store = Note::g();
    NoteRoot &root = store->rootOf(0);
    const QList<qint64> ids = noteRowSearchIds(txn, text);
    for (qint64 id : ids) {
      // A loaded note is searched as it is in memory (an unlocked one with its password); any
      // other is read into an item of this search only, so its parsed content goes with it.
      NoteItem::Ptr item;
      if (auto it = root.idMap.find(id); it != root.idMap.end()) item = it->second;
      if (!item) {
        std::optional<RecordNote> row = noteRowLoad(txn, 0, id);
        if (!row) continue;
        item = store->genItem(std::move(*row));
        item->recLoad();
      }
      if (!searchable(*item)) continue;
      SearchItem hit;
      hit.strId = item->strId();
      hit.name = item->getName();
      hit.mts = item->rec.mts;
      hit.attr = item->attr;
      const Json *top = item->nodeRoot();
      item->nodeLineVisit([&](const Json &line) {
        if (&line == top) return true;  // the title line is the name, matched below
        const QString lineText = ComNoteItem::lineText(line, std::nullopt);
        if (!matches(lineText, key, wholeWord)) return true;
        hit.lines.push_back(SearchLine{line.value("u", qint64(0)), lineText});
        return showLines;
      });
      if (hit.lines.empty() && !matches(hit.name, key, wholeWord)) continue;
      if (!showLines) hit.lines.clear();
      const qint64 pid = item->rec.pid;
      item.reset();
      if (pid != 0) {
        NoteItem::Ptr parent = co_await store->load(txn, 0, pid);
        if (parent) co_await parent->retrieveParentAll(txn);
        hit.parent = parent;
      }
      found.push_back(std::move(hit));
    }
  };
  co_await Db::g()->trans(work);
  // The previous results stay until the new ones are ready.
  results = std::move(found);
}
