#include "app/search/search_groups.h"

#include <algorithm>

#include "app/note/note_doc.h"
#include "vxnote/note.h"
#include "vxstore/db.h"

bool MySearchGroup::isFolder() const {
  return FieldDefBool::grp.read(found->attr);
}

std::vector<MySearchGroup> searchGroupsArrange(std::vector<SearchItem> results, const QString &text) {
  std::vector<MySearchGroup> groups;
  groups.reserve(results.size());
  for (SearchItem &r : results) {
    MySearchGroup g;
    g.lines.reserve(r.lines.size());
    for (const SearchLine &l : r.lines) g.lines.push_back(MySearchLine{l.uid, l.text});
    g.found = std::make_shared<const SearchItem>(std::move(r));
    groups.push_back(std::move(g));
  }
  if (groups.empty()) return groups;
  auto newestFirst = [](const MySearchGroup &a, const MySearchGroup &b) {
    return a.found->mts > b.found->mts;
  };
  std::stable_sort(groups.begin(), groups.end(), newestFirst);
  const QString upper = text.toUpper();
  std::vector<MySearchGroup> named;
  for (const MySearchGroup &g : groups)
    if (g.found->name.toUpper().contains(upper)) named.push_back(MySearchGroup{g.found, {}});
  std::erase_if(groups, [](const MySearchGroup &g) { return g.lines.empty(); });
  groups.insert(groups.begin(), std::make_move_iterator(named.begin()), std::make_move_iterator(named.end()));
  return groups;
}

QCoro::Task<std::optional<LoadedSearchNote>> searchNoteLoad(QString strId) {
  std::optional<LoadedSearchNote> loaded;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    NoteItem::Ptr item = co_await Note::g()->loadSafeByStrId(txn, strId);
    if (!item) co_return;
    auto doc = std::make_shared<MyNoteDoc>();
    doc->initMyNoteDoc(*item);
    loaded = LoadedSearchNote{item, std::move(doc)};
  };
  co_await Db::g()->trans(work);
  co_return loaded;
}

QString searchRowDetail(const SearchItem &found) {
  const QString count = FieldDefBool::grp.read(found.attr)
                            ? QStringLiteral("folder")
                            : QString::number(FieldDefInt::chCnt.read(found.attr));
  const QString path = found.parent ? found.parent->notePath() : QString();
  return u'(' + count + QStringLiteral(") / ") + path;
}
