// Inline expressions of a note line: three zero-width "expression" markers, "e" opening the
// expression text, "r" ending it and opening the result, "" closing the result.
#include <algorithm>
#include <exception>

#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/script/my_lua.h"
#include "coui/cu.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/core/txt_style.h"
#include "vxdoc/records/char_op.h"

namespace {

const std::string kExpr = "expression";

std::string markerValue(const VxeLine *line, int idx) {
  return line->content()[size_t(idx)].value();
}

// Removes the marker at content index `idx` through a record that makes no undo entry.
void markerRemove(VxeLine *line, int idx) {
  int pos = line->posFromNodeIdx(idx);
  Json node = line->content()[size_t(idx)].map();
  CharOp op = CharOp::nodeRemove(line->subDoc->id, line->uid, line->charIdAt(pos), node);
  line->doc()->charOpDo(OpFrom::local(), op, 0, 0);
}

// The value of the expression for the running line, as the result text: "=" and the value,
// "=null" for none, "=INVALID" when it fails. None without an engine: the stored result stays.
std::optional<QString> evaluate(MyNoteLine *line, const QString &expr) {
  MyLua *lua = MyLua::g();
  MyNoteDoc *doc = line->myDoc();
  NoteData *data = doc ? doc->noteData : nullptr;
  if (!lua || !lua->initialised() || !data || !data->scriptsAllowed) return std::nullopt;
  try {
    lua->set(data->luaNote(), line->subDoc, line->uid);
    std::optional<QString> value = lua->expression(expr);
    return QStringLiteral("=") + (value ? *value : QStringLiteral("null"));
  } catch (const std::exception &e) {
    cuDevE(QStringLiteral("expressionUpdate"), std::nullopt, e);
    return QStringLiteral("=INVALID");
  }
}

void expSet(VxeLine *line, bool on) {
  line->opAttrSet(LineAttr::exp, on, line->doc()->genUndoUid());
  line->subDoc->changeMark();
}

}  // namespace

void MyNoteLine::initLine() {
  // While a tree is being read its sub-document is not yet the one records address; the
  // loader evaluates the lines once the document is in place (MyNoteDoc::initMyNoteDoc).
  VxeDoc *d = doc();
  if (!d || (d->rootSubDoc() != subDoc &&
             std::find(d->subDocs.begin(), d->subDocs.end(), subDoc) == d->subDocs.end()))
    return;
  try {
    expressionUpdate();
  } catch (const std::exception &e) {
    cuDevE(QStringLiteral("myLineInit"), std::nullopt, e);
  }
}

void MyNoteLine::expressionUpdate() {
  bool flag = attrGetBool(LineAttr::exp);
  auto &saves = sideEdit().expressionSaves;
  if (saves) saves->clear();
  bool wellFormed = false;
  int start = 0;
  while (true) {
    int e = styleNextIdx(start, kExpr);
    if (e < 0) break;
    if (!flag) {
      expSet(this, true);
      flag = true;
    }
    if (markerValue(this, e) != "e") {
      markerRemove(this, e);
      continue;
    }
    int r = styleNextIdx(e + 1, kExpr);
    int end = r < 0 ? -1 : styleNextIdx(r + 1, kExpr);
    if (r < 0 || end < 0 || markerValue(this, r) != "r" || !markerValue(this, end).empty()) {
      markerRemove(this, e);
      continue;
    }
    wellFormed = true;
    int posE = posFromNodeIdx(e), posR = posFromNodeIdx(r);
    QString expr = contentStr(e + 1, r);
    QString old = contentStr(r + 1, end);
    std::optional<QString> result = evaluate(this, expr.trimmed());
    QString shown = result ? *result : old;
    if (result && *result != old) {
      opAddObjs(posR, Content{CNode(*result)}, 0, 0, std::nullopt, false);
      if (!old.isEmpty()) opDel(posR + int(result->size()), int(old.size()), 0, 0);
    }
    if (!saves) saves = std::make_unique<std::vector<ExpressionSave>>();
    saves->push_back(ExpressionSave{posE, int(expr.size()), int(shown.size())});
    // The closing marker of this triple, found again: the result may have moved it.
    int r2 = styleNextIdx(e + 1, kExpr);
    int close = r2 < 0 ? -1 : styleNextIdx(r2 + 1, kExpr);
    if (close < 0) break;
    start = close + 1;
  }
  if (!wellFormed && flag) expSet(this, false);
}
