#include <gtest/gtest.h>

#include <QGuiApplication>

#include "render_fixture.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/paragraph.h"

namespace {

const VxePosLen::List kCodeCd = {{2, 2}};  // "ab" then the code run "cd"

TEST(PosLen, PlaceholderFunctionsOnARunOfTwoAfterTwoCharacters) {
  struct Case {
    const char *fn;
    qint64 in, out;
  };
  for (const Case &c :
       {Case{"minus2", 4, 3}, Case{"minus2", 2, 2}, Case{"minus2", 3, 3}, Case{"minus3f", 2, 2},
        Case{"minus3f", 4, 3}, Case{"minus3f", 3, 2}, Case{"minus3b", 2, 3}, Case{"minus3b", 3, 3},
        Case{"minus3b", 1, 1}, Case{"minus", 3, 2}, Case{"minus", 1, 1}, Case{"correction2", 3, 4},
        Case{"correction2", 2, 2}}) {
    const std::string fn = c.fn;
    const qint64 got = fn == "minus2"    ? VxePosLen::minus2(kCodeCd, c.in)
                       : fn == "minus3f" ? VxePosLen::minus3(kCodeCd, c.in, true)
                       : fn == "minus3b" ? VxePosLen::minus3(kCodeCd, c.in, false)
                       : fn == "minus"   ? VxePosLen::minus(kCodeCd, c.in)
                                         : VxePosLen::correction2(kCodeCd, c.in);
    EXPECT_EQ(got, c.out) << c.fn << "(" << c.in << ")";
  }
}

TEST(Para2Plain, InsideATabLandsBehindItAndOnAPlaceholderBehindTheRun) {
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(para2plain("\tab", r, nullptr), 1) << r;
  EXPECT_EQ(para2plain("\tab", 0, nullptr), 0);
  EXPECT_EQ(para2plain("\tab", 5, nullptr), 2);
  EXPECT_EQ(para2plain("abcd", 3, &kCodeCd), 4);
  EXPECT_EQ(para2plain("abcd", 2, &kCodeCd), 2);
  EXPECT_EQ(para2plain("abcd", 999, &kCodeCd), 4);  // never past the text
}

TEST(MergeTextBox, OneRowIsOneRectangle) {
  EXPECT_FALSE(mergeTextBox({}).has_value());
  const auto one = mergeTextBox({QRectF(0, 0, 5, 10), QRectF(5, 0, 7, 12), QRectF(0, 12, 4, 10)});
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, (std::vector<QRectF>{QRectF(0, 0, 12, 12), QRectF(0, 12, 4, 10)}));
}

TEST(WordBoundary, SeparatorsEndWordsAndTheIndexItselfIsNotTested) {
  EXPECT_EQ(wordBoundary("a.b", 2), (TextRange{2, 3}));
  EXPECT_EQ(wordBoundary(".bb", 1), (TextRange{1, 3}));
  EXPECT_EQ(wordBoundary("ab cd", 4), (TextRange{3, 5}));
  EXPECT_EQ(wordBoundary("", 0), (TextRange{0, 0}));
}

using Paragraph = RenderFixture;

TEST_F(Paragraph, ATabAtTheStartIsFourRenderedPositions) {
  VxeLine *line = load(R"({"l":[{"c":["x"]},{"c":["\tab"]}]})");
  line = doc.root()->children()[1];
  auto p = paragraph(line);
  const int base = line->docOffset();
  EXPECT_EQ(p->renderedText(), QStringLiteral("    ab"));
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(p->para2plainSelf(r), 1);
  EXPECT_EQ(p->para2plainSelf(0), 0);
  const QPointF afterTab = p->getOffsetForCaret({base + 1}, {});
  const QPointF afterA = p->getOffsetForCaret({base + 2}, {});
  EXPECT_GT(afterTab.x(), 0);
  EXPECT_GT(afterA.x(), afterTab.x());
  // The caret after the tab stands where the four spaces end.
  EXPECT_EQ(p->getPositionForOffset({afterTab.x() + 0.2, 5}).offset, base + 1);
  EXPECT_EQ(p->getPositionForOffset({afterTab.x() - 1, 5}).offset, base + 1);
  EXPECT_EQ(p->getPositionForOffset({0, 5}).offset, base);
}

