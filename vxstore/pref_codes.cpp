#include "vxstore/pref_codes.h"

#include <QHash>

std::span<const NoteListViewMode *const> NoteListViewMode::listed() {
  static const NoteListViewMode *const kListed[] = {&one, &two, &preview};
  return kListed;
}

const NoteListSortMode NoteListSortMode::modificationDesc({"modificationDesc", "Modification(↓)", "M↓",
                                                           true});
const NoteListSortMode NoteListSortMode::modificationAsc({"modificationAsc", "Modification(↑)", "M↑", true});
const NoteListSortMode NoteListSortMode::creationDesc({"creationDesc", "Creation(↓)", "C↓", true});
const NoteListSortMode NoteListSortMode::creationAsc({"creationAsc", "Creation(↑)", "C↑", true});
const NoteListSortMode NoteListSortMode::user({"user", "User", "", true});

NoteListSortMode NoteListSortMode::fromStr(const QString &key) {
  static const QHash<QString, const NoteListSortMode *> byKey = [] {
    QHash<QString, const NoteListSortMode *> h;
    for (const NoteListSortMode *m :
         {&modificationDesc, &modificationAsc, &creationDesc, &creationAsc, &user})
      h.insert(m->sort(), m);
    return h;
  }();
  if (const NoteListSortMode *m = byKey.value(key)) return *m;
  return NoteListSortMode(
      {key, QStringLiteral("unknown sort type[%1]").arg(key), QStringLiteral("X"), false});
}

NoteListSortMode NoteListSortMode::next(TreeGroupType kind) const {
  if (*this == modificationDesc) return modificationAsc;
  if (*this == modificationAsc) return creationDesc;
  if (*this == creationDesc) return creationAsc;
  if (*this == creationAsc)
    return kind == TreeGroupType::root || kind == TreeGroupType::group ? user : modificationDesc;
  if (*this == user) return modificationDesc;
  return user;
}
