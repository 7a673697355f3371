#include "app/notetab/row_view.h"

#include "cobase/ml.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxstore/setting.h"

bool rowIsGroupHeader(const NoteListItem &row, const TreeGroup *shown) {
  NoteItem *item = row.item.get();
  NoteRoot *personal = Note::g() ? Note::g()->env().root(0) : nullptr;
  if (row.kind == NoteListItemType::shared && personal && item == personal->note) return true;
  return shown && shown->item.get() == item && item->noteIsGroup();
}

QString rowNameText(const NoteListItem &row, const TreeGroup *shown, bool dailyMemo, QDate today) {
  NoteItem *item = row.item.get();
  NoteRoot *personal = Note::g() ? Note::g()->env().root(0) : nullptr;
  if (row.kind == NoteListItemType::shared && personal && item == personal->note)
    return QStringLiteral("Shared list**");
  if (shown && shown->item.get() == item && item->noteIsGroup()) {
    const bool bin = item->getName() == u"bin" && personal && item == personal->noteBin;
    return (bin ? ml("Trash") : item->getName()) + QStringLiteral("**");
  }
  if (item == NoteHelper::todayItem())
    return dailyMemo ? ml("Daily memo")
                     : ml("  TODAY MEMO") + QStringLiteral(" - ") + today.toString(QStringLiteral("MM.dd"));
  return item->getName();
}

std::optional<QString> rowCountText(const NoteListItem &row, const TreeGroup *shown,
                                    const QString &viewMode) {
  if (viewMode != u"2" && viewMode != u"preview") return std::nullopt;
  NoteItem *item = row.item.get();
  if (rowIsGroupHeader(row, shown) || item->noteIsGroup() || item == NoteHelper::pinSep())
    return std::nullopt;
  NoteItem *counted = item;
  if (item == NoteHelper::todayItem()) {
    NoteRoot *personal = Note::g()->env().root(0);
    counted = personal ? personal->dayMemoTodaySafe() : nullptr;
    if (!counted) return std::nullopt;
  }
  const qint64 n = counted->attrGetInt(FieldDefInt::chCnt);
  return QStringLiteral("(%1)").arg(n < 0 ? 0 : n);
}

QString qnaBadgeText(const NoteItem &item) {
  if (item.qnaTimes.empty()) return QStringLiteral("q&a");
  const QnaTime &last = item.qnaTimes.back();
  int known = 0, unknown = 0;
  for (const QnaItem &q : last.items) (q.st == QnaStatus::notKnown ? unknown : known) += 1;
  return QStringLiteral("%1 / %2").arg(known).arg(unknown);
}

bool rowHasMenu(const NoteListItem &row, int index, const TreeGroup *shown) {
  (void)row;
  if (index != 0 || !shown) return true;
  if (shown->type == TreeGroupType::trash || shown->type == TreeGroupType::sharedList) return false;
  return !(shown->item && shown->item->rec.pid == 0);
}

QString listViewMode(const TreeGroup *shown) {
  const Setting &s = *Setting::g();
  return (shown && shown->type == TreeGroupType::all ? s.changeViewMode : s.listViewMode).name();
}

QStringList rowPreview(NoteItem &item) {
  if (item.attrGetBool(FieldDefBool::enc) || item.attrGetBool(FieldDefBool::pin) || item.noteIsGroup())
    return {};
  const std::optional<NoteClass> cls = item.noteClass();
  if (cls && cls->code() == u"mg") return {};
  QStringList lines = item.contentString(4);
  if (!lines.isEmpty()) lines.removeFirst();
  return lines;
}
