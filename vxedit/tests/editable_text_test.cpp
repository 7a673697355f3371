// The document view offscreen on the manual clock: scrolling, the wheel, the band, the margins
// and gaps under a click, typing through Qt's key events, and its images.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "cobase/clock.h"
#include "coui/co_scrollbar.h"
#include "coui/wheel_accel.h"
#include "render/render_flex.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/editable_text.h"
#include "vxedit/views/gap.h"
#include "vxedit/views/line_place.h"

namespace {

/// The document column the tests show: each line's paragraph in its editable box, with a gap of
/// `gap` px (retry -5 down) between lines.
VxeEditableText::DocumentBuilder plainColumn(qreal gap = 0) {
  return [gap](VxeEditableText &view) -> std::unique_ptr<RenderBox> {
    auto col = std::make_unique<RenderFlex>(RenderFlex::Axis::vertical, RenderFlex::Cross::stretch,
                                            RenderFlex::MainSize::min);
    bool first = true;
    for (VxeLine *l : view.controller()->doc->root()->children()) {
      if (!first && gap > 0) col->addChild(std::make_unique<RenderVxeGap>(std::nullopt, gap, 0, -5));
      first = false;
      col->addChild(plainParagraph(l, &view.renderContext(), view.scope()));
    }
    return col;
  };
}

class EditableTextTest : public ::testing::Test, public ViewFixture {
 protected:
  void SetUp() override {
    CoClock::setManual(1'000'000);
    WheelAccel::reset();
  }
  void TearDown() override {
    close();
    CoClock::setReal();
  }
  VxeEditableText &make(int lines, qreal gap = 0, std::function<void(VxeController &)> setup = {}) {
    load(viewLinesRoot(lines), setup);
    return open(plainColumn(gap));
  }
  QPointF global(QPointF hostPoint) const { return view->host()->mapToGlobal(hostPoint); }
  /// A single click: far enough from the last one in time never to make a double click.
  void click(QPointF hostPoint) {
    CoClock::advance(1000);
    for (PointerKind k : {PointerKind::down, PointerKind::up}) {
      PointerEvent e;
      e.kind = k;
      e.position = hostPoint;
      e.buttons = k == PointerKind::down ? Qt::LeftButton : Qt::NoButton;
      view->host()->dispatchPointer(e);
    }
  }
  qreal lineTop(int i) const {
    RenderEditableProxyBox *b =
        view->renderContext().boxForTextOffset(doc->root()->children()[i]->docOffset());
    return b ? b->localToHost({}).y() : -1;
  }
};

TEST_F(EditableTextTest, ShowsATenThousandLineNoteAndScrollsItWithinTheContent) {
  VxeEditableText &v = make(10000);
  const qreal max = v.scrollView()->maxScrollExtent();
  EXPECT_GT(max, 10000 * 10);
  EXPECT_EQ(v.verticalScrollBar()->maximum(), qRound(std::ceil(max)));
  viewShot(v.grab().toImage(), "editable-text-top");

  v.verticalScrollBar()->setValue(5000);
  v.host()->pump();
  EXPECT_EQ(v.scrollOffset(), 5000);
  // A drag of the bar far past the end stops at the end.
  v.verticalScrollBar()->setValue(int(max) + 100000);
  EXPECT_LE(v.scrollOffset(), max);
  EXPECT_GE(v.scrollOffset(), max - 1);
  v.host()->pump();
  viewShot(v.grab().toImage(), "editable-text-end");
}

TEST_F(EditableTextTest, AWheelNotchScrollsThroughTheAcceleration) {
  VxeEditableText &v = make(200);
  QWheelEvent wheel(QPointF(300, 200), v.host()->mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(v.host(), &wheel);
  CoClock::advance(200);
  EXPECT_EQ(v.scrollOffset(), 5 * RenderHost::kWheelNotchPx);
}

TEST_F(EditableTextTest, ClicksInTheMarginAndInAGapLandOnTheNearestLine) {
  make(5, 10);
  const qreal first = lineTop(0), second = lineTop(1);
  ASSERT_GE(first, VxeEditableText::kTopMargin);
  ASSERT_GT(second, first);
  click({100, second - 5});  // inside the 10 px gap above the second line
  EXPECT_EQ(doc->lineByPos(controller->selection().extent)->line, doc->root()->children()[0]);
  click({100, 3});  // inside the top margin
  EXPECT_EQ(doc->lineByPos(controller->selection().extent)->line, doc->root()->children()[0]);
  click({100, second + 2});
  EXPECT_EQ(doc->lineByPos(controller->selection().extent)->line, doc->root()->children()[1]);
}

TEST_F(EditableTextTest, ACentredDocumentStandsInItsBand) {
  VxeEditableText &v = make(3, 0, [](VxeController &c) {
    c.docWidth = DocWidth::of("normal");
    c.centered = true;
  });
  v.resize(1000, 400);
  QApplication::processEvents();
  v.host()->pump();
  const DocBand b = v.band();
  EXPECT_EQ(b.width, 700);
  EXPECT_EQ(b.left, (v.host()->width() - 700) / 2.0);
  RenderEditableProxyBox *line = v.renderContext().boxForTextOffset(0);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->localToHost({}).x(), b.left);
  viewShot(v.grab().toImage(), "editable-text-centred");
}

TEST_F(EditableTextTest, TypedKeysGoThroughTheConnectionIntoTheDocumentWithUndo) {
  VxeEditableText &v = make(3);
  controller->updateSelection(TextSelection::collapsed(2));
  ASSERT_TRUE(takeKeyboardFocus(*v.host()));
  v.scopeDoKeyboardShow(true);
  ASSERT_TRUE(v.inputConnection().hasConnection());
  const size_t undoBefore = doc->undoList.size();
  QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(v.host(), &x);
  EXPECT_EQ(doc->root()->children()[0]->text(), "lixne 0");
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(3));
  EXPECT_EQ(doc->undoList.size(), undoBefore + 1);  // one key, one undo step
  v.host()->pump();                                 // the line's view shows the new text
  EXPECT_EQ(controller->plainTextEditingValue().text, "\nlixne 0\n");
  doc->actUndoCont(std::nullopt);
  EXPECT_EQ(doc->root()->children()[0]->text(), "line 0");
}