TEST_F(Paragraph, TrailingControlsNeitherShiftTheCaretNorTakeAPosition) {
  // The same text with and without two tag buttons after it.
  VxeLine *plain = load(R"({"l":[{"c":["\tab"]},{"a":{"cls":[{"id":"t1"},{"id":"t2"}]},"c":["\tab"]}]})");
  VxeLine *tagged = doc.root()->children()[1];
  auto p = paragraph(plain), q = paragraph(tagged);
  EXPECT_EQ(q->renderedText(), QStringLiteral("    ab") + QString(2, QChar::ObjectReplacementCharacter));
  for (int i = 0; i <= 3; ++i)
    EXPECT_EQ(q->getOffsetForCaret({tagged->docOffset() + i}, {}),
              p->getOffsetForCaret({plain->docOffset() + i}, {}))
        << i;
  // Any point on or past the controls is the end of the text.
  const qreal right = q->size().width() - 1;
  EXPECT_EQ(q->getPositionForOffset({right, 5}).offset, tagged->docOffset() + 3);
  const QPointF firstTag = q->children()[0]->offset();
  EXPECT_EQ(q->getPositionForOffset(firstTag + QPointF(2, 5)).offset, tagged->docOffset() + 3);
}

TEST_F(Paragraph, ACodeRunIsOnePlaceholderAndItsExactSelectionIsNotPaintedHere) {
  VxeLine *line = load(R"({"l":[{"c":["ab",{"ty":"cd","v":"c"},"cd",{"ty":"cd","v":""}]}]})");
  auto p = paragraph(line);
  ASSERT_EQ(p->content().posLen, (VxePosLen::List{{2, 2}}));
  EXPECT_EQ(p->renderedText().size(), 3);
  EXPECT_EQ(p->children().size(), 1u);  // the run's box
  EXPECT_EQ(p->para2plainSelf(3), 4);
  EXPECT_EQ(p->para2plainSelf(2), 2);
  EXPECT_FALSE(p->getLocalSelection({2, 4}).has_value());
  const auto wider = p->getLocalSelection({1, 4});
  ASSERT_TRUE(wider);
  EXPECT_EQ(wider->base, 1);
  EXPECT_EQ(wider->extent, 3);
  // Right of everything is the line's end, behind the run.
  EXPECT_EQ(p->getPositionForOffset({p->size().width() - 1, 5}).offset, 4);
}

TEST_F(Paragraph, OffsetsFromOutsideAreClampedBeforeTheyAreMapped) {
  VxeLine *line = load(R"({"l":[{"c":["ab",{"ty":"cd","v":"c"},"cd",{"ty":"cd","v":""},"\tz"]}]})");
  auto p = paragraph(line);
  const int len = line->length();
  EXPECT_EQ(p->getOffsetForCaret({-50}, {}), p->getOffsetForCaret({0}, {}));
  EXPECT_EQ(p->getOffsetForCaret({100000}, {}), p->getOffsetForCaret({len}, {}));
  EXPECT_GT(p->getFullHeightForCaret({100000}), 0);
  EXPECT_EQ(p->getWordBoundary({100000}).end, len);
  const auto all = p->getLocalSelection({-100, 100000});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->start(), 0);
  EXPECT_EQ(p->trimSelection(*all).end(), p->renderedText().size());
  EXPECT_EQ(p->tabPlus(100000), p->tabPlus(len + 3));  // never walks past the text
  EXPECT_TRUE(p->getEndpointsForSelection({-7, -3}).empty());
  EXPECT_FALSE(p->getEndpointsForSelection({100000, 100000}).empty() &&
               p->getEndpointsForSelection({len, len}).empty());
}

TEST_F(Paragraph, CaretHeightIs16BeforeAnyLayout) {
  VxeLine *line = load(R"({"l":[{"c":["ab"]}]})");
  VxeParaContent c;
  c.line = line;
  c.len = 2;
  c.span = spanOf(line).span;
  RenderVxeParagraph p(std::move(c));
  EXPECT_EQ(p.getFullHeightForCaret({0}), 16);
  p.layout(BoxConstraints{0, 300, 0, kInfinity});
  EXPECT_GT(p.getFullHeightForCaret({0}), 10);
  EXPECT_NE(p.getFullHeightForCaret({0}), 16);
}

