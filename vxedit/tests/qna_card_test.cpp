// The question-and-answer card in the document view, offscreen on the manual clock: what a
// card shows for its study state, its buttons pressed in the view, typed answers through the
// input dialog, and a rendered card.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "coui/co_colored_box.h"
#include "coui/cu_dialog.h"
#include "vxedit/items/item_button.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/qna_card.h"

namespace {

/// A controller that keeps the commands it is asked to run.
class CommandLog : public VxeController {
 public:
  using VxeController::VxeController;
  std::vector<VxeAction> actions;
  bool handleAction(VxeAction action, VxeViewContext) override {
    actions.push_back(action);
    return true;
  }
};

void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A card (uid 2): its answer (3), two paragraph notes (4, 5), a plain note (6); then a line (7).
Json cardRoot(const char *answer = "four", const char *state = nullptr) {
  Json card = Json::parse(R"({"u":2,"a":{"p":1,"qna":true},"c":["What is two and two?"],"l":[
      {"u":3,"a":{"p":1},"c":[""]},{"u":4,"a":{"p":1},"c":["note a"]},{"u":5,"a":{"p":1},"c":["note b"]},
      {"u":6,"c":["plain note"]}]})");
  card["l"][0]["c"] = Json::array({answer});
  if (state) card["qna"] = Json::parse(state);
  return Json{{"u", 1},
              {"c", Json::array({""})},
              {"l", Json::array({card, Json::parse(R"({"u":7,"a":{"p":1},"c":["after"]})")})}};
}

struct QnaCardTest : ::testing::Test {
  ViewFixture f;
  CommandLog *commands = nullptr;

  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override {
    while (CuDialog *d = cuTopDialog(f.view ? f.view->window() : nullptr)) d->closeWith();
    settle();
    f.close();
    CoClock::setReal();
  }
  VxeEditableText &open(const Json &root, VxeEditMode mode = VxeEditMode::editable()) {
    f.closeView();
    f.scope.reset();
    f.controller.reset();
    f.doc = std::make_unique<VxeDocUi>();
    f.doc->initRoot(root, false);
    auto c = std::make_unique<CommandLog>(f.doc.get(), InterfaceMode::mouse, ControllerOpt{.useVx = false});
    c->useVx = false;
    commands = c.get();
    f.controller = std::move(c);
    f.scope = std::make_unique<VxeScope>(f.controller.get(), &f.focusNode, nullptr, nullptr, mode);
    return f.open(plainGroups(), {600, 500});
  }
  VxeLineUi *line(qint64 uid) { return static_cast<VxeLineUi *>(f.doc->lineByUid(uid)); }
  RenderBox *root() { return f.view->host()->root(); }
  std::vector<QString> buttons() {
    std::vector<QString> out;
    for (ItemButton *b : findAll<ItemButton>(root()))
      if (!b->spec().label.isEmpty()) out.push_back(b->spec().label);
    return out;
  }
  ItemButton *button(const QString &label) {
    for (ItemButton *b : findAll<ItemButton>(root()))
      if (b->spec().label == label) return b;
    return nullptr;
  }
  ItemButton *iconButton(const char *icon) {
    for (ItemButton *b : findAll<ItemButton>(root()))
      if (b->spec().icon == materialGlyph(icon)) return b;
    return nullptr;
  }
  void press(RenderBox *b) {
    ASSERT_TRUE(b);
    clickAt(*f.view->host(), b->localToHost({b->size().width() / 2, b->size().height() / 2}));
    f.view->host()->pump();
    settle();
  }
  /// The grey boxes standing for hidden notes, by size.
  std::vector<QSizeF> placeholders() {
    std::vector<QSizeF> out;
    for (CoColoredBox *b : findAll<CoColoredBox>(root()))
      if (b->color() == QColor::fromRgba(kQnaPlaceholder)) out.push_back(b->size());
    return out;
  }
  bool built(qint64 uid) { return line(uid)->paraKey.current() != nullptr; }
  RenderBox *para(qint64 uid) { return line(uid)->paraKey.current()->renderBox(); }
};

