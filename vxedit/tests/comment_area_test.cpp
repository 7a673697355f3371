// The comment column of the document view, offscreen on the manual clock: where each comment
// stands against its line, a new comment's unseen frame, comments that go, and a press on one.
#include <gtest/gtest.h>

#include <QApplication>

#include "vxdoc/core/content.h"
#include "vxedit/editor/editor.h"
#include "vxedit/items/click_guard.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/comment_area.h"
#include "vxedit/views/comment_editor.h"

namespace {

/// A comment of `lines` lines.
Json comment(qint64 uid, int lines) {
  Json head{{"u", uid}, {"c", Json::array({"comment"})}, {"l", Json::array()}};
  for (int i = 0; i < lines; ++i)
    head["l"].push_back(Json{{"u", uid + 1 + i}, {"c", Json::array({"remark " + std::to_string(i)})}});
  return head;
}

/// 30 lines (uids 2..31); lines 2 and 3 carry comments of three lines, line 25 one of one line,
/// line 4 two comments of one line each.
Json commentedRoot() {
  Json root = viewLinesRoot(30, /*paragraphs*/ true);
  root["l"][0]["cmts"] = Json::array({comment(100, 3)});
  root["l"][1]["cmts"] = Json::array({comment(110, 3)});
  root["l"][2]["cmts"] = Json::array({comment(120, 1), comment(130, 1)});
  root["l"][23]["cmts"] = Json::array({comment(140, 1)});
  return root;
}

/// The root line's group over the editor's own paragraph views (the comments are placed against
/// the lines' views).
VxeEditableText::DocumentBuilder editorGroups() {
  return [](VxeEditableText &v) -> std::unique_ptr<RenderBox> {
    VxeGroupEnv env{v.scope(), &v.renderContext(), false, vxeParagraphViews()};
    return std::make_unique<VxeGroup>(
        env, VxeGroupArgs{.line = static_cast<VxeLineUi *>(v.controller()->doc->root())});
  };
}

struct CommentAreaTest : ::testing::Test {
  ViewFixture f;

  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override {
    f.close();
    CoClock::setReal();
  }
  VxeEditableText &open() {
    f.load(commentedRoot(), [](VxeController &c) { c.commentShow = true; });
    return f.open(editorGroups(), {700, 900});
  }
  CommentArea *area() { return findBox<CommentArea>(f.view->host()->root()); }
  VxeLineUi *line(qint64 uid) { return static_cast<VxeLineUi *>(f.doc->lineByUid(uid)); }
  /// The top of a line's view and of its comment's box, in the host.
  qreal lineTop(qint64 uid) { return line(uid)->lineKey.current()->renderBox()->localToHost({}).y(); }
  const Comment *comment(qint64 uid) {
    for (const auto &c : area()->comments())
      if (c->line->uid == uid) return c.get();
    return nullptr;
  }
  RenderBox *box(qint64 uid) {
    for (const auto &c : area()->comments())
      if (c->line->uid == uid) return c->commentKey.current();
    return nullptr;
  }
  qreal boxTop(qint64 uid) { return box(uid)->localToHost({}).y(); }
  void refresh() {
    QMetaObject::invokeMethod(f.scope->commentKey.current(), "uiRefresh");
    f.view->host()->pump();
  }
};

TEST_F(CommentAreaTest, EachCommentStandsLevelWithItsLineOrBelowTheOneAbove) {
  VxeEditableText &view = open();
  ASSERT_TRUE(area());
  // The first frame lays new comments out unseen; the next one shows them in place.
  ASSERT_EQ(area()->comments().size(), 4u);
  for (const auto &c : area()->comments()) {
    EXPECT_TRUE(area()->isOffstage(*c)) << c->line->uid;
    EXPECT_FALSE(c->session->widget()->isVisible()) << c->line->uid;
  }
  view.host()->pump();
  for (const auto &c : area()->comments()) {
    EXPECT_FALSE(area()->isOffstage(*c)) << c->line->uid;
    // The comment's editor stands over its box.
    const RenderBox *b = c->commentKey.current();
    QWidget *w = c->session->widget();
    EXPECT_TRUE(w->isVisible()) << c->line->uid;
    EXPECT_EQ(w->parentWidget(), view.host());
    EXPECT_EQ(w->geometry().topLeft(), b->localToHost({}).toPoint()) << c->line->uid;
    EXPECT_EQ(w->height(), qCeil(b->size().height())) << c->line->uid;
  }

  EXPECT_EQ(area()->size().width(), CommentArea::kWidth);
  EXPECT_EQ(area()->localToHost({}).x(), view.host()->width() - CommentArea::kWidth);
  EXPECT_EQ(box(2)->size().width(), CommentArea::kWidth - CommentArea::kLeftPadding);
  EXPECT_LE(f.view->band().width, view.host()->width() - CommentArea::kWidth);  // the document makes room

  EXPECT_EQ(boxTop(2), lineTop(2));  // the first line's comment at the top, level with it
  // Three lines of comment reach below the next line: its comment follows right below.
  ASSERT_GT(boxTop(2) + box(2)->size().height(), lineTop(3));
  EXPECT_EQ(boxTop(3), boxTop(2) + box(2)->size().height());
  EXPECT_EQ(boxTop(4), boxTop(3) + box(3)->size().height());
  EXPECT_EQ(boxTop(25), lineTop(25));  // far below: an empty space keeps it level with its line
  viewShot(view.grab().toImage(), "comment-area");

  // The editors move with the document as it scrolls.
  const int firstTop = area()->comments().front()->session->widget()->y();
  ASSERT_EQ(view.scrollView()->setScrollOffset(60), 60);
  view.host()->pump();
  EXPECT_EQ(area()->comments().front()->session->widget()->y(), firstTop - 60);
  for (const auto &c : area()->comments())
    EXPECT_EQ(c->session->widget()->geometry().topLeft(), c->commentKey.current()->localToHost({}).toPoint())
        << c->line->uid;
}

TEST_F(CommentAreaTest, ALineWithTwoCommentsShowsTheFirst) {
  open();
  f.view->host()->pump();
  const Comment *c = comment(4);
  ASSERT_TRUE(c);
  QStringList texts;
  for (const VxeLine *l : c->session->doc()->root()->children()) texts << l->text();
  EXPECT_EQ(texts, QStringList{"remark 0"});  // the first comment's lines, in its editor
  EXPECT_EQ(c->session->doc()->root()->uid, 120);
  EXPECT_FALSE(line(4)->side().cmts->front()->textCounted());  // its head's own text is not shown
  EXPECT_EQ(line(4)->side().cmts->size(), 2u);                 // the second stays with the line
}

TEST_F(CommentAreaTest, ACommentThatGoesLetsTheOnesBelowMoveUp) {
  open();
  f.view->host()->pump();
  const qreal pushed = boxTop(3);
  ASSERT_GT(pushed, lineTop(3));
  line(2)->sideEdit().cmts->clear();
  f.doc->rootSubDoc()->commentLinesRefresh();
  refresh();
  EXPECT_FALSE(box(2));
  EXPECT_EQ(area()->comments().size(), 3u);
  EXPECT_EQ(boxTop(3), lineTop(3));
}

TEST_F(CommentAreaTest, FocusingACommentPutsTheCaretAtItsLine) {
  open();
  f.view->host()->pump();
  f.controller->updateSelection(TextSelection::collapsed(line(10)->docOffset() + 3));
  f.view->host()->pump();
  CommentSession *s = comment(3)->session.get();
  ASSERT_TRUE(takeKeyboardFocus(*s->editor()->textView()->host()));
  ASSERT_TRUE(s->focusNode().hasFocus());
  EXPECT_EQ(f.controller->selection(), TextSelection::collapsed(line(3)->docOffset()));
}

TEST_F(CommentAreaTest, AnEditInACommentIsWrittenToTheNoteAsOneUndoableStep) {
  open();
  f.view->host()->pump();
  CommentSession *s = comment(25)->session.get();
  VxeLine *copied = s->doc()->root()->first();
  ASSERT_EQ(copied->text(), "remark 0");
  VxeLine *head = line(25)->side().cmts->front();
  const qint64 uidsBefore = f.doc->rootSubDoc()->uidCnt;
  f.doc->rootSubDoc()->changeClear();

  copied->opAddObjs(copied->length(), contentFromJson(Json::array({"!"})), 0, s->doc()->genUndoUid());
  EXPECT_EQ(head->first()->text(), "remark 0!");
  EXPECT_TRUE(f.doc->rootSubDoc()->changeTime.has_value());  // the next save takes it
  refresh();
  EXPECT_EQ(comment(25)->session.get(), s);  // the note agrees with the copy: the editor stays
  // A new comment line draws a uid the note has not handed out.
  VxeLine *added = copied->opSeparateLine(copied->length(), 0, s->doc()->genUndoUid());
  ASSERT_TRUE(added);
  EXPECT_GT(added->uid, uidsBefore);
  ASSERT_EQ(head->childrenCount(), 2);
  EXPECT_EQ(f.doc->lineByUid(added->uid), head->children()[1]);
  EXPECT_EQ(f.doc->derivedCheck(), "");

  // The note's undo takes the comment back; the column then shows the note's comment.
  f.doc->actUndoCont(std::nullopt);
  f.doc->actUndoCont(std::nullopt);
  ASSERT_EQ(head->childrenCount(), 1);
  EXPECT_EQ(head->first()->text(), "remark 0");
  refresh();
  CommentSession *now = comment(25)->session.get();
  EXPECT_NE(now, s);
  EXPECT_EQ(now->doc()->root()->first()->text(), "remark 0");
}

TEST_F(CommentAreaTest, NoKeyLeavesACommentEditor) {
  open();
  f.view->host()->pump();
  CommentSession *s = comment(3)->session.get();
  ASSERT_TRUE(takeKeyboardFocus(*s->editor()->textView()->host()));
  // A key nothing in the comment handles would travel up to the note's editor around it.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F20, Qt::ControlModifier | Qt::AltModifier);
  QApplication::sendEvent(s->editor()->textView()->host(), &press);
  EXPECT_TRUE(press.isAccepted());
  int reached = 0;
  struct Spy : QObject {
    int *n;
    explicit Spy(int *n) : n(n) {}
    bool eventFilter(QObject *, QEvent *e) override {
      *n += e->type() == QEvent::KeyPress;
      return false;
    }
  } spy(&reached);
  f.view->host()->installEventFilter(&spy);
  QKeyEvent again(QEvent::KeyPress, Qt::Key_F20, Qt::ControlModifier | Qt::AltModifier);
  QApplication::sendEvent(s->editor()->textView()->host(), &again);
  f.view->host()->removeEventFilter(&spy);
  EXPECT_EQ(reached, 0);
}

TEST_F(CommentAreaTest, WithoutTheSwitchThereIsNoColumn) {
  f.load(commentedRoot());
  VxeEditableText &view = f.open(editorGroups(), {700, 600});
  EXPECT_FALSE(area());
  EXPECT_FALSE(f.scope->commentKey.current());
  f.controller->commentShow = true;
  view.rebuild();
  view.host()->pump();
  EXPECT_TRUE(area());
  EXPECT_TRUE(f.scope->commentKey.current());
}

}  // namespace