TEST_F(Paragraph, ACollapsedSelectionIsOneCaretBoxAndAnEmptyLinePaintsNoSelection) {
  VxeLine *line = load(R"({"l":[{"c":["abc"]},{"c":[]},{"c":["d"]}]})");
  auto p = paragraph(line);
  const auto caret = p->getEndpointsForSelection({1, 1});
  ASSERT_EQ(caret.size(), 1u);
  EXPECT_EQ(caret[0].rect.width(), 0);
  EXPECT_EQ(caret[0].rect.height(), p->getFullHeightForCaret({0}));
  VxeLine *empty = doc.root()->children()[1];
  auto e = paragraph(empty);
  const TextSelection across{0, doc.root()->children()[2]->docOffset() + 1};
  const QImage img = paintImage(60, 30, [&](QPainter &pt) {
    e->paintSelection(pt, {5, 5}, across, Qt::red, false);
  });
  EXPECT_EQ(img, paintImage(60, 30, [](QPainter &) {}));
}

TEST_F(Paragraph, LayoutWritesTheHeightAndWrapsToTheWidth) {
  VxeLine *line = load(R"({"l":[{"c":["one two three four five six seven eight nine ten"]}]})");
  auto p = paragraph(line, 1000);
  const qreal oneRow = p->size().height();
  std::vector<qreal> heights;
  p->onLaidOut = [&](qreal h) { heights.push_back(h); };
  p->layout(BoxConstraints{0, 80, 0, kInfinity});
  EXPECT_GT(p->size().height(), 2 * oneRow);
  EXPECT_EQ(p->size().width(), 80);
  ASSERT_EQ(heights.size(), 1u);
  EXPECT_EQ(heights[0], p->size().height());
  EXPECT_EQ(p->maxIntrinsicWidth(kInfinity), p->maxIntrinsicWidth(kInfinity));
  EXPECT_GT(p->maxIntrinsicWidth(kInfinity), 80);
  EXPECT_EQ(p->minIntrinsicHeight(80), p->size().height());
}

// ---- painting, into images that VX_KEEP_IMAGES keeps for looking at

// A paragraph keeps its text engine from build to build and gives it new content in place (the
// rebuild at every keystroke). What it draws, its size and its carets are a new paragraph's of
// the same content, whatever changed: a typed character, a style run coming or going, a colour
// the engine has not met, text of both directions, an inline code run and back to bare text,
// the application's font, the line's own font size.
TEST_F(Paragraph, NewContentInPlaceDrawsWhatANewParagraphDraws) {
  load(R"({"l":[{"c":["line 5 of a note"]},
                {"c":["linxe 5 of a note"]},
                {"c":["lin",{"ty":"fb","v":"b"},"xe 5",{"ty":"fb","v":""}," of a note"]},
                {"c":["linxe 5 of a note"]},
                {"c":["lin",{"ty":"fc","v":"r"},"e 5 of",{"ty":"fc","v":""}," a note"]},
                {"c":["abc \u05e9\u05dc\u05d5\u05dd def"]},
                {"c":["ab",{"ty":"cd","v":"c"},"cd",{"ty":"cd","v":""},"ef"]},
                {"c":["line 5 of a note"]}]})");
  const auto &lines = doc.root()->children();
  auto draw = [](RenderVxeParagraph &p) {
    return paintImage(420, 60, [&](QPainter &pt) { p.paint(pt, {10, 10}); });
  };
  auto kept = paragraph(lines[0]);
  std::vector<QImage> drawn{draw(*kept)};
  auto check = [&](VxeLine *line, const std::string &what) {
    kept->setContent(contentOf(line));
    kept->layout(BoxConstraints{0, 400, 0, kInfinity});
    auto fresh = paragraph(line);
    drawn.push_back(draw(*kept));
    keepImage(drawn.back(), QStringLiteral("in-place-%1").arg(drawn.size()));
    EXPECT_EQ(drawn.back(), draw(*fresh)) << what;
    EXPECT_EQ(kept->size(), fresh->size()) << what;
    for (int at = 0; at <= line->length(); ++at) {
      const TextPosition pos{line->docOffset() + at};
      EXPECT_EQ(kept->getOffsetForCaret(pos, {}), fresh->getOffsetForCaret(pos, {})) << what << " at " << at;
    }
  };
  for (size_t i = 1; i < lines.size(); ++i) check(lines[i], "line " + std::to_string(i));
  EXPECT_EQ(drawn.back(), drawn.front());  // the same text again
  const QFont appFont = QGuiApplication::font();
  QFont serif = appFont;
  serif.setFamilies({QStringLiteral("DejaVu Serif")});
  QGuiApplication::setFont(serif);
  check(lines[1], "another application font");
  QGuiApplication::setFont(appFont);
  EXPECT_NE(drawn.back(), drawn[1]);
  theme.defaultLineTheme.textStyle.fontSize = 22;
  check(lines[0], "a larger font");
  EXPECT_NE(drawn.back(), drawn.front());
}

