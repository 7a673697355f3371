// Selection export: text, HTML, line maps and table cells.
#include "vxdoc/interchange/selection_export.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/group_type.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/core/txt_style.h"

namespace {

// ---- lines of a range

struct Range {
  LinePos first, last;
  bool oneLine() const { return first.lineIdx == last.lineIdx; }
};

Range resolve(const VxeDoc &doc, int start, int end) {
  std::optional<LinePos> a = doc.lineByPos(start), b = doc.lineByPos(end);
  if (!a || !b || start > end) throw std::runtime_error("selection export: the range does not name lines");
  return {*a, *b};
}

// Every line from the first to the last, children of folded lines and structure lines included.
std::vector<VxeLine *> rangeLines(const Range &r) {
  std::vector<VxeLine *> out{r.first.line};
  for (VxeLine *l = r.first.line; l != r.last.line;) {
    l = l->lineNext();
    if (!l) break;
    out.push_back(l);
  }
  return out;
}

int baseLevel(const std::vector<VxeLine *> &lines) {
  int base = lines.front()->levelIndent();
  for (const VxeLine *l : lines) base = std::min(base, l->levelIndent());
  return base;
}

// The indentation and the list sign written before a line of a multi-line export.
void appendSign(QString &out, const VxeLine *line, int base, bool html) {
  int units = std::max(line->levelIndent() - base, 0);
  for (int i = 0; i < units; ++i) out += html ? QStringLiteral("&nbsp;&nbsp;") : QStringLiteral("  ");
  const VxeLine *parent = line->parent();
  if (!parent) return;
  GroupType type = parent->groupTypeGet();
  if (type == GroupType::bullet) {
    out += html ? QStringLiteral(" &bull;") : QStringLiteral(" • ");
  } else if (type == GroupType::num) {
    out += QStringLiteral(" ");
    if (int n = line->numberIndex(); n != -1) out += QString::number(n + 1) + QStringLiteral(".");
  } else if (type == GroupType::list) {
    out += QStringLiteral(" - ");
  } else if (type == GroupType::general && html && !parent->docGet()) {
    out += QStringLiteral(" - ");
  }
}

// ---- HTML of one line

QString escaped(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (QChar ch : text) {
    if (ch == u'&')
      out += QStringLiteral("&amp;");
    else if (ch == u'<')
      out += QStringLiteral("&lt;");
    else if (ch == u'>')
      out += QStringLiteral("&gt;");
    else
      out += ch;
  }
  return out;
}

QString fontSize(const std::string &value) {
  int v = -1;
  if (!value.empty()) {
    bool ok = false;
    v = QString::fromStdString(value).toInt(&ok);
    if (!ok) throw std::runtime_error("selection export: font size \"" + value + "\" is not a whole number");
  }
  switch (v) {
    case 10:
      return QStringLiteral("1.1");
    case 11:
      return QStringLiteral("1.2");
    case 12:
      return QStringLiteral("1.4");
    case 13:
      return QStringLiteral("1.6");
    case 14:
      return QStringLiteral("1.8");
    case 15:
    case 16:
    case 17:
      return QStringLiteral("2.0");
    default:
      return QStringLiteral("1.0");
  }
}

QString hexColour(const VxColor &c) {
  return QStringLiteral("#%1").arg(c.red << 16 | c.green << 8 | c.blue, 6, 16, QChar(u'0'));
}

// ---- legacy indent attributes of the copied maps

// The "i" and "c" the flat form gives a line reached from the root through children: a
// paragraph's indent is the number of paragraph lines above it; a plain line after a paragraph
// continues that paragraph one level up. None for a line hanging under a description line.
struct LegacyIndent {
  qint64 i = -1;  // -1: no "i"
  bool c = false;
};

std::optional<LegacyIndent> legacyIndent(const VxeLine *line) {
  const VxeLine *root = line->subDoc->root;
  int level = 0;
  for (const VxeLine *l = line; l != root; l = l->parent()) {
    const VxeLine *p = l->parent();
    if (!p || p->desc() == l) return std::nullopt;
    if (p != root && p->isPara()) ++level;
  }
  if (line->isPara()) return LegacyIndent{level, false};
  const VxeLine *prev = line->siblingPrev();
  if (!prev || !prev->isPara()) return LegacyIndent{};
  return LegacyIndent{level - 1, true};
}

void legacyIndentPut(const VxeLine *line, Json &map) {
  std::optional<LegacyIndent> li = legacyIndent(line);
  if (!li) return;
  Json &a = map["a"];
  if (li->i == -1)
    a.erase("i");
  else
    a["i"] = li->i;
  if (li->c)
    a["c"] = 1;
  else
    a.erase("c");
}

// The map of one line of a multi-line copy; the last line is cut at `end`, a line cut at its
// start and the last line take fresh uids.
Json cutMap(const VxeLine *line, bool isLast, int end, std::optional<int> start) {
  Json map;
  if (isLast) {
    map = line->jsonGet({.end = end});
    if (end != 0) legacyIndentPut(line, map);
    map["u"] = line->subDoc->genUid();
  } else {
    map = line->jsonGet({.start = start});
    legacyIndentPut(line, map);
    if (start && *start != 0) map["u"] = line->subDoc->genUid();
  }
  return map;
}

struct CutResult {
  Json lineMap;
  bool lastReached = false;
};

// The line's map with the maps of its descendants, up to the last line of the range. A stack
// of open lines, not recursion: a note nests as deep as the reader accepts.
CutResult jsonGetUntil(const VxeLine *top, int end, qint64 lastUid, std::optional<int> start) {
  struct Open {
    const VxeLine *line;
    Json map;
    size_t next = 0;
  };
  auto openLine = [&](const VxeLine *l, std::optional<int> from) {
    bool isLast = l->uid == lastUid;
    Json map = cutMap(l, isLast, end, from);
    if (!isLast && !l->children().empty()) map["l"] = Json::array();
    return Open{l, std::move(map)};
  };
  std::vector<Open> open;
  open.push_back(openLine(top, start));
  bool reached = false;
  while (true) {
    Open &o = open.back();
    reached = reached || o.line->uid == lastUid;
    if (!reached && o.next < o.line->children().size()) {
      const VxeLine *child = o.line->children()[o.next++];
      open.push_back(openLine(child, std::nullopt));
      continue;
    }
    if (open.size() == 1) return {std::move(o.map), reached};
    Json done = std::move(o.map);
    open.pop_back();
    open.back().map["l"].push_back(std::move(done));
  }
}

qint64 intAttr(const VxeLine *line, std::string_view key) {
  const Json *v = line->attrFind(key);
  return v && v->is_number() ? v->get<qint64>() : 0;
}

}  // namespace

