#pragma once
// The question-and-answer card: a line with "qna" set is shown by its group as a study card.
// The line's paragraph is the question, its first paragraph child the answer, its other
// children notes that belong to the answer. Question and answer can each stand behind a
// button; the answers the user typed are listed above the answer; the question can be read
// aloud. The card keeps nothing of its own: it is built from the line's study state.
#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>
#include <optional>

#include "render/render_box.h"
#include "vxedit/controller/view_api.h"
#include "vxedit/lines/span.h"

class QnaStatus;
class RenderFlex;
class VxeLine;
class VxeLineUi;
class VxeScope;

inline constexpr QRgb kQnaNotStudied = 0xFFBDBDBD;  // status "e"
inline constexpr QRgb kQnaKnown = 0xFF607D8B;       // status "o"
inline constexpr QRgb kQnaOther = 0xFFF44336;       // any other status
inline constexpr QRgb kQnaTypedTint = 0x192196F3;
inline constexpr QRgb kQnaPlaceholder = 0x289E9E9E;
/// How many typed answers the card lists, the newest last.
inline constexpr int kQnaTypedShown = 5;

/// The question's style for a card's status: only a colour; none while it is not answered.
std::optional<VxeTextStyle> qnaQuestionStyle(const QnaStatus &status);

/// Which of the last typed answers a card lists: the last five (all when fewer), oldest first;
/// and which of them are tinted (every other row, the last always).
struct QnaTypedRow {
  QString text;
  bool tinted = false;
};
std::vector<QnaTypedRow> qnaTypedRows(const QStringList &typed);

/// Builds the parts of one card; `scope` gives the controller, the edit mode and the dialogs'
/// anchor (may be null in a bare group, which then offers no commands).
class QnaCard {
 public:
  QnaCard(VxeScope *scope, VxeLineUi *question);

  /// The question row: the read-aloud button, then the question's paragraph or the "Q" button.
  std::unique_ptr<RenderBox> questionRow(std::unique_ptr<RenderBox> paragraph) const;
  /// Whether the answer line's own group is shown (the answer is revealed, or it is empty).
  bool answerOpen(const VxeLine &answer) const;
  /// Appends to `list` the rows of the typed answers and the answer row; `answerGroup` is the
  /// answer's group when `answerOpen`, else null (the "A" and "Type" buttons stand there).
  void addAnswer(RenderFlex &list, const VxeLine &answer, std::unique_ptr<RenderBox> answerGroup) const;
  /// A further child of the card, indented; null `child` (the answer hidden) puts the grey
  /// placeholder of a run (`run`) or a plain line in its place.
  std::unique_ptr<RenderBox> further(std::unique_ptr<RenderBox> child, bool run) const;
  /// Whether the card's further children are shown.
  bool furtherShown() const;

 private:
  VxeScope *scope_;
  VxeLineUi *question_;
};

// ---- the card's commands (each asks the controller for a refresh of the card's group)
/// Reveals the question.
void qnaShowQuestion(VxeScope &scope, VxeLine &question);
/// Reveals the answer.
void qnaShowAnswer(VxeScope &scope, VxeLine &question);
/// Puts the caret at the question and reads it aloud (the controller's read-aloud command).
void qnaReadAloud(VxeScope &scope, VxeLine &question, VxeViewContext context);
/// Asks for an answer: a confirmed text joins the typed answers and the document counts as
/// changed; confirmed or not, the answer is then revealed and the keyboard hidden. A card
/// deleted while the dialog is open is left alone.
QCoro::Task<> qnaTypeAnswer(VxeScope *scope, VxeLine *question, VxeViewContext context);
/// Removes the oldest typed answer equal to `text` (not a change of the document).
void qnaDeleteTyped(VxeLine &question, const QString &text);
