// Pasting imported HTML as one undo step.
#include "html2vx/html_paste.h"

#include <stdexcept>
#include <vector>

#include "cobase/utils.h"
#include "html2vx/html2vx.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/core/txt_style.h"

namespace {

// Pasted HTML never brings colours: font colour and highlight markers go.
void coloursRemove(VxeLine *line) {
  Content c = line->content();
  size_t before = c.size();
  c.eraseIf([](const CNode &n) { return n.tyIs(TxtStyle::fc.ty) || n.tyIs(TxtStyle::bc.ty); });
  if (c.size() == before) return;
  line->contentRestyle(std::move(c));
  line->contentArrange();
}

// The stored form of a pasted line and the lines below it, every uid fresh from `sd`.
Json freshMap(const VxeLine *line, VxeSubDoc *sd) {
  Json map = line->jsonGet({.withChildren = true});
  std::vector<Json *> todo{&map};
  while (!todo.empty()) {
    Json *m = todo.back();
    todo.pop_back();
    (*m)["u"] = sd->genUid();
    for (const char *list : {"l", "cmts", "widgets"})
      if (auto it = m->find(list); it != m->end() && it->is_array())
        for (Json &c : *it) todo.push_back(&c);
    if (auto it = m->find("desc"); it != m->end() && it->is_object()) todo.push_back(&*it);
  }
  return map;
}

}  // namespace

VxeLine *htmlPaste(VxeDoc &doc, int pos, const QString &html, std::optional<qint64> undoUid) {
  Html2vx importer;
  VxeLine *pasted = importer.parseStr(html);
  std::optional<LinePos> at = doc.lineByPos(pos);
  if (!at) throw std::runtime_error("htmlPaste: position " + std::to_string(pos) + " names no line");
  VxeLine *target = at->line;
  const int offset = int(at->offset);
  VxeSubDoc *sd = target->subDoc;
  sd->changeMark();
  const qint64 undo = undoUid ? *undoUid : doc.genUndoUid();
  pasted->lineVisit([](VxeLine *l) { return coloursRemove(l), true; });

  if (pasted->childrenCount() == 1 && pasted->first()->children().empty()) {
    const VxeLine *only = pasted->first();
    Content items = only->content();
    for (const CNode &open : only->styleGetAll(only->length()))
      items.emplace_back(Json{{"ty", std::string(TxtStyle::fromStr(open.ty()).ty)}, {"v", ""}});
    if (cnodeLength(items) > 0) target->opAddObjs(offset, items, pos, undo);
    return target->parent();
  }

  std::vector<const VxeLine *> lines(pasted->children().begin(), pasted->children().end());
  QString text;
  for (const VxeLine *l : lines) text += l->text() + u'\n';
  text = text.trimmed();
  if (!importer.hadTable() && codeIs(text)) {
    if (std::optional<QString> lang = doc.ovrCodeDetect(text)) {
      VxeLine *line =
          target->parent()->opAddLine(true, pos, undo, LineType::normal, {}, target->parentIndex());
      VxeLine *wrapped = codeBoxSet(line, pos, lang->toStdString(), undo);
      VxeLine *box = wrapped->parent();
      for (size_t k = 0; k < lines.size(); ++k)
        box->opAddLine(true, pos, undo, LineType::normal, freshMap(lines[k], sd), int(k));
      return blockGetRoot(wrapped)->parent();
    }
  }
  VxeLine *parent = target->parent();
  int place = target->isEmpty() ? target->parentIndex() : target->parentIndex() + 1;
  for (const VxeLine *l : lines)
    parent->opAddLine(true, pos, undo, LineType::normal, freshMap(l, sd), place++);
  return parent;
}