TEST_F(EditableTextTest, EscapeAndFocusLossEndACompositionWithoutText) {
  VxeEditableText &v = make(3);
  ASSERT_TRUE(takeKeyboardFocus(*v.host()));
  v.scopeDoKeyboardShow(true);
  QInputMethodEvent pre("ni", {});
  QApplication::sendEvent(v.host(), &pre);
  EXPECT_EQ(v.inputConnection().preedit(), "ni");
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(v.host(), &esc);
  EXPECT_FALSE(v.inputConnection().composing());
  QApplication::sendEvent(v.host(), &pre);
  v.focusNode().onFocusChange(false);
  EXPECT_FALSE(v.inputConnection().composing());
  EXPECT_EQ(doc->root()->children()[0]->text(), "line 0");
}

TEST_F(EditableTextTest, OverTheViewTheCursorIsTextAndLeavingClearsTheHoverLine) {
  for (bool webPage : {false, true}) {
    SCOPED_TRACE(webPage ? "a web page" : "a note");
    VxeEditableText &v = make(3, 0, [webPage](VxeController &c) { c.isWebPage = webPage; });
    controller->hoverSet(doc->root()->children()[1]);
    v.host()->dispatchPointer({.kind = PointerKind::hover, .position = {100, 300}});  // below the lines
    EXPECT_TRUE(v.pointerInside());
    EXPECT_EQ(v.host()->testAttribute(Qt::WA_SetCursor), !webPage);
    if (!webPage) {
      EXPECT_EQ(v.host()->cursor().shape(), Qt::IBeamCursor);
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(v.host(), &leave);
    EXPECT_FALSE(v.pointerInside());
    EXPECT_EQ(doc->hoverLine, nullptr);
  }
}

// The wheel acceleration takes the viewport's wheel before the area; a wheel that reached the
// area's own handling all the same scrolls only while user scrolling is let in.
TEST_F(EditableTextTest, TheAreasOwnWheelScrollsOnlyWhileTheAccelerationLetsUserScrollingIn) {
  struct Area : VxeEditableText {
    using VxeEditableText::viewportEvent;
    using VxeEditableText::VxeEditableText;
  };
  load(viewLinesRoot(200));
  auto *area = new Area(scope.get(), VxeEditableText::Options{}, plainColumn());
  view.reset(area);
  area->resize(600, 400);
  area->host()->resize(600, 400);
  area->host()->pump();
  auto wheel = [&] {
    QWheelEvent e({10, 10}, area->mapToGlobal(QPointF(10, 10)), {}, {0, -120}, Qt::NoButton, {},
                  Qt::NoScrollPhase, false);
    area->viewportEvent(&e);
    return area->scrollOffset();
  };
  EXPECT_EQ(wheel(), 0);
  WheelAccel::pointerDown(true);
  EXPECT_GT(wheel(), 0);
  WheelAccel::pointerDown(false);
}

// The overlay bar of a document, Qt's bar of a one-line field, none without scrolling.
TEST_F(EditableTextTest, EachKindOfViewHasItsScrollBar) {
  struct Case {
    const char *what;
    VxeOperMode mode;
    bool noScroll;
    bool overlayBar;
    Qt::ScrollBarPolicy policy;
  };
  for (const Case &c : {Case{"a document", VxeOperMode::group, false, true, Qt::ScrollBarAlwaysOff},
                        Case{"a one-line field", VxeOperMode::single, false, false, Qt::ScrollBarAsNeeded},
                        Case{"no scrolling", VxeOperMode::group, true, false, Qt::ScrollBarAlwaysOff}}) {
    SCOPED_TRACE(c.what);
    load(viewLinesRoot(1), [&](VxeController &ctl) { ctl.operMode = c.mode; });
    view = std::make_unique<VxeEditableText>(scope.get(), VxeEditableText::Options{.noScroll = c.noScroll},
                                             plainColumn());
    EXPECT_EQ(view->scrollbar() != nullptr, c.overlayBar);  // the overlay bar hides the area's
    EXPECT_EQ(view->verticalScrollBarPolicy(), c.policy);
    closeView();
  }
}

TEST_F(EditableTextTest, AFocusedViewAsksToBeKeptAlive) {
  VxeEditableText &v = make(3);
  ASSERT_TRUE(takeKeyboardFocus(v));  // the area hands its focus to the render host
  EXPECT_EQ(QApplication::focusWidget(), v.host());
  EXPECT_TRUE(v.wantKeepAlive());
  std::vector<bool> told;
  QObject::connect(&v, &VxeEditableText::keepAliveChanged, [&](bool keep) { told.push_back(keep); });
  focusNode.unfocus();
  EXPECT_FALSE(v.wantKeepAlive());
  focusNode.requestFocus(v.host());
  EXPECT_TRUE(v.wantKeepAlive());
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

TEST_F(EditableTextTest, TheBarsScrollEventsReachTheController) {
  struct Recorder : VxeController {
    using VxeController::VxeController;
    void onCoScrollEvent(const CoScrollMetrics &m) override { seen.push_back(m.pixels); }
    std::vector<double> seen;
  };
  Recorder *recorder = nullptr;
  load(viewLinesRoot(200), {}, [&](VxeDocUi *d) {
    auto r = std::make_unique<Recorder>(d, InterfaceMode::mouse, ControllerOpt{.useVx = false});
    r->useVx = false;
    recorder = r.get();
    return r;
  });
  VxeEditableText &v = open(plainColumn());
  recorder->seen.clear();
  v.verticalScrollBar()->setValue(300);
  ASSERT_FALSE(recorder->seen.empty());
  EXPECT_EQ(recorder->seen.back(), 300);
}

TEST_F(EditableTextTest, AShortNoteInDynamicModeShowsEveryLineFromTheFirstFrame) {
  load(viewLinesRoot(10, true), [](VxeController &c) { c.dynamicMode = true; });
  open(plainGroups());
  for (VxeLine *l : doc->root()->children())
    EXPECT_TRUE(static_cast<VxeLineUi *>(l)->paraKey.current()) << l->text().toStdString();
}

// A key, keys typed one by one until the line wraps, and a commit that wraps the line, in a note
// of group views (each line's group is a layer): the frame repaints the typed line alone while
// its height stays, the whole view once it grows, and what it shows equals a view opened anew on
// the edited note.
TEST_F(EditableTextTest, AnEditRepaintsItsLineAndTheFrameEqualsAFreshView) {
  const QString wrap = QString("wrapping text ").repeated(12);
  enum class Edit { key, keysPastTheEdge, commit };
  for (Edit edit : {Edit::key, Edit::keysPastTheEdge, Edit::commit}) {
    const bool grows = edit != Edit::key;
    SCOPED_TRACE(edit == Edit::key      ? "one key"
                 : edit == Edit::commit ? "a commit that wraps"
                                        : "keys that wrap");
    // The keys go to the editor's own paragraph views, which lay out the text inside the line's
    // prefix and controls.
    auto builder = [&] { return edit == Edit::keysPastTheEdge ? vxeDocumentColumn() : plainGroups(); };
    load(viewLinesRoot(40, true), [](VxeController &c) { c.dynamicMode = true; });
    VxeEditableText &v = open(builder());
    controller->updateSelection(TextSelection::collapsed(3));
    ASSERT_TRUE(takeKeyboardFocus(*v.host()));
    v.scopeDoKeyboardShow(true);
    v.host()->pump();
    auto *line = static_cast<VxeLineUi *>(doc->root()->children()[0]);
    auto *group = dynamic_cast<RenderBox *>(line->groupKey.current());
    ASSERT_TRUE(group);
    const QRect before = QRectF(group->localToHost({}), group->size()).toAlignedRect();
    auto key = [&] {
      QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
      QApplication::sendEvent(v.host(), &x);
      v.host()->pump();
    };
    if (edit == Edit::commit) {
      QInputMethodEvent commit;
      commit.setCommitString(wrap);
      QApplication::sendEvent(v.host(), &commit);
      v.host()->pump();
    } else if (edit == Edit::keysPastTheEdge) {
      // Each key but the last keeps the line on one row.
      for (int i = 0; i < 400 && group->size().height() == before.height(); ++i) key();
    } else {
      key();
    }
    ASSERT_EQ(group->size().height() > before.height(), grows);
    if (grows)
      EXPECT_EQ(v.host()->lastDamage(), QRegion(v.host()->rect()));
    else
      EXPECT_EQ(v.host()->lastDamage(), QRegion(before));
    const QImage kept = v.host()->frame();

    ViewFixture fresh;
    Json root = viewLinesRoot(40, true);
    root["l"][0]["c"] = Json::array({line->text().toStdString()});
    fresh.load(root, [](VxeController &c) { c.dynamicMode = true; });
    VxeEditableText &f = fresh.open(builder());
    fresh.controller->updateSelection(controller->selection());
    ASSERT_TRUE(takeKeyboardFocus(*f.host()));
    f.host()->pump();
    EXPECT_EQ(kept, f.host()->frame());
    fresh.close();
  }
}

/// A note of `n` lines of code, all in one code box of `lang` (the first line's uid is 2).
Json codeCellRoot(int n) {
  Json root{{"u", 1}, {"c", Json::array({""})}, {"l", Json::array()}};
  for (int i = 0; i < n; ++i)
    root["l"].push_back(
        {{"u", i + 2}, {"c", Json::array({"value_" + std::to_string(i) + " = area(radius)"})}});
  return root;
}
void putInCodeBox(VxeDoc &doc, int n, const std::string &lang) {
  VxeLine *cell = codeBoxSet(doc.lineByUid(2), 0, lang)->parent();
  for (int i = 1; i < n; ++i)
    doc.lineByUid(i + 2)->opChangeParent(cell, doc.genUndoUid(), int(cell->children().size()));
}

// Keys typed into a line of a code cell rebuild that line's text view alone, inside its kept
// paragraph view, as in plain text; the key that wraps the line grows the cell with it, and the
// frame then equals a view opened anew on the edited note.
TEST_F(EditableTextTest, KeysInACodeCellRebuildTheirLineAloneAndTheCellGrowsWithIt) {
  constexpr int kLines = 100;
  auto setup = [](VxeController &c) { c.dynamicMode = true; };
  load(codeCellRoot(kLines), setup);
  putInCodeBox(*doc, kLines, "cobol");  // not highlighted: what the frame shows waits for nothing
  VxeEditableText &v = open(vxeDocumentColumn(), {600, 500});
  auto *typed = static_cast<VxeLineUi *>(doc->lineByUid(5));
  controller->updateSelection(TextSelection::collapsed(typed->docOffset() + 3));
  ASSERT_TRUE(takeKeyboardFocus(*v.host()));
  v.scopeDoKeyboardShow(true);
  v.host()->pump();
  auto *cell = static_cast<VxeLineUi *>(typed->parent());
  ASSERT_TRUE(typed->paraKey.current() && cell->blockKey && cell->blockKey->current());
  const BoxPtr<RenderBox> para(typed->paraKey.current()->renderBox());
  const qreal lineH = para->size().height();
  RenderBox *cellView = cell->blockKey->current()->renderBox();
  const qreal cellH = cellView->size().height();
  for (int i = 0; i < 400 && para && para->size().height() == lineH; ++i) {
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(v.host(), &x);
    v.host()->pump();
  }
  ASSERT_TRUE(para) << "a key rebuilt the line's group";
  ASSERT_GT(para->size().height(), lineH) << typed->text().toStdString();
  EXPECT_EQ(cellView->size().height() - cellH, para->size().height() - lineH);
  const QImage kept = v.host()->frame();

  ViewFixture fresh;
  Json root = codeCellRoot(kLines);
  root["l"][3]["c"] = Json::array({typed->text().toStdString()});
  fresh.load(root, setup);
  putInCodeBox(*fresh.doc, kLines, "cobol");
  VxeEditableText &f = fresh.open(vxeDocumentColumn(), {600, 500});
  fresh.controller->updateSelection(controller->selection());
  ASSERT_TRUE(takeKeyboardFocus(*f.host()));
  f.scopeDoKeyboardShow(true);
  f.host()->pump();
  EXPECT_EQ(kept, f.host()->frame());
  fresh.close();
}

// In dynamic mode most lines have no view: a line's place comes from the view that holds it (an
// empty box of hidden lines and the run's height index, or a hidden ancestor's box), and is
// where its own view lands once built. The scroll bar marks them there.
TEST_F(EditableTextTest, AnUnbuiltLinesPlaceIsWhereItsViewLands) {
  Json root = viewLinesRoot(3000, /*paragraphs*/ true);
  Json nested = Json::array();
  for (int uid : {9000, 9001}) nested.push_back(Json{{"u", uid}, {"c", {"nested"}}, {"a", {{"p", 1}}}});
  root["l"][2000]["l"] = nested;  // the line of uid 2002 holds two lines
  load(root, [](VxeController &c) { c.dynamicMode = true; });
  VxeEditableText &v = open(plainGroups());
  auto docY = [&](VxeLine *l) {
    const std::optional<qreal> top = lineTopInHost(static_cast<VxeLineUi *>(l), v.host());
    return top ? *top + v.scrollView()->scrollOffset() : -1;
  };
  for (qint64 uid : {3, 1002, 2002, 9001, 3001}) {
    SCOPED_TRACE(uid);
    VxeLine *l = doc->lineByUid(uid);
    const bool built = static_cast<VxeLineUi *>(l)->lineKey.current();
    EXPECT_EQ(built, uid == 3);
    const qreal before = docY(l);
    ASSERT_GE(before, 0);
    v.groupShow(l);
    v.host()->pump();
    ASSERT_TRUE(static_cast<VxeLineUi *>(l)->lineKey.current());
    EXPECT_NEAR(docY(l), before, 5);  // an unbuilt line's place is its group's, the gap above it included
  }

  // The bar's marks: the focus line's alone, then a search hit far down at its line's place.
  const QSizeF bar(8, v.host()->height());
  EXPECT_EQ(v.scrollbarMarksFor(bar).size(), 1u);
  VxeLine *hit = doc->lineByUid(2502);
  doc->markingAdd(static_cast<VxeLineUi *>(hit), MarkingType::find);
  const std::vector<ScrollMark> marks = v.scrollbarMarksFor(bar);
  ASSERT_EQ(marks.size(), 2u);
  const qreal scale = bar.height() / (v.scrollView()->maxScrollExtent() + v.host()->height());
  EXPECT_EQ(marks[0].rect.top(), std::round(docY(hit) * scale));
}

// The bar keeps its marks while nothing moves, and they follow their lines when the content is
// laid out anew, also when its height stays (a line broken above the marked one, the last line
// joined into it).
TEST_F(EditableTextTest, MarksFollowTheirLinesAfterALayout) {
  load(viewLinesRoot(10));
  VxeEditableText &v = open(plainGroups());
  VxeLine *marked = doc->root()->children()[8];
  doc->markingAdd(static_cast<VxeLineUi *>(marked), MarkingType::find);
  const QSizeF bar(8, v.host()->height());
  const qreal before = v.scrollbarMarksFor(bar).front().rect.top();
  const qreal extent = v.scrollView()->maxScrollExtent();
  controller->updateSelection(TextSelection::collapsed(0));
  controller->replaceText(1, 0, "\n", {.inSelection = TextSelection::collapsed(2)});
  controller->updateSelection(TextSelection::collapsed(doc->root()->children().back()->docOffset()));
  controller->keyBackspace();
  v.host()->pump();
  ASSERT_EQ(doc->root()->children().size(), 10u);
  ASSERT_EQ(doc->root()->children()[9], marked);
  EXPECT_EQ(v.scrollView()->maxScrollExtent(), extent);
  EXPECT_GT(v.scrollbarMarksFor(bar).front().rect.top(), before + 10);
}

TEST(ScrollbarMarks, TheDefaultHostShowsOnlySearchHitsAndTheFocusLine) {
  const std::vector<ScrollMarkInput> marks{
      {MarkingType::modified, 100}, {MarkingType::find, 500}, {MarkingType::inprogress, 900}};
  // bar 400 high over a document of 1000 px total: a y maps at 0.4.
  const ScrollMarkBar bar{400, 600, 400, 390, 8};
  auto out = scrollbarMarks(marks, bar, ScrollMarkHost{}, std::nullopt);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], (ScrollMark{QRectF(390, 200, 8, 5), QColor(76, 175, 80, 100)}));
  EXPECT_EQ(scrollbarFocusMark(250, bar, !out.empty()),
            (ScrollMark{QRectF(390, 100, 8, 5), QColor(158, 158, 158, 255)}));

  const ScrollMarkHost designer{true, true, true, true};
  out = scrollbarMarks(marks, bar, designer,
                       std::set<MarkingType>{MarkingType::modified, MarkingType::inprogress});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].rect, QRectF(390, 40, 5, 5));
  EXPECT_EQ(out[1].rect, QRectF(393, 360, 5, 5));
  out = scrollbarMarks({}, ScrollMarkBar{400, 0, 400, 390, 8}, ScrollMarkHost{}, std::nullopt);
  EXPECT_EQ(scrollbarFocusMark(0, bar, !out.empty()).color.alpha(), 100);  // the focus mark alone is faint
}