bool isColor(const QImage &img, QPointF at, QColor c) {
  return img.pixelColor(at.toPoint()) == c;
}

TEST_F(Paragraph, SearchHighlightMarksEveryOccurrenceCaseInsensitively) {
  VxeLine *line = load(R"({"l":[{"c":["Ab xab AB"]}]})");
  auto p = paragraph(line, 200, QStringLiteral("ab"));
  const QImage img = paintImage(220, 40, [&](QPainter &pt) { p->paint(pt, {10, 10}); });
  keepImage(img, "highlight");
  const QColor blue = QColor::fromRgba(RenderVxeParagraph::kHighlight);
  int marked = 0;
  for (int at : {0, 4, 7}) {
    const qreal x1 = p->getOffsetForCaret({at}, {}).x(), x2 = p->getOffsetForCaret({at + 2}, {}).x();
    // Somewhere between the two carets, near the top (above the glyphs), is the blue rectangle.
    marked += isColor(img, {10 + (x1 + x2) / 2, 11}, blue);
    EXPECT_FALSE(isColor(img, {10 + (x1 + x2) / 2, 31}, blue)) << at;  // 20 high
  }
  EXPECT_EQ(marked, 3);
  const qreal spaceX = p->getOffsetForCaret({2}, {}).x() + 1;
  EXPECT_FALSE(isColor(img, {10 + spaceX, 11}, blue));
  auto none = paragraph(line, 200, QString());
  const QImage plain = paintImage(220, 40, [&](QPainter &pt) { none->paint(pt, {10, 10}); });
  for (int x = 0; x < 220; ++x) ASSERT_FALSE(isColor(plain, {qreal(x), 11}, blue));
}

TEST_F(Paragraph, SeparatorStrokesFollowTheAlignment) {
  struct Case {
    const char *json;
    bool before;
  };
  for (const Case c : {Case{R"({"l":[{"a":{"sp":1},"c":["mid"]}]})", false},
                       Case{R"({"l":[{"a":{"sp":1,"ha":"c"},"c":["mid"]}]})", true}}) {
    VxeDoc fresh;
    fresh.initRoot(withUids(Json::parse(c.json)), false);
    VxeLine *line = fresh.root()->children().front();
    VxeSpan s = spanOf(line);
    VxeParaContent pc;
    pc.line = line;
    pc.len = line->length();
    pc.span = s.span;
    pc.align = line->attrGetStr(LineAttr::ha) == u"c" ? Qt::AlignHCenter : Qt::AlignLeft;
    RenderVxeParagraph p(std::move(pc));
    p.layout(BoxConstraints::tightFor(200, std::nullopt));  // a line takes its row's width
    const QImage img = paintImage(200, 40, [&](QPainter &pt) { p.paint(pt, {0, 0}); });
    keepImage(img, c.before ? "separator-centre" : "separator-left");
    const int y = int(p.size().height() / 2 + 1);
    const QColor grey = QColor::fromRgba(RenderVxeParagraph::kSeparator);
    const qreal endX = p.getOffsetForCaret({line->length()}, {}).x();
    const qreal startX = p.getOffsetForCaret({0}, {}).x();
    EXPECT_TRUE(isColor(img, {endX + 8, qreal(y)}, grey));
    EXPECT_TRUE(isColor(img, {198, qreal(y)}, grey));
    EXPECT_FALSE(isColor(img, {endX + 3, qreal(y)}, grey));  // 5 px from the text
    EXPECT_EQ(isColor(img, {startX - 8, qreal(y)}, grey), c.before);
  }
}