VxColor VxColor::fromHex(const QString &text) {
  QString t = text.size() == 6 || text.size() == 7 ? QStringLiteral("ff") + text : text;
  if (int at = t.indexOf(u'#'); at >= 0) t.remove(at, 1);
  bool ok = false;
  quint64 v = t.toULongLong(&ok, 16);
  if (!ok)
    throw std::runtime_error("selection export: colour \"" + text.toStdString() + "\" is not hexadecimal");
  return {int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)};
}

std::optional<VxColor> str2fg(const QString &value) {
  if (value.startsWith(u'#')) return VxColor::fromHex(value);
  if (value == u"r") return VxColor{255, 0, 0};
  if (value == u"b") return VxColor{0, 0, 255};
  if (value == u"gn") return VxColor{0, 255, 0};
  if (value == u"g") return VxColor{128, 128, 128};
  return std::nullopt;
}

void htmlGet(const VxeLine *line, QString &out, int start, int end) {
  for (qint64 i = 0; i < line->indent(); ++i) out += QStringLiteral("  ");
  Content content = line->contentCut(start, end);
  bool bold = false, sized = false, coloured = false;
  for (const CNode &n : content) {
    if (n.isText()) {
      out += escaped(n.text());
    } else if (n.tyIs(TxtStyle::fb.ty)) {
      bold = !n.valueEmpty();
      out += bold ? QStringLiteral("<b>") : QStringLiteral("</b>");
    } else if (n.tyIs(TxtStyle::fs.ty)) {
      QString size = fontSize(n.value());
      if (sized) out += QStringLiteral("</span>");
      out += QStringLiteral("<span style=\"font-size: ") + size + QStringLiteral("rem\">");
      sized = true;
    } else if (n.tyIs(TxtStyle::fc.ty)) {
      std::optional<VxColor> c = str2fg(QString::fromStdString(n.value()));
      coloured = c.has_value();
      out += c ? QStringLiteral("<font color=\"") + hexColour(*c) + QStringLiteral("\">")
               : QStringLiteral("</font>");
    }
  }
  if (bold) out += QStringLiteral("</b>");
  if (coloured) out += QStringLiteral("</font>");
  if (sized) out += QStringLiteral("</span>");
}

QString selectionText(const VxeDoc &doc, int start, int end) {
  Range r = resolve(doc, start, end);
  auto plain = [](const VxeLine *l) { return l->text(); };
  if (r.oneLine()) return plain(r.first.line).mid(int(r.first.offset), int(r.last.offset - r.first.offset));
  std::vector<VxeLine *> lines = rangeLines(r);
  int base = baseLevel(lines);
  QString out;
  for (size_t k = 0; k < lines.size(); ++k) {
    const VxeLine *l = lines[k];
    appendSign(out, l, base, false);
    if (k == 0) {
      out += plain(l).mid(int(r.first.offset)) + u'\n';
    } else if (k + 1 < lines.size()) {
      out += plain(l) + u'\n';
    } else {
      out += plain(l).left(int(r.last.offset));
    }
  }
  return out;
}

