// The search page over the note core's fixture (a real note store and database in a folder of
// their own): what it lists and in which order, how the keys and clicks move the selection,
// the preview, the options and the page's result.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "app/note/tests/note_core_fixture.h"
#include "app/search/search_rows.h"
#include "app/search/total_search.h"
#include "testing/contrast.h"
#include "testing/wait_for.h"
#include "vxedit/editor/editor.h"
#include "vxedit/items/icon_table.h"
#include "vxstore/setting_theme.h"

namespace {

class TotalSearchTest : public NoteCoreTest {
 protected:
  void SetUp() override {
    NoteCoreTest::SetUp();
    if (HasFatalFailure()) return;
    page = std::make_unique<TotalSearch>();
    page->resize(900, 700);
    page->show();
    QObject::connect(page.get(), &TotalSearch::finished, [this](const QVariant &r) { results.push_back(r); });
  }
  void TearDown() override {
    page.reset();
    NoteCoreTest::TearDown();
  }

  /// waitFor with the clock moving on 10 ms a round, for the editor's timers.
  static bool waitTicking(const std::function<bool()> &done) {
    return waitFor([&] {
      CoClock::advance(10);
      return done();
    });
  }
  /// A stored note; the clock moves on a minute first, so later notes are newer.
  NoteItem::Ptr note(const QString &name, const QStringList &texts) {
    CoClock::advance(60'000);
    return storedNote(name, texts);
  }
  void search(const QString &text) {
    page->setSearchText(text);
    runTask(page->runSearch());
  }
  /// Each group as "name:line texts|..." in the page's order.
  QStringList groups() const {
    QStringList out;
    for (const MySearchGroup &g : page->resultGroups()) {
      QStringList lines;
      for (const MySearchLine &l : g.lines) lines << l.text;
      out << g.found->name + ":" + lines.join('|');
    }
    return out;
  }
  std::pair<int, int> selection() const { return {page->selectedGroup(), page->selectedLine()}; }

  std::unique_ptr<TotalSearch> page;
  std::vector<QVariant> results;
};

TEST_F(TotalSearchTest, NamedNotesComeFirstThenTheNotesWithFoundLinesNewestFirst) {
  NoteItem::Ptr oldCat = note("Old CAT", {"a cat sat"});
  NoteItem::Ptr lines = note("lines", {"cat one", "dog", "Cat two"});
  NoteItem::Ptr newest = note("newest", {"the cat"});
  NoteItem::Ptr nameOnly = note("catalogue", {"nothing here"});
  note("dog only", {"woof"});

  search("cAt");
  EXPECT_EQ(groups(), (QStringList{"catalogue:", "Old CAT:", "newest:the cat", "lines:cat one|Cat two",
                                   "Old CAT:a cat sat"}));
  // The first group is selected, without a line when it has none.
  EXPECT_EQ(selection(), std::make_pair(0, -1));

  // One tile per group holding its first line, one per further line.
  QStringList tiles;
  for (QWidget *w : page->list->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (w->objectName().startsWith("totalSearch/") && w->objectName() != "totalSearch/divider")
      tiles << w->objectName();
  EXPECT_EQ(tiles, (QStringList{"totalSearch/group", "totalSearch/group", "totalSearch/line/the cat",
                                "totalSearch/line/cat one", "totalSearch/line/Cat two",
                                "totalSearch/line/a cat sat"}));
  auto *row = page->tileOf(3, 0)->findChild<SearchResultRow *>();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name()->text(), "lines");
  EXPECT_EQ(row->detail()->text(), "(" + QString::number(lines->attrGetInt(FieldDefInt::chCnt)) + ") / " +
                                       lines->parentItem()->notePath());
  EXPECT_FALSE(page->tileOf(3, 1)->findChild<SearchResultRow *>());
}

TEST_F(TotalSearchTest, RowsShowTheNotesIconFolderMarkAndSelection) {
  iconInit();
  NoteItem::Ptr starred = stored("starred", rootData("starred", {"x"}), Json{{"ver", 5}, {"icon", "f.home"}});
  NoteItem::Ptr plain = stored("plain", rootData("plain", {"x"}), Json{{"ver", 5}, {"icon", "f.no_such"}});
  NoteItem::Ptr folder = add(starred->parentItem(), "folder of things", true);
  struct Case {
    NoteItem *item;
    IconGlyph icon;
    QString detail;
  } cases[] = {
      {starred.get(), IconTable::g().find("f.home")->icon, "(-1) / "},
      {plain.get(), *materialGlyph("description"), "(-1) / "},
      {folder.get(), *materialGlyph("description"), "(folder) / "},
  };
  for (const Case &c : cases) {
    SearchItem found;
    found.name = c.item->getName();
    found.attr = c.item->attr;
    found.attr.erase("chCnt");
    found.parent = c.item->parentItem()->self();
    SearchResultRow row(found);
    EXPECT_EQ(row.icon()->glyph(), c.icon) << c.item->getName().toStdString();
    EXPECT_EQ(row.detail()->text(), c.detail + c.item->parentItem()->notePath());
  }

  search("folder of");
  ASSERT_EQ(groups(), (QStringList{"folder of things:"}));
  EXPECT_EQ(page->previewNotice->text(), "Note Group");
  EXPECT_TRUE(page->previewNotice->isVisible());

  search("x");
  ASSERT_EQ(page->resultGroups().size(), 2u);
  auto nameColour = [&](int g) {
    return page->tileOf(g, 0)->findChild<SearchResultRow *>()->name()->palette().color(QPalette::WindowText);
  };
  auto lineColour = [&](int g) {
    return page->tileOf(g, 0)->findChild<SearchLineRow *>()->palette().color(QPalette::WindowText);
  };
  EXPECT_EQ(nameColour(0), kSearchSelectedColor);
  EXPECT_EQ(lineColour(0), kSearchSelectedColor);
  EXPECT_NE(nameColour(1), kSearchSelectedColor);
  EXPECT_TRUE(page->onKey(Qt::Key_Down));
  EXPECT_NE(nameColour(0), kSearchSelectedColor);
  EXPECT_EQ(lineColour(1), kSearchSelectedColor);
}

// The selected result reads on the dark theme's page: its name and line once were a pure blue,
// lost on the dark grey.
TEST_F(TotalSearchTest, TheSelectedResultReadsOnTheDarkTheme) {
  page->setPalette(themeGen(true, std::nullopt).palette);  // as the application sets it
  note("groceries", {"buy milk"});
  search("milk");
  ASSERT_EQ(page->resultGroups().size(), 1u);
  const QWidget *list = page->list->viewport();
  const QColor background = list->palette().color(list->backgroundRole());
  const QColor name =
      page->tileOf(0, 0)->findChild<SearchResultRow *>()->name()->palette().color(QPalette::WindowText);
  EXPECT_GE(contrast(name, background), 3.0)
      << name.name().toStdString() << " on " << background.name().toStdString();
}

TEST_F(TotalSearchTest, ArrowKeysWalkTheFoundLinesAcrossGroupsAndStopAtBothEnds) {
  note("two", {"k1", "k2"});
  note("k named", {"none"});
  note("one", {"k3"});
  search("k");
  ASSERT_EQ(groups(), (QStringList{"k named:", "one:k3", "two:k1|k2"}));
  EXPECT_FALSE(page->onKey(Qt::Key_Up));  // the first group
  EXPECT_FALSE(page->onKey(Qt::Key_Left));
  const std::pair<int, int> down[] = {{1, 0}, {2, 0}, {2, 1}};
  for (auto want : down) {
    EXPECT_TRUE(page->onKey(Qt::Key_Down));
    EXPECT_EQ(selection(), want);
  }
  EXPECT_FALSE(page->onKey(Qt::Key_Down));  // the last line of the last group
  EXPECT_EQ(selection(), std::make_pair(2, 1));
  const std::pair<int, int> up[] = {{2, 0}, {1, 0}, {0, -1}};
  for (auto want : up) {
    EXPECT_TRUE(page->onKey(Qt::Key_Up));
    EXPECT_EQ(selection(), want);
  }
  // Keys move the highlight only: the preview stays as it was.
  EXPECT_EQ(page->previewController(), nullptr);

  // The keys reach the page from the focused field, and Enter closes it with the selection.
  page->activateWindow();
  page->field->setFocus();
  ASSERT_TRUE(waitFor([&] { return page->field->hasFocus(); }));
  QTest::keyClick(page->field, Qt::Key_Down);
  EXPECT_EQ(selection(), std::make_pair(1, 0));
  QTest::keyClick(page->field, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
  ASSERT_EQ(results.size(), 1u);
  const ResultSearch r = results[0].value<ResultSearch>();
  EXPECT_EQ(r.item->getName(), "one");
  EXPECT_EQ(r.lineUid, 2);
  EXPECT_EQ(r.text, "k");
}

TEST_F(TotalSearchTest, TypingQuicklyRunsOneSearchHalfASecondAfterTheLastChange) {
  note("abcde", {"x"});
  cl.console.clear();
  for (QChar c : QStringLiteral("abcde")) {
    page->field->setText(page->field->text() + c);
    CoClock::advance(100);
  }
  auto runs = [&] { return cl.console.count("doSearch "); };
  CoClock::advance(399);
  QCoreApplication::processEvents();
  EXPECT_EQ(runs(), 0);
  EXPECT_TRUE(page->searchPending());
  CoClock::advance(1);
  ASSERT_TRUE(waitFor([&] { return !page->resultGroups().empty(); }));
  EXPECT_EQ(runs(), 1);
  EXPECT_TRUE(cl.console.contains("doSearch abcde"));
  EXPECT_EQ(groups(), (QStringList{"abcde:"}));
}

TEST_F(TotalSearchTest, ASearchAskedForWhileOneRunsIsShownWithItsOwnText) {
  note("alpha", {"abc"});
  // A transaction that holds the database makes the first search wait for its turn.
  auto hold = db->trans([&](Txn) -> QCoro::Task<> { co_await CoTimer::delay(10); });
  page->setSearchText("a");
  auto first = page->runSearch();
  page->setSearchText("abc");
  runTask(page->runSearch());  // folded into the running one
  EXPECT_TRUE(page->resultGroups().empty());
  CoClock::advance(10);
  // The name "alpha" holds the first text, not the one the results are for.
  ASSERT_TRUE(waitFor([&] { return !page->resultGroups().empty(); }));
  EXPECT_EQ(groups(), (QStringList{"alpha:abc"}));
}

TEST_F(TotalSearchTest, WithoutResultsNothingIsSelectedAndGotoStaysOnThePage) {
  note("alpha", {"beta"});
  EXPECT_TRUE(page->resultGroups().empty());
  EXPECT_EQ(page->previewNotice->text(), "Nothing to display");
  EXPECT_TRUE(page->previewNotice->isVisible());
  runTask(page->handleGoto());
  EXPECT_TRUE(page->onKey(Qt::Key_Return));
  EXPECT_FALSE(page->onKey(Qt::Key_Down));

  search("beta");
  ASSERT_EQ(groups(), (QStringList{"alpha:beta"}));
  search("gamma");
  EXPECT_TRUE(page->resultGroups().empty());
  EXPECT_EQ(selection(), std::make_pair(-1, -1));
  EXPECT_EQ(page->tileOf(0, 0), nullptr);
  EXPECT_EQ(page->previewNotice->text(), "Nothing to display");
  runTask(page->handleGoto());
  QCoreApplication::processEvents();
  EXPECT_TRUE(results.empty());

  // Clearing the field empties the list after the pause.
  search("beta");
  page->clearButton->click();
  EXPECT_EQ(page->searchText(), "");
  CoClock::advance(TotalSearch::kSearchDelayMs);
  ASSERT_TRUE(waitFor([&] { return page->resultGroups().empty(); }));
  page->closeButton->click();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].isValid());
}

TEST_F(TotalSearchTest, TheOptionsListNameMatchesOnlyAndWholeWords) {
  note("cat names", {"no match"});
  note("content", {"a cat", "concatenate"});
  search("cat");
  EXPECT_EQ(groups(), (QStringList{"cat names:", "content:a cat|concatenate"}));
  EXPECT_EQ(page->list->widget()->findChildren<QFrame *>("totalSearch/divider").size(), 2);

  page->wholeWordButton->click();
  EXPECT_TRUE(setting->searchWholeWord);
  CoClock::advance(TotalSearch::kSearchDelayMs);
  ASSERT_TRUE(waitFor([&] { return groups() == QStringList{"cat names:", "content:a cat"}; }));
  page->wholeWordButton->click();
  EXPECT_FALSE(setting->searchWholeWord);

  // Without the found lines only the notes whose name holds the text are listed.
  page->linesButton->click();
  ASSERT_TRUE(waitFor([&] { return !setting->searchShowLines; }));
  CoClock::advance(TotalSearch::kSearchDelayMs);
  ASSERT_TRUE(waitFor([&] { return groups() == QStringList{"cat names:"}; }));
  EXPECT_EQ(selection(), std::make_pair(0, -1));
  EXPECT_FALSE(page->list->widget()->findChild<QFrame *>("totalSearch/divider"));  // gaps instead
}

TEST_F(TotalSearchTest, ClickingShowsTheNoteAtTheLineCoveredOnlyWhenTheNoteChanges) {
  NoteItem::Ptr first = note("first", {"hit 1", "gap", "gap", "hit 2"});
  NoteItem::Ptr second = note("second", {"hit 3"});
  search("hit");
  ASSERT_EQ(groups(), (QStringList{"second:hit 3", "first:hit 1|hit 2"}));
  EXPECT_TRUE(page->previewCover());

  runTask(page->tap(1, 1));
  EXPECT_EQ(selection(), std::make_pair(1, 1));
  TotalSearch::EditController *c = page->previewController();
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->searchMode);
  EXPECT_FALSE(page->previewEditor()->textView() == nullptr);
  VxeLine *hit2 = c->doc->rootSubDoc()->lineByUid(5);
  ASSERT_TRUE(hit2);
  ASSERT_TRUE(waitFor([&] { return c->selection().extent == hit2->docOffset(); }));
  ASSERT_TRUE(waitTicking([&] { return !page->previewCover(); }));

  // Another line of the same note: the caret moves, the preview stays uncovered.
  runTask(page->tap(1, 0));
  EXPECT_FALSE(page->previewCover());
  EXPECT_EQ(page->previewController(), c);
  VxeLine *hit1 = c->doc->rootSubDoc()->lineByUid(2);
  ASSERT_TRUE(waitFor([&] { return c->selection().extent == hit1->docOffset(); }));

  // Another note covers the preview until it stands at its line.
  runTask(page->tap(0, 0));
  EXPECT_TRUE(page->previewCover());
  EXPECT_NE(page->previewController(), c);
  ASSERT_TRUE(waitTicking([&] { return !page->previewCover(); }));

  // A double click closes the page with that note, line and text.
  runTask(page->tap(1, 1, true));
  ASSERT_EQ(results.size(), 1u);
  const ResultSearch r = results[0].value<ResultSearch>();
  EXPECT_EQ(r.item, first);
  EXPECT_EQ(r.lineUid, 5);
  EXPECT_EQ(r.text, "hit");
  // Closed once only.
  runTask(page->handleGoto());
  EXPECT_EQ(results.size(), 1u);
}

}  // namespace
