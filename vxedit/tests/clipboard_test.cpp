// Copy, cut and paste against the offscreen system clipboard: the editor's own copies of part of
// a line, of lines and of groups rebuilt exactly, foreign HTML, Shift for plain text, image
// bytes for the host, the refusals, fresh uids for repeated pastes, and the log kept free of
// pasted content.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "cobase/errormsg.h"
#include "testing/test_log.h"
#include "vxdoc/core/line.h"
#include "vxdoc/tests/grid1_test_util.h"
#include "vxedit/commands/clip_share.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/tests/commands_fixture.h"

namespace {

using A = VxeAction;

class ClipboardTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    g_clip() = ClipShare{};
    QGuiApplication::clipboard()->clear();
  }
  /// Puts what another program copied on the clipboard.
  static void foreignCopy(const QString &text, const QString &html = {}, const QByteArray &png = {}) {
    auto *data = new QMimeData;
    if (!text.isNull()) data->setText(text);
    if (!html.isEmpty()) data->setHtml(html);
    if (!png.isEmpty()) data->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(data);
  }
  QStringList rootTexts() const {
    QStringList out;
    for (VxeLine *l : doc->root()->children()) out << l->text();
    return out;
  }
  /// Every uid of the main tree is there once.
  void expectUidsUnique() {
    std::set<qint64> seen;
    doc->root()->lineVisit([&](VxeLine *l) {
      EXPECT_TRUE(seen.insert(l->uid).second) << "uid " << l->uid << " twice";
      return true;
    });
  }
};

TEST_F(ClipboardTest, PartOfALinePastesItsExactRunsAndMarkers) {
  Json root = lines({"", "xy"});
  root["l"][0]["c"] =
      Json::array({Json{{"ty", "fb"}, {"v", "b"}}, "hello", Json{{"ty", "fb"}, {"v", ""}}, " world"});
  make(root);
  rangeOver(line(2), 0, line(2), 5);
  EXPECT_TRUE(run(A::clipCopy));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello");
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasHtml());
  caretIn(line(3), 1);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::clipPaste)); });
  EXPECT_EQ(line(3)->text(), "xhelloy");
  EXPECT_EQ(line(3)->styleGetRange(1, 5, "fb"), "b");
  EXPECT_EQ(style(line(3), 6, "fb"), "");
}

TEST_F(ClipboardTest, ThreeLinesIntoALineWithChildrenSplitItAroundThem) {
  Json root = lines({"a1", "b2", "c3", "dXY"});
  root["l"][3]["l"] = Json::array({Json{{"u", 9}, {"a", {{"p", 1}}}, {"c", {"e"}}}});
  make(root);
  rangeOver(line(2), 0, line(4), 2);
  EXPECT_TRUE(run(A::clipCopy));
  caretIn(line(5), 1);
  expectOneStep(*doc, [&] {
    EXPECT_TRUE(run(A::clipPaste));
    VxeLine *last = doc->root()->last();
    EXPECT_EQ(caret(), last->docOffset() + 2) << "the caret stands before the text that followed it";
  });
  EXPECT_EQ(rootTexts(), (QStringList{"a1", "b2", "c3", "da1", "b2", "c3XY"}));
  VxeLine *last = doc->root()->last();
  ASSERT_EQ(last->childrenCount(), 1);
  EXPECT_EQ(last->first()->uid, 9) << "the former children go to the last pasted line";
  expectUidsUnique();
}

TEST_F(ClipboardTest, AGroupPastedIntoAnEmptyLineTakesItsPlace) {
  Json root = lines({"g", "", "z"});
  root["l"][0]["l"] = Json::array({Json{{"u", 9}, {"a", {{"p", 1}}}, {"c", {"h"}}}});
  make(root);
  caretIn(line(2), 0);
  EXPECT_FALSE(run(A::copyGroup)) << "the key travels on";
  EXPECT_EQ(g_clip().kind, ClipActType::group);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "g\nh\n");
  const QString html = QGuiApplication::clipboard()->mimeData()->html();
  EXPECT_TRUE(html.contains('g') && html.contains('h')) << "the HTML holds the line and its descendants";
  g_clip() = ClipShare{};
  EXPECT_TRUE(run(A::clipCopy));
  EXPECT_EQ(g_clip().kind, ClipActType::group) << "a copy without a range copies the caret's group";
  caretIn(line(3), 0);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::clipPaste)); });
  EXPECT_EQ(rootTexts(), (QStringList{"g", "g", "z"}));
  VxeLine *copy = doc->root()->children()[1];
  EXPECT_NE(copy->uid, 2);
  ASSERT_EQ(copy->childrenCount(), 1);
  EXPECT_EQ(copy->first()->text(), "h");
  EXPECT_EQ(caret(), copy->docOffset());
  expectUidsUnique();
}

