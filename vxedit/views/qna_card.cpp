#include "vxedit/views/qna_card.h"
#include "vxedit/controller/tunnel.h"

#include <QPointer>

#include "cobase/ml.h"
#include "coui/co_colored_box.h"
#include "coui/cu.h"
#include "render/render_flex.h"
#include "render/render_proxy.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/items/click_guard.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/items/item_button.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/views/label_box.h"

namespace {
constexpr QRgb kGrey = 0xFF9E9E9E;
constexpr qreal kIndent = 30;

std::unique_ptr<RenderFlex> row() {
  return std::make_unique<RenderFlex>(RenderFlex::Axis::horizontal, RenderFlex::Cross::start,
                                      RenderFlex::MainSize::max);
}
std::unique_ptr<RenderBox> space(qreal width) {
  return std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(width, std::nullopt));
}
std::unique_ptr<RenderBox> sized(qreal w, qreal h, std::unique_ptr<RenderBox> child) {
  return std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(w, h), std::move(child));
}
std::unique_ptr<RenderBox> tipped(const QString &tip, std::unique_ptr<RenderBox> child) {
  return std::make_unique<TooltipBox>([tip] { return tip; }, std::move(child));
}

/// A button of the card; pressing it runs `onPress` (nothing without a scope).
std::unique_ptr<ItemButton> button(ItemButtonSpec spec, std::function<void()> onPress) {
  auto b = std::make_unique<ItemButton>(std::move(spec));
  if (onPress) b->onPressed = [onPress = std::move(onPress)](Qt::KeyboardModifiers) { onPress(); };
  return b;
}
ItemButtonSpec textSpec(const QString &label, ItemButtonStyle style, qreal height, qreal fontSize = 14) {
  ItemButtonSpec s;
  s.label = label;
  s.style = std::move(style);
  s.style.fontSize = fontSize;
  s.height = height;
  return s;
}
ItemButtonSpec iconSpec(const char *icon, qreal size, qreal box, qreal height, QColor color) {
  ItemButtonSpec s;
  s.icon = *materialGlyph(icon);
  s.iconSize = size;
  s.iconBox = box;
  s.height = height;
  s.style.border.reset();
  s.style.text = color;
  return s;
}

void refreshCard(VxeScope &scope, VxeLine &question) {
  if (VxeController *c = scope.controller()) c->notiGroupRefresh(&question);
}
}  // namespace

std::optional<VxeTextStyle> qnaQuestionStyle(const QnaStatus &status) {
  if (status.key.empty()) return std::nullopt;
  const QRgb c = status.key == "e" ? kQnaNotStudied : status.key == "o" ? kQnaKnown : kQnaOther;
  return VxeTextStyle{.color = QColor::fromRgba(c)};
}

std::vector<QnaTypedRow> qnaTypedRows(const QStringList &typed) {
  const int m = std::min<int>(kQnaTypedShown, typed.size());
  std::vector<QnaTypedRow> out;
  for (int j = 0; j < m; ++j) out.push_back({typed[typed.size() - m + j], (m - j) % 2 == 1});
  return out;
}

QnaCard::QnaCard(VxeScope *scope, VxeLineUi *question) : scope_(scope), question_(question) {}

std::unique_ptr<RenderBox> QnaCard::questionRow(std::unique_ptr<RenderBox> paragraph) const {
  VxeScope *scope = scope_;
  VxeLine *q = question_;
  auto r = row();
  auto read =
      button(iconSpec("question_answer", 15, 20, 28, QColor(158, 158, 158, 150)),
             scope ? std::function<void()>([scope, q] { qnaReadAloud(*scope, *q, nullptr); }) : nullptr);
  // The card's buttons keep their presses from the caret, like every control in a line.
  r->addChild(preventEditClick(tipped(ml("Read this sentence out"), sized(20, 28, std::move(read)))));
  r->addChild(space(5));
  if (q->qnaSafe().showQ) {
    r->addChild(std::move(paragraph), 1);
  } else {
    auto show = button(textSpec("Q", outlinedStyle(), 22),
                       scope ? std::function<void()>([scope, q] { qnaShowQuestion(*scope, *q); }) : nullptr);
    r->addChild(preventEditClick(sized(200, 22, std::move(show))));
  }
  return r;
}

bool QnaCard::answerOpen(const VxeLine &answer) const {
  return question_->qnaSafe().showA || answer.isEmpty();
}

bool QnaCard::furtherShown() const {
  return question_->qnaSafe().showA;
}

