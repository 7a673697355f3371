// Question-and-answer state, comment lines, post-its and the heading list.
#include <cassert>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"

VxeQnaSt &VxeLine::qnaSafe() {
  const std::optional<QString> &club = doc()->clubUid;
  if (!club) {
    auto &qna = sideEdit().qna;
    if (!qna) qna.emplace();
    return *qna;
  }
  auto &clubQna = sideEdit().clubQna;
  if (!clubQna) clubQna.emplace();
  std::string key = club->toStdString();
  for (auto &[uid, st] : *clubQna)
    if (uid == key) return st;
  clubQna->emplace_back(key, VxeQnaSt());
  return clubQna->back().second;
}

void VxeLine::qnaUpdated(const QnaStatus &status) {
  VxeQnaSt &st = qnaSafe();
  st.status = status;
  st.showA = true;
  st.updateMts();
  updateMts();
}

void VxeLine::qnaSwap(OptInt caret, OptInt undoUid) {
  qint64 step = undoUid ? *undoUid : doc()->genUndoUid();
  VxeLine *answer = childGroupFirst();
  if (!answer) return;
  Content question = content(), reply = answer->content();
  Json qm = attr().value("m", Json()), am = answer->attr().value("m", Json());
  opDoClearLine(caret, step);
  opAddObjs(0, reply, caret, step);
  answer->opDoClearLine(caret, step);
  answer->opAddObjs(0, question, caret, step);
  // The swap is no edit of either text: both keep the change time they had.
  opAttrSet(LineAttr::m, qm, step);
  answer->opAttrSet(LineAttr::m, am, step);
}

QnaStat VxeSubDoc::qnaStat() const {
  QnaStat st;
  root->lineVisit(
      [&](VxeLine *l) {
        if (!l->attrGetBool(LineAttr::qna)) return true;
        ++st.total;
        const std::string &k = l->qnaSafe().status.key;
        if (k == "o" || k == "e")
          ++st.known;
        else if (k == "x")
          ++st.unknown;
        else if (k.empty())
          ++st.remain;
        return false;  // the answers below are not questions of their own
      },
      {.includeRoot = true, .visitAll = true});
  return st;
}

VxeLine *VxeLine::commentAdd() {
  auto textLine = [&](VxeLine *l) {
    l->contentReplace(Content{CNode("comment")});
    return l;
  };
  VxeLine *c = textLine(subDoc->lineGen(nullptr));
  c->setTextCounted(false);
  c->setIsPara(true);
  textLine(c->lineAdd(true));
  commentAppend(c);
  subDoc->commentLineAdd(this);
  return c;
}

void VxeSubDoc::commentLinesRefresh() {
  commentLines.clear();
  root->lineVisit([&](VxeLine *l) {
    if (l->side().cmts) commentLines.push_back(l);
    return true;
  });
}

PostitItem &VxeSubDoc::postitAdd(VxeLine *line, int offsetY) {
  assert(line && line->subDoc == this);
  return postits.emplace_back(PostitItem{line, 50, offsetY});
}

PostitItem &VxeLine::postitAdd() {
  return subDoc->postitAdd(this, -50);
}

void VxeSubDoc::tocRebuild() {
  listsRebuild();
  doc->listsSettled(this);
}

void VxeDoc::tocRebuildAll() {
  for (VxeSubDoc *sd : allSubDocs()) sd->tocRebuild();
  notiLineEvent(nullptr, LineEvent::tocChanged);
}

bool VxeSubDoc::tocPlaceSelf(VxeLine *line) {
  std::erase(tocLines, line);
  bool in = tocCheck(line);
  if (in) {
    tocLines.push_back(line);
    VxeDoc::linesSort(tocLines);
  }
  doc->notiLineEvent(line, LineEvent::tocChanged);
  return in;
}