TEST_F(ClipboardTest, APasteOverARangeReplacesItInOneStep) {
  make(lines({"a1", "b2", "over this"}));
  rangeOver(line(2), 0, line(3), 2);
  EXPECT_TRUE(run(A::clipCopy));
  rangeOver(line(4), 0, line(4), 4);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::clipPaste)); });
  EXPECT_EQ(rootTexts(), (QStringList{"a1", "b2", "a1", "b2 this"}));
}

TEST_F(ClipboardTest, ForeignHtmlOverARangeReplacesItInOneStep) {
  make(lines({"keep over this"}));
  rangeOver(line(2), 5, line(2), 9);
  foreignCopy("bold", "<b>bold</b>");
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::clipPaste)); });
  EXPECT_EQ(line(2)->text(), "keep bold this");
}

TEST_F(ClipboardTest, ALineCopyPastesAsANewLineBeforeALineWithText) {
  make(lines({"abc", "xyz"}));
  caretIn(line(2), 1);
  EXPECT_FALSE(run(A::copyLine));
  caretIn(line(3), 0);
  expectOneStep(*doc, [&] { EXPECT_NO_THROW(controller->clipboardPaste()); });
  EXPECT_EQ(rootTexts(), (QStringList{"abc", "abc", "xyz"}));
  expectUidsUnique();
}

TEST_F(ClipboardTest, ACutGroupPastedTwiceGivesTheSecondPasteFreshUids) {
  Json root = lines({"g", "x"});
  root["l"][0]["l"] = Json::array({Json{{"u", 9}, {"a", {{"p", 1}}}, {"c", {"h"}}}});
  make(root);
  caretIn(line(2), 0);
  EXPECT_TRUE(run(A::cutGroup));
  EXPECT_FALSE(line(2));
  caretIn(line(3), 0);
  controller->clipboardPaste();
  QCoreApplication::processEvents();
  ASSERT_TRUE(line(2)) << "the first paste gives the cut lines back their uids";
  caretIn(line(3), 0);
  EXPECT_NO_THROW(controller->clipboardPaste());
  QCoreApplication::processEvents();
  EXPECT_EQ(rootTexts(), (QStringList{"g", "g", "x"}));
  expectUidsUnique();
}

TEST_F(ClipboardTest, PastedLinesTakeTheirFreshUidsInDocumentOrder) {
  Json root = lines({"a", "b", "c", "dXY"});
  root["l"][0]["l"] = Json::array({Json{{"u", 9},
                                        {"a", {{"p", 1}}},
                                        {"c", {"a1"}},
                                        {"l", {Json{{"u", 10}, {"a", {{"p", 1}}}, {"c", {"a11"}}}}}},
                                   Json{{"u", 11}, {"a", {{"p", 1}}}, {"c", {"a2"}}}});
  make(root);
  rangeOver(line(2), 0, line(4), 1);
  EXPECT_TRUE(run(A::clipCopy));
  caretIn(line(5), 1);
  EXPECT_TRUE(run(A::clipPaste));
  // The pasted lines follow the line pasted into, which keeps its uid.
  VxeLine *into = line(5);
  ASSERT_TRUE(into);
  EXPECT_EQ(into->text(), "da");
  QStringList texts;
  std::vector<qint64> uids;
  for (VxeLine *l = into->lineNext(); l; l = l->lineNext()) {
    texts << l->text();
    uids.push_back(l->uid);
  }
  EXPECT_EQ(texts, (QStringList{"a1", "a11", "a2", "b", "cXY"}));
  for (size_t i = 0; i < uids.size(); ++i) {
    EXPECT_GT(uids[i], 11) << "a fresh uid";
    if (i > 0)
      EXPECT_GT(uids[i], uids[i - 1]) << "depth first, in document order: " << texts[int(i)].toStdString();
  }
  expectUidsUnique();
}