// Marks of many lines on one pixel row are painted once, and look as their stack did: a paint
// costs the rows of the bar, not the marked lines.
TEST(ScrollbarMarks, MarksOnOneRowMergeIntoOneOfTheirStackedOpacity) {
  const ScrollMarkBar bar{400, 600, 400, 390, 8};  // a y maps at 0.4
  const ScrollMarkHost designer{true, true, true, true};
  std::vector<ScrollMarkInput> marks;
  for (qreal y : {100.0, 100.4, 101.0, 100.9}) marks.push_back({MarkingType::find, y});  // all on row 40
  marks.push_back({MarkingType::modified, 100});  // another kind on that row stays apart
  marks.push_back({MarkingType::find, 500});
  const std::vector<ScrollMark> merged = scrollbarMarks(marks, bar, designer, std::nullopt);
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].rect, QRectF(390, 40, 8, 5));
  EXPECT_EQ(merged[1].rect, QRectF(390, 40, 5, 5));
  EXPECT_EQ(merged[2].color.alpha(), 100);

  auto paint = [&](const std::vector<ScrollMark> &list) {
    QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    for (const ScrollMark &m : list) p.fillRect(m.rect, m.color);
    return img;
  };
  std::vector<ScrollMark> layered;  // every marking on its own, as painted before the merge
  for (const ScrollMarkInput &m : marks) {
    std::vector<ScrollMark> one = scrollbarMarks({m}, bar, designer, std::nullopt);
    layered.insert(layered.end(), one.begin(), one.end());
  }
  const QImage want = paint(layered), got = paint(merged);
  for (QPoint at : {QPoint(391, 41), QPoint(396, 42), QPoint(391, 201)}) {
    SCOPED_TRACE(at.x() * 1000 + at.y());
    const QColor a = want.pixelColor(at), b = got.pixelColor(at);
    EXPECT_NEAR(a.red(), b.red(), 3);
    EXPECT_NEAR(a.green(), b.green(), 3);
    EXPECT_NEAR(a.blue(), b.blue(), 3);
  }
}

TEST(DocBand, WidthsPaddingAndCentring) {
  const DocWidth inf = DocWidth::of("infinite"), normal = DocWidth::of("normal"), wide = DocWidth::of("wide");
  const DocPadding compact = DocPadding::of("compact"), pad = DocPadding::of("normal");
  EXPECT_EQ(docBandLayout(1000, inf, compact, true, false, false), (DocBand{0, 1000, std::nullopt}));
  EXPECT_EQ(docBandLayout(1000, inf, pad, true, false, false), (DocBand{30, 970, std::nullopt}));
  EXPECT_EQ(docBandLayout(1000, normal, pad, false, false, false), (DocBand{30, 970, std::nullopt}));
  EXPECT_EQ(docBandLayout(1000, normal, compact, true, false, false),
            (DocBand{150, 700, QRectF(104, 0, 780, 0)}));
  EXPECT_EQ(docBandLayout(1400, wide, compact, true, false, true), (DocBand{100, 1200, std::nullopt}));
  EXPECT_EQ(docBandLayout(1000, wide, compact, true, true, false), (DocBand{0, 1000, std::nullopt}));
}

}  // namespace
