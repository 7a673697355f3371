#pragma once
// Questions whose answers are hidden: the caret moves pass over such an answer, never into it.
#include "vxdoc/core/line.h"
#include "vxdoc/items/qna.h"

/// A question line whose answer (its children) is hidden.
inline bool hidesAnswer(VxeLine *line) {
  return line && line->attrGetBool(LineAttr::qna) && !line->qnaSafe().showA;
}

/// The outermost question whose hidden answer holds `line`, however deep; none when no answer
/// hides it.
inline VxeLine *hidingQuestion(VxeLine *line) {
  VxeLine *found = nullptr;
  for (VxeLine *a = line ? line->parent() : nullptr; a; a = a->parent())
    if (hidesAnswer(a)) found = a;
  return found;
}

/// The line a caret leaving `question` forwards lands on, past its hidden answer: its next
/// sibling, else whatever follows its subtree (a question that is its parent's last child); none
/// at the document's end.
inline VxeLine *pastAnswer(VxeLine *question) {
  if (VxeLine *next = question->siblingNext()) return next;
  return question->lineLast()->lineNext(true, true);
}
