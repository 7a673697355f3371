#include "app/notetab/row_icons.h"

#include "cobase/ml.h"
#include "vxedit/lines/color.h"
#include "vxnote/note_helper.h"

namespace {

constexpr int kMarkSize = 20, kMarkGap = 2;

IconGlyph material(const char *name) {
  return *materialGlyph(QLatin1String(name));
}

const QColor kGrey500(0x9E, 0x9E, 0x9E), kBlue(0x21, 0x96, 0xF3);

}  // namespace

std::optional<RowIcon> rowLeftIcon(const NoteListItem &row, const QString &viewMode) {
  const NoteItem &item = *row.item;
  if (&item == NoteHelper::todayItem() || &item == NoteHelper::pinSep() || item.isSeparator())
    return std::nullopt;
  if (item.hasSystemTag) return RowIcon{material("star"), kBlue};
  if (const std::optional<QString> id = item.attrGetStr(FieldDefStr::icon); id && !id->isEmpty()) {
    if (const EmojiIcon *own = IconTable::g().find(*id)) {
      const QString cr = item.attrGetStr(FieldDefStr::iconCr).value_or(QString());
      return RowIcon{own->icon, cr.isEmpty() ? std::nullopt : std::optional<QColor>(hex2color(cr))};
    }
  }
  const IconGlyph glyph = item.noteIsGroup()                    ? material("folder_sharp")
                          : item.attrGetBool(FieldDefBool::enc) ? material("lock")
                                                                : material("description");
  return RowIcon{glyph, viewMode == u"1" ? std::nullopt : std::optional<QColor>(kGrey500)};
}

std::vector<RowIcon> rowMarks(const NoteItem &item, bool ownShare) {
  std::vector<RowIcon> marks;
  if (!item.attrGetStr(FieldDefStr::pub).value_or(QString()).isEmpty())
    marks.push_back({material("publish"), Qt::gray, kMarkSize, ml("Web published note")});
  if (!item.attrGetStr(FieldDefStr::shareGsId).value_or(QString()).isEmpty()) {
    // The sharer's address is part of the text, so no table entry can translate it.
    const QString owner = item.attrGetStr(FieldDefStr::ownerEmail).value_or(QString());
    marks.push_back(ownShare
                        ? RowIcon{material("share"), Qt::gray, kMarkSize, QStringLiteral("The note I shared")}
                        : RowIcon{material("share"), kBlue, kMarkSize,
                                  QStringLiteral("Note shared by [") + owner + u']'});
  }
  return marks;
}

std::optional<RowIcon> rowTrailingIcon(const NoteItem &item, bool hovered, bool hasMenu) {
  if (!hasMenu) return std::nullopt;
  if (hovered) return RowIcon{material("more_vert"), std::nullopt, 14, ml("Popup Menu")};
  if (item.noteIsGroup()) return RowIcon{material("keyboard_arrow_right"), Qt::gray, 20};
  if (item.attrGetBool(FieldDefBool::pin)) return RowIcon{material("push_pin"), std::nullopt, 14};
  return std::nullopt;
}

RowLayout::RowLayout(const QRect &r)
    : row(r),
      icon(r.left() + kBar + (kIconSlot - 17) / 2, r.top() + 4, 17, 18),
      slot(r.right() - kSlotWidth + 1, r.top() + 4, kSlotWidth, kSlotHeight) {
  const int nameLeft = r.left() + kBar + kIconSlot;
  column = QRect(slot.left() - kTextColumn, r.top() + 4, kTextColumn - 4, 30);
  name = QRect(nameLeft, r.top() + 4, column.left() - nameLeft - 2, 18);
}

int RowLayout::nameRoom(int count) const {
  return std::max(0, name.width() - count * (kMarkSize + kMarkGap));
}

std::vector<QRect> RowLayout::marks(int nameWidth, int count) const {
  std::vector<QRect> out;
  int x = name.left() + std::min(nameWidth, nameRoom(count)) + kMarkGap;
  for (int i = 0; i < count; ++i, x += kMarkSize + kMarkGap)
    out.emplace_back(x, name.center().y() - kMarkSize / 2, kMarkSize, kMarkSize);
  return out;
}