TEST_F(ClipboardTest, ShiftTakesThePlainTextOfForeignHtml) {
  make(lines({"ab"}));
  caretIn(line(2), 1);
  foreignCopy("plain", "<b>bold</b>");
  controller->keyStatus.shift = true;
  EXPECT_TRUE(run(A::clipPaste));
  EXPECT_EQ(line(2)->text(), "aplainb");
  EXPECT_EQ(caret(), line(2)->docOffset() + 6);

  controller->keyStatus.shift = false;
  make(lines({"ab"}));
  caretIn(line(2), 1);
  EXPECT_TRUE(run(A::clipPaste));
  EXPECT_TRUE(line(2)->text().contains("bold")) << line(2)->text().toStdString();
}

TEST_F(ClipboardTest, PastedHtmlNeverReachesTheLog) {
  make(lines({"ab"}));
  caretIn(line(2), 1);
  foreignCopy("secret words", "<p>secret words</p>");
  CaptureCl capture;
  EXPECT_TRUE(run(A::clipPaste));
  EXPECT_TRUE(line(2)->text().contains("secret"));
  EXPECT_FALSE(capture.console.contains("secret"));
  EXPECT_FALSE(capture.lines.join('\n').contains("secret"));
}

class ImageHost : public VxeTunnel {
 public:
  QByteArray received;
  QCoro::Task<> fileInsertData(VxeController *, QByteArray bytes) override {
    received = bytes;
    co_return;
  }
};

TEST_F(ClipboardTest, AnImageGoesToTheHostAndTheDocumentStaysAsItWas) {
  make(lines({"ab"}));
  caretIn(line(2), 1);
  auto host = std::make_unique<ImageHost>();
  ImageHost *seen = host.get();
  VxeTunnel::install(std::move(host));
  foreignCopy(QString(), {}, QByteArray("\x89PNG-bytes", 10));
  const Json before = stored(*doc);
  EXPECT_TRUE(run(A::clipPaste));
  EXPECT_EQ(seen->received, QByteArray("\x89PNG-bytes", 10));
  EXPECT_EQ(stored(*doc), before);
  EXPECT_FALSE(controller->clipReader) << "the reader goes when the paste ends";
  VxeTunnel::install(nullptr);
}

TEST_F(ClipboardTest, RefusalsSayWhyAndChangeNothing) {
  GridMaker m;
  make(m.root({grid1Block(m, 2, 2, {}, true), m.line("two"), m.line("lines")}));
  VxeLine *block = doc->root()->children()[1];
  VxeLine *two = doc->root()->children()[2];
  rangeOver(two, 0, two->siblingNext(), 2);
  EXPECT_TRUE(run(A::clipCopy));
  caretIn(block->last(), 1);  // the grid's caption line
  try {
    controller->clipboardPaste();
    ADD_FAILURE() << "pasted into a caption";
  } catch (const ErrorMsg &e) {
    EXPECT_EQ(e.message(), "Multiple line can not be pasted into table title or desc line.");
  }

  VxeLine *first = block->first()->first(), *last = block->children()[1]->children()[1];
  caretIn(first->first(), 0);
  controller->selCells = SelCells{block, first, last};
  controller->setSelectionRaw(TextSelection{first->first()->docOffset(), last->first()->docOffset() + 1});
  try {
    controller->clipboardCopy({.cut = true});
    ADD_FAILURE() << "cut cells";
  } catch (const ErrorMsg &e) {
    EXPECT_EQ(e.message(), "Cut operation on cells is not supported now.");
  }
  controller->clipboardCopy();
  EXPECT_EQ(g_clip().lines, Json::array()) << "a copy of cells keeps their text only";
  EXPECT_TRUE(g_clip().text->contains("0.0"));
}

}  // namespace