TEST(QnaCard, TheQuestionTakesTheColourOfItsStatus) {
  struct Row {
    const char *status;
    std::optional<QRgb> colour;
  };
  const Row rows[] = {
      {"", std::nullopt}, {"e", 0xFFBDBDBD}, {"o", 0xFF607D8B}, {"x", 0xFFF44336}, {"later", 0xFFF44336}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.status);
    const std::optional<VxeTextStyle> s = qnaQuestionStyle(QnaStatus::fromStr(r.status));
    ASSERT_EQ(s.has_value(), r.colour.has_value());
    if (s) {
      EXPECT_EQ(*s, VxeTextStyle{.color = QColor::fromRgba(*r.colour)});
    }  // a colour only
  }
}

TEST(QnaCard, TheLastFiveTypedAnswersAreListedTheNewestTinted) {
  struct Row {
    QStringList typed;
    QString shown;  // the texts listed, a tinted one in brackets
  };
  const Row rows[] = {
      {{}, ""},
      {{"a"}, "[a]"},
      {{"a", "b"}, "a [b]"},
      {{"1", "2", "3", "4", "5", "6", "7"}, "[3] 4 [5] 6 [7]"},
  };
  for (const Row &r : rows) {
    QStringList shown;
    for (const QnaTypedRow &t : qnaTypedRows(r.typed)) shown << (t.tinted ? "[" + t.text + "]" : t.text);
    EXPECT_EQ(shown.join(' '), r.shown);
  }
}

TEST_F(QnaCardTest, ANewCardShowsItsQuestionAndHidesItsAnswerAndNotes) {
  VxeEditableText &view = open(cardRoot());
  EXPECT_TRUE(built(2));
  EXPECT_FALSE(built(3));
  EXPECT_EQ(buttons(), (std::vector<QString>{"A", "Type"}));
  EXPECT_EQ(button("A")->size(), QSizeF(200, 24));
  EXPECT_EQ(button("Type")->size(), QSizeF(60, 24));
  EXPECT_EQ(button("Type")->spec().style.fontSize, 10);
  // The notes stand behind grey boxes: one for the run of two paragraphs, one for the plain line.
  EXPECT_EQ(placeholders(), (std::vector<QSizeF>{{200, 24}, {400, 24}}));
  for (qint64 uid : {4, 5, 6}) EXPECT_FALSE(built(uid)) << uid;
  EXPECT_TRUE(built(7));
  viewShot(view.grab().toImage(), "qna-card-new");

  press(button("A"));
  EXPECT_TRUE(line(2)->qnaSafe().showA);
  for (qint64 uid : {3, 4, 5, 6}) EXPECT_TRUE(built(uid)) << uid;
  EXPECT_TRUE(buttons().empty());
  EXPECT_TRUE(placeholders().empty());
  // The answer and the notes are indented past the card's arrow column.
  const qreal question = para(2)->localToHost({}).x();
  for (qint64 uid : {3, 4, 6}) EXPECT_GE(para(uid)->localToHost({}).x(), question + 5) << uid;
  viewShot(view.grab().toImage(), "qna-card-open");
}

TEST_F(QnaCardTest, AnEmptyAnswerIsShownAtOnceWhileTheNotesStayHidden) {
  open(cardRoot(""));
  EXPECT_TRUE(built(3));
  EXPECT_TRUE(buttons().empty());
  EXPECT_EQ(placeholders().size(), 2u);
  EXPECT_FALSE(line(2)->qnaSafe().showA);
}

TEST_F(QnaCardTest, WithoutEditRightsOnlyTheAnswerButtonIsOffered) {
  open(cardRoot(), VxeEditMode::readOnly());
  EXPECT_EQ(buttons(), std::vector<QString>{"A"});
}

TEST_F(QnaCardTest, AHiddenQuestionStandsBehindItsButton) {
  open(cardRoot("four", R"({"showQ":false})"));
  EXPECT_FALSE(built(2));
  ASSERT_TRUE(button("Q"));
  EXPECT_EQ(button("Q")->size(), QSizeF(200, 22));
  press(button("Q"));
  EXPECT_TRUE(built(2));
  EXPECT_FALSE(button("Q"));
}

