// Paste: the editor's own copy rebuilt from the share's line maps, else the clipboard's HTML
// (not with Shift held), an image handed to the host, or plain text. Every paste is one undo
// step under the caller's undo id.
#include <QRegularExpression>

#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "cobase/utils.h"
#include "html2vx/html_paste.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_event.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/commands/clip_share.h"
#include "vxedit/commands/commands.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/input/clip_reader.h"

namespace {

struct PasteAt {
  VxeLine *line;  // the focus line F
  int offset;     // o, the caret's offset in F
  int caret;      // c, the selection's extent
  qint64 undo;
};

const Json &mapAttrs(const Json &map) {
  static const Json none = Json::object();
  auto a = map.find("a");
  return a != map.end() && a->is_object() ? *a : none;
}
Content mapContent(const Json &map) {
  auto c = map.find("c");
  return c != map.end() ? contentFromJson(*c) : Content{};
}
bool mapPara(const Json &map) {
  const Json &a = mapAttrs(map);
  auto p = a.find("p");
  return p != a.end() && *p == 1;
}
bool anyQuestion(const Json &map) {
  std::vector<const Json *> todo{&map};
  while (!todo.empty()) {
    const Json *m = todo.back();
    todo.pop_back();
    const Json &a = mapAttrs(*m);
    if (auto q = a.find("qna"); q != a.end() && *q == true) return true;
    if (auto l = m->find("l"); l != m->end() && l->is_array())
      for (const Json &child : *l) todo.push_back(&child);
  }
  return false;
}

void endLineCorrect(VxeController &c) {
  c.doc->rootSubDoc()->endLineCorrect();
}

// The copied line as a new line before F when F has text, else into F.
void pasteOneLine(VxeController &c, const PasteAt &at, const Json &m) {
  VxeLine *f = at.line;
  int n = 0;
  if (!f->isEmpty()) {
    // A new line through an add-line record, so that undo and peers see it; the map holds no
    // children.
    VxeLine *line = f->parent()->opAddLine(true, at.caret, at.undo, LineType::normal, m, f->parentIndex());
    c.notiGroupRefresh(f->parent());
    n = line->length();
  } else {
    f->opAddObjs(0, mapContent(m), at.caret, at.undo);
    f->opAttrSetFull(mapAttrs(m), at.caret, at.undo);
    c.notiParaRefresh(f);
    if (f->attrGetBool(LineAttr::qna)) c.doc->notiLineEvent(f, LineEvent::qnaAdd);
  }
  endLineCorrect(c);
  c.updateSelection(TextSelection::collapsed(at.caret + n));
}

void pasteGroup(VxeController &c, const PasteAt &at, const Json &m) {
  VxeLine *f = at.line;
  VxeLine *parent = f->parent();
  VxeLine *group = parent->opAddLine(mapPara(m), at.caret, at.undo, LineType::normal, m, f->parentIndex());
  c.notiGroupRefresh(parent);
  VxeLine *target = f;
  if (f->isEmpty() && f->opDelLine(at.caret, at.undo)) target = group;
  if (anyQuestion(m)) c.doc->notiLineEvent(group, LineEvent::qnaAdd);
  vxeAfterFrame(&c, [&c, target] {
    if (target->inTree()) c.updateSelection(TextSelection::collapsed(target->docOffset()));
  });
}

// Several maps, or one with children: the first joins F at the caret, its children and the
// further maps follow as lines, and the text after the caret ends the last pasted line.
void pasteLines(VxeController &c, const PasteAt &at, const Json &maps) {
  VxeLine *f = at.line;
  const Json &m = maps[0];
  VxeLine *parent = f->parent();
  const std::optional<BlockType> parentKind = parent ? parent->attrGetBlock() : std::nullopt;
  if (f->attrGetBlock() || (parentKind && *parentKind != BlockType::grid2))
    throw ErrorMsg(ml("Multiple line can not be pasted into table title or desc line."));
  VxeLine *last = nullptr;
  int lastLength = 0;
  {
    VxeDoc::Step step(*c.doc);  // the views show the pasted lines once, when the step ends
    if (!f->isPara()) f->opGroupMake(at.undo);
    const Json &attrs = mapAttrs(m);
    if (auto q = attrs.find("qna"); q != attrs.end()) f->opAttrSet(LineAttr::qna, *q, at.undo);
    std::optional<CharOpResult> cut;
    if (!attrs.contains("blk")) {
      if (at.offset < f->length()) cut = f->opDel(at.offset, f->length() - at.offset, at.caret, at.undo);
      f->opAddObjs(-1, mapContent(m), at.caret, at.undo);
    } else {
      if (at.offset != 0) f = f->doSeparateLine(f->length(), at.caret, true, true, {}, at.undo);
      f->opAddObjs(0, mapContent(m), at.caret, at.undo);
      f->opAttrSetFull(attrs, at.caret, at.undo);
    }
    const std::vector<qint64> formerChildren = f->childrenIds().value_or(std::vector<qint64>{});
    if (auto l = m.find("l"); l != m.end() && l->is_array())
      for (const Json &child : *l) f->opAddLine(mapPara(child), at.caret, at.undo, LineType::normal, child);
    VxeLine *z = f;
    for (size_t j = 1; j < maps.size(); ++j)
      z = f->parent()->opAddLine(mapPara(maps[j]), at.caret, at.undo, LineType::normal, maps[j],
                                 f->parentIndex() + int(j));
    last = z->lineLast();
    lastLength = last->length();  // the caret stays before the text cut from F
    if (cut && cut->delObjs && cut->delCharIds) {
      const std::vector<qint64> ids(cut->delCharIds->begin(), cut->delCharIds->end());
      last->opAddObjs(-1, *cut->delObjs, at.caret, at.undo, ids);
    }
    if (!formerChildren.empty()) {
      CharOp give =
          CharOp::giveChildren(f->subDoc->id, f->uid, f->firstCharId(), z->uid, OptInt(), formerChildren);
      c.doc->charOpDo(OpFrom::local(), give, at.caret, at.undo);
    }
  }
  endLineCorrect(c);
  c.noti();
  // Placed once the former children moved below the pasted lines, which shifts the last one.
  vxeAfterFrame(&c, [&c, last, lastLength] {
    if (last->inTree()) c.updateSelection(TextSelection::collapsed(last->docOffset() + lastLength));
  });
}

void pasteOwn(VxeController &c, const PasteAt &at) {
  vxeAfterFrame(&c, [&c] { c.scriptRefresh(); });
  ClipShare &share = g_clip();
  if (share.renew)
    share.allocNewUid(*at.line->subDoc);
  else
    share.renew = true;  // the cut lines keep their uids once; every later paste renews them
  const Json &maps = share.lines;
  if (maps.empty()) {
    // A copy of table cells keeps no maps: its text is pasted.
    c.replaceText(at.offset + 1, 0, *share.text);
    return;
  }
  const Json &m = maps[0];
  switch (share.kind) {
    case ClipActType::oneline:
      pasteOneLine(c, at, m);
      return;
    case ClipActType::group:
      pasteGroup(c, at, m);
      return;
    case ClipActType::normal:
      break;
  }
  if (maps.size() == 1 && !m.contains("l")) {
    VxeLine *f = at.line;
    const int before = f->length();
    f->opAddObjs(at.offset, mapContent(m), at.caret, at.undo);
    f->contentArrange();
    c.notiGroupRefresh(f);
    endLineCorrect(c);
    c.updateSelection(TextSelection::collapsed(at.caret + f->length() - before));
    return;
  }
  pasteLines(c, at, maps);
}

// Plain text typed at the caret, a line break between pieces, all under the paste's undo id
// (so a paste into the line the end-line rule made undoes with that line).
void pastePlain(VxeController &c, const PasteAt &at, QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QStringList pieces = text.split('\n');
  int p = at.caret;
  {
    // The views show the whole paste once, when this step ends: a step per piece would rebuild
    // the group for every pasted line, which grows with the square of the lines.
    VxeDoc::Step step(*c.doc);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      if (i > 0) {
        c.doc->doReplace(p, 0, QStringLiteral("\n"), p, at.undo, {.forceNonGroup = true});
        p += 1;
      }
      c.doc->doReplace(p, 0, pieces[i], p, at.undo);
      p += int(pieces[i].size());
    }
  }
  if (pieces.size() == 1) {
    c.updateSelection(TextSelection::collapsed(p));
    c.notiGroupRefresh(at.line);
    if (urlRegExp().match(text).hasMatch()) VxeTunnel::g().popupUrlLink(&c);
    return;
  }
  endLineCorrect(c);
  c.noti();
  vxeAfterFrame(&c, [&c, p] {
    VxeCommands::silentCaret(c, p);
    c.noti();
  });
}

