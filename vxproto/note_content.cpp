// The note document as the item sees it: a line tree under "root" (format 3 and above) or a flat
// "lines" list, walked for previews, link contexts and the local search. The line maps are read
// by the model's own walks of the stored form (vxdoc/stored/line_map.h).
#include "vxproto/com_note_item.h"

#include "vxdoc/stored/line_map.h"
#include "vxdoc/stored/lines2root.h"
#include "vxproto/wire.h"

const Json *ComNoteItem::nodeRoot() const {
  if (!data) return nullptr;
  auto it = data->find("root");
  return it != data->end() && it->is_object() ? &*it : nullptr;
}

Json *ComNoteItem::nodeLines() {
  if (!data) return nullptr;
  auto it = data->find("lines");
  if (it == data->end()) return nullptr;
  if (it->is_string()) {
    try {
      *it = wireParse(it->get_ref<const std::string &>());
    } catch (const WireError &) {
      return nullptr;  // a damaged list reads as no lines, as a missing one does
    }
  }
  return it->is_array() ? &*it : nullptr;
}

void ComNoteItem::docMigration() {
  const bool doc =
      rec.ktype == NoteType::kn || rec.ktype == NoteType::memoSub || rec.ktype == NoteType::noteSub;
  if (!doc || attrGetInt(FieldDefInt::ver) > 2) return;
  Json *lines = nodeLines();
  if (!lines) return;
  Json root = lines2root(*lines);
  data->erase("lines");
  (*data)["root"] = std::move(root);
  attrSetInt(FieldDefInt::ver, 3);
}

void ComNoteItem::nodeLineVisit(const std::function<bool(const Json &)> &visit) {
  if (attrGetInt(FieldDefInt::ver) > 2) {
    if (const Json *root = nodeRoot()) lineMapVisit(*root, visit);
    return;
  }
  const Json *lines = nodeLines();
  if (!lines) return;
  for (const Json &line : *lines)
    if (line.is_object() && !visit(line)) return;
}

QString ComNoteItem::lineText(const Json &line, const std::optional<QString> &ml) {
  return lineMapText(line, ml ? std::optional(ml->toStdString()) : std::nullopt);
}

QStringList ComNoteItem::contentListFromLines(const std::optional<QString> &ml, bool excludeEmpty,
                                              std::optional<int> lineCnt) {
  QStringList out;
  int taken = 0;
  nodeLineVisit([&](const Json &line) {
    const QString text = lineText(line, ml);
    if (excludeEmpty && text.trimmed().isEmpty()) return true;
    out << text;
    if (lineCnt && ++taken >= *lineCnt) {
      out << "...";
      return false;
    }
    return true;
  });
  return out;
}

QStringList ComNoteItem::contentString(std::optional<int> lineCnt) {
  QStringList out = contentListFromLines(getMl(), true, lineCnt);
  if (out.isEmpty()) out << QString();
  return out;
}

QStringList ComNoteItem::contentLines(qint64 lineUid) {
  const std::optional<QString> ml = getMl();
  QStringList out;
  std::optional<Json> first;
  int after = -1;  // lines still to take after the match; -1 before it
  nodeLineVisit([&](const Json &line) {
    if (after >= 0) {
      out << lineText(line, ml);
      return --after > 0;
    }
    auto u = line.find("u");
    if (u != line.end() && u->is_number_integer() && u->get<qint64>() == lineUid) {
      if (first) out << lineText(*first, ml);
      out << lineText(line, ml);
      after = 2;
      return true;
    }
    if (!first) first = line;
    return true;
  });
  if (out.isEmpty()) out << QString();
  return out;
}

bool ComNoteItem::knowSearch(const QString &filter) {
  if (isLocked() || !data) return false;
  const QString needle = filter.toUpper();
  bool found = false;
  nodeLineVisit([&](const Json &line) {
    found = lineText(line, getMl()).toUpper().contains(needle);
    return !found;
  });
  return found;
}

Json ComNoteItem::genRootWith2(const QString &title, const QString &text) {
  return Json{
      {"u", 1},
      {"a", {{"p", 1}}},
      {"c", Json::array({title.toStdString()})},
      {"l", Json::array({Json{{"u", 2}, {"a", {{"p", 1}}}, {"c", Json::array({text.toStdString()})}}})}};
}

Json ComNoteItem::genLinesWith2(const QString &title, const QString &text) {
  return Json::array({Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", Json::array({title.toStdString()})}},
                      Json{{"u", 2}, {"a", {{"i", 0}}}, {"c", Json::array({text.toStdString()})}}});
}