TEST_F(QnaCardTest, TheQuestionIsReadAloudFromItsStart) {
  open(cardRoot());
  f.controller->updateSelection(TextSelection::collapsed(line(7)->docOffset() + 2));
  f.view->host()->pump();
  ItemButton *read = iconButton("question_answer");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), QSizeF(20, 28));
  press(read);
  EXPECT_EQ(commands->actions, std::vector<VxeAction>{VxeAction::tts});
  EXPECT_EQ(f.controller->selection(), TextSelection::collapsed(line(2)->docOffset()));
}

TEST_F(QnaCardTest, ATypedAnswerIsKeptAndRevealsTheAnswer) {
  VxeEditableText &view = open(cardRoot());
  struct Case {
    const char *typed;  // none: cancelled
    QStringList kept;
    bool changed;
  };
  const Case cases[] = {{nullptr, {}, false}, {"five", {"five"}, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "cancelled");
    line(2)->qnaSafe().showA = false;
    f.doc->rootSubDoc()->changeClear();
    f.doc->eventNoti.setValue("");
    line(2)->groupRefresh();
    view.host()->pump();
    press(button("Type"));
    CuDialog *dialog = cuTopDialog(view.window());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Enter a answer");
    if (c.typed) {
      dialog->findChild<QLineEdit *>("cuInput")->setText(c.typed);
      QTest::mouseClick(dialog->findChild<QPushButton *>("btnInput"), Qt::LeftButton);
    } else {
      QTest::mouseClick(dialog->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
    }
    settle();
    view.host()->pump();
    EXPECT_FALSE(cuTopDialog(view.window()));
    EXPECT_TRUE(line(2)->qnaSafe().showA);
    EXPECT_TRUE(built(3));
    EXPECT_EQ(line(2)->qnaSafe().inputList.value_or(QStringList()), c.kept);
    EXPECT_EQ(f.doc->eventNoti.value(), c.changed ? "changed" : "");
    EXPECT_FALSE(f.scope->keyboardShown);
  }
  // The typed answer is listed above the answer, tinted as the newest.
  std::vector<QString> texts;
  for (LabelBox *l : findAll<LabelBox>(root()))
    if (l->text() == "five") texts.push_back(l->text());
  EXPECT_EQ(texts.size(), 1u);
  viewShot(view.grab().toImage(), "qna-card-typed");
}

TEST_F(QnaCardTest, DeletingATypedAnswerRemovesTheOldestEqualOne) {
  open(cardRoot("four", R"({"showA":true,"inputList":["same","other","same"]})"));
  std::vector<ItemButton *> deletes;
  for (ItemButton *b : findAll<ItemButton>(root()))
    if (b->spec().icon == materialGlyph("delete")) deletes.push_back(b);
  ASSERT_EQ(deletes.size(), 3u);
  f.doc->rootSubDoc()->changeClear();
  f.doc->eventNoti.setValue("");
  press(deletes[2]);  // the newest "same" row
  EXPECT_EQ(line(2)->qnaSafe().inputList, (QStringList{"other", "same"}));
  EXPECT_EQ(f.doc->eventNoti.value(), "changed");  // the next save writes the shorter list
  f.doc->eventNoti.setValue("");
  qnaDeleteTyped(*line(2), "never typed");
  EXPECT_EQ(f.doc->eventNoti.value(), "");
  int rows = 0;
  for (ItemButton *b : findAll<ItemButton>(root())) rows += b->spec().icon == materialGlyph("delete");
  EXPECT_EQ(rows, 2);
}

TEST_F(QnaCardTest, TheQuestionOfAnAnsweredCardIsColoured) {
  open(cardRoot("four", R"({"status":"o"})"));
  auto *para = dynamic_cast<PlainParaView *>(line(2)->paraKey.current());
  ASSERT_TRUE(para);
  ASSERT_TRUE(para->opts.style);
  EXPECT_EQ(para->opts.style->color, QColor::fromRgba(kQnaKnown));
}

}  // namespace