// The clipboard's HTML imported at the caret, or its image handed to the host; false when it
// offers neither (or the import failed), so the text is pasted.
bool pasteForeign(VxeController &c, const PasteAt &at, bool hasWebAddress) {
  try {
    const std::optional<QString> html = c.exClipboardGetHtml();
    if (html && !hasWebAddress) {
      // Only the size: the HTML is the user's content and never goes to the log file.
      c.logger.w(QString("paste.html: %1 characters").arg(html->size()));
      VxeLine *changed = nullptr;
      {
        VxeDoc::Step step(*c.doc);  // the views show the imported lines once
        changed = htmlPaste(*c.doc, at.caret, *html, at.undo);
      }
      c.updateSelection(TextSelection::collapsed(at.line->docOffset() + at.offset));
      if (changed) c.notiGroupRefresh(changed);
      return true;
    }
    VxeClipReader &reader = c.clipReaderGet();
    if (const std::optional<QString> format = reader.imageFormat()) {
      const QByteArray bytes = reader.read(*format);
      if (!bytes.isEmpty()) VxeTunnel::g().fileInsertData(&c, bytes);
      return true;
    }
  } catch (const std::exception &e) {
    c.logger.ex("clipboard paste err", e);
  }
  return false;
}

}  // namespace

void VxeController::clipboardPaste(OptInt undoUid) {
  const LinePos f = focus();
  const PasteAt at{f.line, int(f.offset), selection().extent, undoUid ? *undoUid : doc->genUndoUid()};
  f.line->subDoc->changeMark();
  const std::optional<QString> text = exClipboardGetText();
  const bool hasWebAddress = text && urlRegExp().match(*text).hasMatch();
  const ClipShare &share = g_clip();
  const bool own = text && share.text && *text == *share.text;
  if (!own && !keyStatus.shift) {
    const bool done = pasteForeign(*this, at, hasWebAddress);
    clipReaderDrop();
    if (done) return;
  }
  if (!text) return;
  if (own)
    pasteOwn(*this, at);
  else
    pastePlain(*this, at, *text);
}