void QnaCard::addAnswer(RenderFlex &list, const VxeLine &answer,
                        std::unique_ptr<RenderBox> answerGroup) const {
  VxeScope *scope = scope_;
  VxeLine *q = question_;
  auto r = row();
  auto arrow = std::make_unique<IconBox>(*materialGlyph("arrow_right_alt"), 13, QColor::fromRgba(kGrey));
  r->addChild(std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(kIndent, std::nullopt),
                                                     std::move(arrow)));
  if (!answerOpen(answer) || !answerGroup) {
    auto show = button(textSpec("A", qnaStyle(), 24),
                       scope ? std::function<void()>([scope, q] { qnaShowAnswer(*scope, *q); }) : nullptr);
    r->addChild(preventEditClick(sized(200, 24, std::move(show))));
    if (scope && scope->editMode().canEdit) {
      auto type = button(textSpec("Type", qnaStyle(), 24, 10),
                         [scope, q] { VxeTunnel::g().spawn(qnaTypeAnswer(scope, q, nullptr)); });
      r->addChild(preventEditClick(sized(60, 24, std::move(type))));
    }
    list.addChild(std::move(r));
    return;
  }
  const std::optional<QStringList> &typed = q->qnaSafe().inputList;
  for (const QnaTypedRow &t : qnaTypedRows(typed.value_or(QStringList()))) {
    auto line = row();
    line->addChild(space(kIndent));
    line->addChild(std::make_unique<LabelBox>(t.text, pixelFont(15), QColor::fromRgba(kGrey), true), 1);
    const QString text = t.text;
    auto del = button(iconSpec("delete", 13, 13, 25, QColor::fromRgba(kGrey)),
                      [q, text] { qnaDeleteTyped(*q, text); });
    line->addChild(tipped(ml("Delete this answer"), std::move(del)));
    std::unique_ptr<RenderBox> shown = std::move(line);
    if (t.tinted)
      shown = std::make_unique<CoColoredBox>(QColor::fromRgba(kQnaTypedTint), std::nullopt, std::move(shown));
    list.addChild(preventEditClick(std::move(shown)));
  }
  r->addChild(std::move(answerGroup), 1);
  list.addChild(std::move(r));
}

std::unique_ptr<RenderBox> QnaCard::further(std::unique_ptr<RenderBox> child, bool run) const {
  auto r = row();
  r->addChild(space(kIndent));
  if (child)
    r->addChild(std::move(child), 1);
  else
    r->addChild(
        sized(run ? 200 : 400, 24, std::make_unique<CoColoredBox>(QColor::fromRgba(kQnaPlaceholder))));
  return r;
}

void qnaShowQuestion(VxeScope &scope, VxeLine &question) {
  question.qnaSafe().showQ = true;
  refreshCard(scope, question);
}

void qnaShowAnswer(VxeScope &scope, VxeLine &question) {
  question.qnaSafe().showA = true;
  refreshCard(scope, question);
}

void qnaReadAloud(VxeScope &scope, VxeLine &question, VxeViewContext context) {
  VxeController *c = scope.controller();
  if (!c) return;
  c->updateSelection(TextSelection::collapsed(question.docOffset()), {.source = ChangeSource::local});
  c->handleAction(VxeAction::tts, context ? context : c->textContext());
}

QCoro::Task<> qnaTypeAnswer(VxeScope *scope, VxeLine *question, VxeViewContext context) {
  QPointer<VxeScope> s = scope;
  VxeDoc *doc = question->doc();
  const qint64 uid = question->uid;
  VxeController *c = scope->controller();
  QWidget *dialogContext = context ? context : (c ? c->textContext() : nullptr);
  CuView title = ml("Enter a answer");
  CuView header = question->toPlainText();
  const std::optional<QString> text = co_await cuInput(dialogContext, std::move(title), std::move(header));
  // The dialog ran for as long as the user liked: the card may have gone meanwhile.
  if (!s || !s->controller() || s->controller()->doc != doc) co_return;
  VxeLine *q = doc->lineByUid(uid);
  if (!q) co_return;
  if (text) {
    std::optional<QStringList> &typed = q->qnaSafe().inputList;
    if (!typed) typed = QStringList();
    typed->append(*text);
    if (auto *ui = static_cast<VxeLineUi *>(q); ui->groupKey.current()) ui->groupRefresh();
    q->subDoc->changeMark();
  }
  q->qnaSafe().showA = true;
  refreshCard(*s, *q);
  s->keyboardShow(false);
}

void qnaDeleteTyped(VxeLine &question, const QString &text) {
  std::optional<QStringList> &typed = question.qnaSafe().inputList;
  if (!typed || !typed->removeOne(text)) return;
  if (auto *ui = static_cast<VxeLineUi *>(&question); ui->groupKey.current()) ui->groupRefresh();
  // The typed answers are stored with the question, so the next save must write the list.
  question.subDoc->changeMark();
}
