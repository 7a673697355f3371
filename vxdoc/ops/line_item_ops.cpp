// Inserting inline items: each item is one character, added through opAddObjs with fresh
// character ids as one undoable step.
#include <QRandomGenerator>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/items/line_items.h"

namespace {

void itemInsert(VxeLine *line, OptInt caret, int position, Json item, OptInt undoUid) {
  qint64 step = undoUid ? *undoUid : line->doc()->genUndoUid();
  line->opAddObjs(position, Content{CNode(std::move(item))}, caret, step);
}

LineItemFile fileItem(bool isFileKey, std::string id, qint64 w, qint64 h) {
  LineItemFile f;
  f.isFileKey = isFileKey;
  f.id = std::move(id);
  f.ow = w;
  f.oh = h;
  return f;
}

}  // namespace

void VxeLine::contentInsertFile(OptInt caret, int position, const std::string &fileId, qint64 width,
                                qint64 height, OptInt undoUid) {
  itemInsert(this, caret, position, fileItem(false, fileId, width, height).toJson(), undoUid);
}

void VxeLine::inlineInsertOnLine(int position, OptInt caret, const std::string &fileId, qint64 width,
                                 qint64 height) {
  qint64 step = doc()->genUndoUid();
  contentInsertFile(caret, position, fileId, width, height, step);
  opAttrSet(LineAttr::pshow, false, step);
}

void VxeLine::contentInsertFileKey(OptInt caret, int position, const std::string &fileKeyJson, qint64 width,
                                   qint64 height) {
  itemInsert(this, caret, position, fileItem(true, fileKeyJson, width, height).toJson(), {});
}

void VxeLine::contentInsertDoc(OptInt caret, int position, const QString &name, const std::string &gsId,
                               std::optional<qint64> lineUid, const QString &highlight) {
  LineItemDoc d{name, gsId, highlight, lineUid};
  itemInsert(this, caret, position, d.toJson(), {});
}

void VxeLine::contentInsertLink(OptInt caret, int position, const QString &name, const QString &url,
                                bool preview, OptInt undoUid) {
  itemInsert(this, caret, position, LineItemLink{name, url, preview}.toJson(), undoUid);
}

void VxeLine::contentInsertIcon(OptInt caret, int position, const std::string &iconId,
                                const std::string &colour, OptInt undoUid) {
  itemInsert(this, caret, position, LineItemIcon{iconId, colour}.toJson(), undoUid);
}

void VxeLine::contentInsertCheckBox(OptInt caret, int position) {
  itemInsert(this, caret, position, LineItemCheckBox{}.toJson(), {});
}

LineItemAlarm VxeLine::contentInsertAlarm(OptInt caret, int position, const QString &name,
                                          const QDateTime &at, AlarmMode mode, WeekInt week) {
  LineItemAlarm a;
  a.id = qint64(QRandomGenerator::global()->generate());
  a.name = name;
  a.at = at;
  a.mode = std::string(alarmModeKey(mode));
  a.week = week;
  itemInsert(this, caret, position, a.toJson(), {});
  return a;
}