QString selectionHtml(const VxeDoc &doc, int start, int end) {
  Range r = resolve(doc, start, end);
  QString out;
  if (r.oneLine()) {
    htmlGet(r.first.line, out, int(r.first.offset), int(r.last.offset));
    return out;
  }
  std::vector<VxeLine *> lines = rangeLines(r);
  int base = baseLevel(lines);
  for (size_t k = 0; k < lines.size(); ++k) {
    const VxeLine *l = lines[k];
    appendSign(out, l, base, true);
    if (k == 0) {
      htmlGet(l, out, int(r.first.offset));
      out += QStringLiteral("<br/>\n");
    } else if (k + 1 < lines.size()) {
      htmlGet(l, out);
      out += QStringLiteral("<br/>\n");
    } else {
      htmlGet(l, out, 0, int(r.last.offset));
    }
  }
  return out;
}

Json selectionJson(const VxeDoc &doc, int start, int end) {
  Range r = resolve(doc, start, end);
  Json out = Json::array();
  if (r.oneLine()) {
    Json map = r.first.line->jsonGet({.start = int(r.first.offset), .end = int(r.last.offset)});
    if (r.last.offset != 0) legacyIndentPut(r.first.line, map);
    out.push_back(std::move(map));
    return out;
  }
  const int endOffset = int(r.last.offset);
  const qint64 lastUid = r.last.line->uid;
  CutResult cut = jsonGetUntil(r.first.line, endOffset, lastUid, int(r.first.offset));
  out.push_back(std::move(cut.lineMap));
  const VxeLine *at = r.first.line;
  while (!cut.lastReached) {
    const VxeLine *next = nullptr;
    for (const VxeLine *l = at; l && !next; l = l->parent()) next = l->siblingNext();
    if (!next) break;
    cut = jsonGetUntil(next, endOffset, lastUid, std::nullopt);
    out.push_back(std::move(cut.lineMap));
    at = next;
  }
  return out;
}

SelectionResult selectionCells(VxeLine *anchorCell, VxeLine *focusCell) {
  std::vector<VxeLine *> cells = grid12SelectedCells(anchorCell, focusCell);
  SelectionResult res;
  if (cells.empty()) return res;
  auto rowOf = [](const VxeLine *cell) { return cell->parent()->parentIndex(); };
  bool comma = false, multiLine = false;
  for (const VxeLine *cell : cells) {
    Q_ASSERT(cell->childrenCount() > 0);
    if (cell->toPlainText().contains(u',')) comma = true;
    if (cell->childrenCount() > 1 || !cell->first()->children().empty()) multiLine = true;
  }
  int row = rowOf(cells.front());
  for (size_t k = 0; k < cells.size(); ++k) {
    const VxeLine *cell = cells[k];
    if (rowOf(cell) != row) res.text += u'\n';
    row = rowOf(cell);
    if (multiLine) {
      cell->vxPlainText(res.text);
    } else {
      res.text += cell->first()->text();
      if (k + 1 < cells.size() && rowOf(cells[k + 1]) == row)
        res.text += comma ? QStringLiteral("\t") : QStringLiteral(", ");
    }
  }

  const int headerRows = int(intAttr(blockGetRoot(cells.front()), LineAttr::gridHeader.key));
  auto isHeader = [&](int r) { return r < headerRows; };
  QString &h = res.html;
  h += QStringLiteral("<table  cellspacing=\"0\" cellpadding=\"0\" style=\"border-collapse: collapse\" >");
  row = rowOf(cells.front());
  h += isHeader(row) ? QStringLiteral("<thead>\n") : QStringLiteral("<tbody>\n");
  h += QStringLiteral("<tr>\n");
  for (VxeLine *cell : cells) {
    int r = rowOf(cell);
    if (r != row) {
      h += QStringLiteral("</tr>\n");
      if (isHeader(row) && !isHeader(r)) h += QStringLiteral("</thead>\n<tbody>\n");
      h += QStringLiteral("<tr>\n");
      row = r;
    }
    const QString tag = isHeader(r) ? QStringLiteral("th") : QStringLiteral("td");
    QString style = QStringLiteral(
        "border-style:solid; border-width:1.0px 1.0px 1.0px 1.0px; border-color:#000000 #000000 #000000 "
        "#000000; "
        "padding:4.0px 4.0px 4.0px 4.0px;");
    if (isHeader(r)) style += QStringLiteral(" background-color:") + hexColour({192, 192, 192}) + u';';
    QString spans;
    if (qint64 n = intAttr(cell, LineAttr::mergeH.key); n >= 1)
      spans += QStringLiteral("colspan=\"%1\" ").arg(n);
    if (qint64 n = intAttr(cell, LineAttr::mergeV.key); n >= 1)
      spans += QStringLiteral("rowspan=\"%1\" ").arg(n);
    h += QStringLiteral("<") + tag + QStringLiteral(" ") + spans + QStringLiteral(" style=\"") + style +
         QStringLiteral("\">\n");
    cell->lineVisit(
        [&](VxeLine *l) {
          htmlGet(l, h);
          h += u'\n';
          return true;
        },
        {.includeSelf = false});
    h += QStringLiteral("</") + tag + QStringLiteral(">\n");
  }
  h += QStringLiteral("</tr>\n");
  h += isHeader(row) ? QStringLiteral("</thead>\n") : QStringLiteral("</tbody>\n");
  h += QStringLiteral("</table>\n");
  return res;
}