TEST_F(Paragraph, SelectionIsGrownBy1SidewaysAnd5UpAndDown) {
  VxeLine *line = load(R"({"l":[{"c":["abcdef"]}]})");
  auto p = paragraph(line);
  const QImage img = paintImage(200, 50, [&](QPainter &pt) {
    p->paintSelection(pt, {20, 20}, {1, 3}, Qt::red, false);
  });
  keepImage(img, "selection");
  const qreal x1 = 20 + p->getOffsetForCaret({1}, {}).x(), x2 = 20 + p->getOffsetForCaret({3}, {}).x();
  const qreal h = p->getFullHeightForCaret({0});
  const qreal mid = 20 + h / 2;
  // The red area's extent, to the pixel: rows and columns that hold any red.
  int left = 999, right = -1, top = 999, bottom = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == QColor(Qt::red)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_NEAR(left, x1 - 1, 1);
  EXPECT_NEAR(right + 1, x2 + 1, 1);
  EXPECT_NEAR(top, 20 - 5, 1);
  EXPECT_NEAR(bottom + 1, 20 + h + 5, 1);
  const QImage suppressed = paintImage(200, 50, [&](QPainter &pt) {
    p->paintSelection(pt, {20, 20}, {1, 3}, Qt::red, true);
  });
  EXPECT_FALSE(isColor(suppressed, {(x1 + x2) / 2, mid}, Qt::red));
}

/// Installs a host that reports dark mode while it lives.
struct DarkHost {
  struct Dark : VxeTunnel {
    bool isDark() override { return true; }
  };
  DarkHost() { VxeTunnel::install(std::make_unique<Dark>()); }
  ~DarkHost() { VxeTunnel::install(nullptr); }
};

TEST_F(Paragraph, DecorationsWithoutColourPaintWhiteInDarkMode) {
  VxeLine *line = load(
      R"({"l":[{"c":[{"ty":"bc","v":"y"},"ab",{"ty":"bc","v":""},{"ty":"ud","v":"1"},"cd",{"ty":"ud","v":""},{"ty":"sr","v":"s"},"ef",{"ty":"sr","v":""}]}]})");
  auto p = paragraph(line);
  DarkHost dark;
  const QImage img = paintImage(200, 40, [&](QPainter &pt) {
    pt.fillRect(0, 0, 200, 40, Qt::black);
    p->paintSelection(pt, {10, 10}, {0, 0}, Qt::red, false);
  });
  keepImage(img, "decorations-dark");
  keepImage(paintImage(600, 120,
                       [&](QPainter &pt) {
                         pt.fillRect(0, 0, 600, 120, Qt::darkGray);
                         pt.scale(3, 3);
                         p->paintSelection(pt, {10, 10}, {0, 0}, Qt::red, false);
                         p->paint(pt, {10, 10});
                       }),
            "decorations-dark-large");
  const qreal h = p->getFullHeightForCaret({0});
  const qreal a = 10 + p->getOffsetForCaret({1}, {}).x();
  EXPECT_TRUE(isColor(img, {a, 10 - 0.5}, theme.bgYellow));  // the background, grown by 1
  const qreal c = 10 + p->getOffsetForCaret({3}, {}).x();
  EXPECT_EQ(img.pixelColor(QPointF(c, 10 + h - 0.2).toPoint()).lightness() > 100, true);  // white underline
  const qreal e = 10 + p->getOffsetForCaret({5}, {}).x();
  EXPECT_GT(img.pixelColor(QPointF(e, 10 + h / 2).toPoint()).lightness(), 100);  // white strikethrough
  EXPECT_LT(img.pixelColor(QPointF(e, 10 + h / 2 - 3).toPoint()).lightness(), 50);
}

}  // namespace
