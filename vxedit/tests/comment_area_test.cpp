// The comment column of the document view, offscreen on the manual clock: where each comment
// stands against its line, a new comment's unseen frame, comments that go, and a press on one.
#include <gtest/gtest.h>

#include <QApplication>

#include "vxedit/items/click_guard.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/comment_area.h"
#include "vxedit/views/label_box.h"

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
  for (const auto &c : area()->comments()) EXPECT_TRUE(area()->isOffstage(*c)) << c->line->uid;
  view.host()->pump();
  for (const auto &c : area()->comments()) EXPECT_FALSE(area()->isOffstage(*c)) << c->line->uid;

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
}

TEST_F(CommentAreaTest, ALineWithTwoCommentsShowsTheFirst) {
  open();
  f.view->host()->pump();
  QStringList texts;
  for (LabelBox *l : findAll<LabelBox>(box(4))) texts << l->text();
  EXPECT_EQ(texts, QStringList{"remark 0"});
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

TEST_F(CommentAreaTest, APressOnACommentPutsTheCaretAtItsLine) {
  open();
  f.view->host()->pump();
  f.controller->updateSelection(TextSelection::collapsed(line(10)->docOffset() + 3));
  f.view->host()->pump();
  RenderBox *b = box(3);
  ASSERT_TRUE(b);
  clickAt(*f.view->host(), b->localToHost({20, 10}));
  f.view->host()->pump();
  EXPECT_EQ(f.controller->selection(), TextSelection::collapsed(line(3)->docOffset()));
  EXPECT_TRUE(PreventEditClick::ignoresPress(PreventEditClick::ts()));  // the column took the press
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
