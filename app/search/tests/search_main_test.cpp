// The search page in the running application against the local server: F3 opens it once, and
// the line chosen there opens in the notes tab with the searched text in the find bar.
#include <QLineEdit>
#include <QTest>

#include "app/note/note_edit.h"
#include "app/search/total_search.h"
#include "app/tests/app_core_fixture.h"
#include "vxdoc/core/line.h"

namespace {

class SearchMainTest : public AppCoreTest {
 protected:
  /// A stored note of the personal group whose lines have the given texts (uids 2, 3, ...).
  static NoteItem::Ptr storeNote(const QString &name, const QStringList &texts) {
    Json lines = Json::array();
    for (int i = 0; i < texts.size(); ++i)
      lines.push_back({{"u", 2 + i}, {"a", {{"p", 1}}}, {"c", {texts[i].toStdString()}}});
    Json data = {{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {name.toStdString()}}, {"l", lines}}}};
    auto work = [&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
      NoteItem *folder = co_await Note::g()->env().root(0)->packageNote(t);
      NoteItem::Ptr item = co_await folder->noteAdd(t, NoteType::kn, NoteClass::n, name, data);
      item->attr["ver"] = 5;
      co_await item->doAdd(t);
      co_return item;
    };
    return runTask(Db::g()->trans(work));
  }
  TotalSearch *searchPage() const {
    return qobject_cast<QWidget *>(appRoot()->navigator()->currentWidget())
               ? appRoot()->navigator()->currentWidget()->findChild<TotalSearch *>()
               : nullptr;
  }
};

TEST_F(SearchMainTest, F3OpensThePageOnceAndTheChosenLineOpensInTheNotesTab) {
  view.show();
  appRestart(&view, RunType::autotest);
  QString failure;
  QPointer<MyMain> main = signInToMainScreen(
      QStringLiteral("search%1@example.org").arg(QCoreApplication::applicationPid()), true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  MainNoteTab *tab = noteTabOf(*main);
  ASSERT_TRUE(tab);
  NoteItem::Ptr found = storeNote("found note", {"first", "a needle here", "last"});

  MyApp *root = appRoot();
  const int depth = root->navigator()->depth();
  QTest::keyClick(root, Qt::Key_F3);
  ASSERT_TRUE(waitFor([&] { return root->navigator()->currentName() == "search"; }));
  TotalSearch *page = searchPage();
  ASSERT_TRUE(page);
  EXPECT_TRUE(waitFor([&] { return page->field->hasFocus(); }));
  // F3 again, on the main screen's root and from the page's own field: still one page.
  QTest::keyClick(root, Qt::Key_F3);
  QTest::keyClick(page->field, Qt::Key_F3);
  QCoreApplication::processEvents();
  EXPECT_EQ(root->navigator()->depth(), depth + 1);
  EXPECT_EQ(root->findChildren<TotalSearch *>().size(), 1);

  page->field->setText("NEEDLE");
  ASSERT_TRUE(waitFor([&] { return !page->resultGroups().empty(); }));
  ASSERT_EQ(page->resultGroups().size(), 1u);
  ASSERT_EQ(page->resultGroups()[0].lines.size(), 1u);
  runTask(page->tap(0, 0, true));

  ASSERT_TRUE(waitFor([&] { return root->navigator()->currentName() == "main"; }));
  // The notes tab now (the main screen may have built it again meanwhile).
  ASSERT_TRUE(waitFor([&] {
    tab = MainNoteTab::current();
    return tab && tab->currentNote() == found.get();
  }));
  NoteEditState *edit = tab->editState();
  ASSERT_TRUE(edit);
  ASSERT_TRUE(waitFor([&] {
    std::optional<LinePos> at = edit->noteData()->controller()->lineSelected();
    return at && at->line && at->line->uid == 3;
  }));
  // The editor's find bar, with the searched text.
  auto findBar = [&]() -> QWidget * {
    for (QWidget *w : tab->findChildren<QWidget *>())
      if (QLatin1String(w->metaObject()->className()) == "VxeSearchBar") return w;
    return nullptr;
  };
  ASSERT_TRUE(waitFor([&] { return findBar() != nullptr; }));
  QLineEdit *findField = findBar()->findChild<QLineEdit *>();
  ASSERT_TRUE(findField);
  EXPECT_EQ(findField->text(), "NEEDLE");
}

}  // namespace
