// The plain text of a document and its indented debug dump.
#include <vector>

#include "cobase/cl.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

void VxeLine::vxPlainText(QString &buf, bool skipFolding) const {
  // The lines still to write, the next on top: a list, not recursion, as a note nests as deep
  // as the reader accepts.
  std::vector<const VxeLine *> todo{this};
  while (!todo.empty()) {
    const VxeLine *l = todo.back();
    todo.pop_back();
    if (l->textCounted_) {
      buf += l->text();
      buf += '\n';
    }
    if (skipFolding && l->isFolded()) continue;
    todo.insert(todo.end(), l->children().rbegin(), l->children().rend());
  }
}

QString VxeLine::toPlainText() const {
  QString buf;
  vxPlainText(buf);
  return buf;
}

QString VxeDoc::toPlainText() const {
  QString buf = root()->toPlainText();
  buf.chop(1);
  if (rootSubDoc()->endLineGet()) buf.chop(1);
  return buf;
}

namespace {

QString jsonText(const Json &v) {
  return QString::fromStdString(v.is_string() ? v.get<std::string>() : v.dump());
}

// A break a debugger stops at; nothing happens without one.
void debuggerHook() {}

// Reports children that do not point back at their parent, and plain lines under plain lines.
void checkChildren(const VxeLine *line) {
  for (const VxeLine *c : line->children()) {
    if (c->parent() != line) debuggerHook();
    if (!line->isPara() && !c->isPara()) {
      ClLogger("vxdoc").d("false - " + line->text() + "," + (line->isPara() ? "true" : "false") + " - " +
                          c->text() + "," + (c->isPara() ? "true" : "false") + "}");
      debuggerHook();
    }
  }
}

}  // namespace

QString VxeDoc::toIndentText(bool withAttr) const {
  QString out;
  root()->lineVisit([&](VxeLine *l) {
    out += QString(l->levelRaw(), ' ');
    out += l->isPara() ? '+' : '-';
    out += l->text();
    out += " - " + QString::number(l->uid) + "[";
    for (size_t i = 0; i < l->ids().size(); ++i) out += (i ? ", " : "") + QString::number(l->ids()[i]);
    out += "]";
    if (withAttr) {
      bool first = true;
      Json attr = l->attr();
      for (auto it = attr.begin(); it != attr.end(); ++it) {
        if (it.key() == "i" || it.key() == "m") continue;
        out += first ? " - " : "";
        first = false;
        out += QString::fromStdString(it.key()) + "[" + jsonText(*it) + "],";
      }
    }
    out += '\n';
    checkChildren(l);
    return true;
  });
  return out;
}
