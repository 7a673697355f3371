// The history page over the note store and the local server: the versions listed from the local
// copies and from historyFind, a version previewed at a line, and a version put back.
#include "app/history/note_history.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "app/guarded.h"
#include "app/notetab/tests/notetab_fixture.h"
#include "app/routes.h"
#include "testing/contrast.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxedit/editor/editor.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/lines/doc_ui.h"
#include "vxnet/data.h"
#include "vxnet/net.h"
#include "vxnet/tests/local_server_suite.h"
#include "vxstore/setting_theme.h"

namespace {

constexpr const char *kPw = "password-1";

// The note store's commands go to the local server once a test connected; before that, they
// fail as an unreachable server does.
class NetNoteEnv : public FakeEnv {
 public:
  Net *net = nullptr;
  QCoro::Task<Json> sendCmd(Json cmd) override {
    if (!net) throw std::runtime_error("not connected");
    Json reply = co_await net->sendMapCheck(std::move(cmd));
    co_return reply;
  }
};

Json content(const std::vector<std::pair<qint64, std::string>> &lines, const std::string &name) {
  Json children = Json::array();
  for (const auto &[uid, text] : lines) children.push_back({{"u", uid}, {"a", {{"p", 1}}}, {"c", {text}}});
  return {{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {name}}, {"l", children}}}};
}

class NoteHistoryTest : public LocalServerSuite<NoteTestWith<NetNoteEnv>> {
 protected:
  void SetUp() override {
    LocalServerSuite::SetUp();
    if (HasFatalFailure()) return;
    initBase();
    PanelDialogs::set(&dialogs);
    routes.define(QStringLiteral("base"), [](const RouteArgs &) { return new QWidget; });
    NoteHistory::defineRoute(routes);
    nav = std::make_unique<AppNavigator>(&routes);
    nav->setRoot(QStringLiteral("base"));
    nav->resize(1000, 700);
    nav->QWidget::show();
    item = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
      NoteItem *folder = co_await root().packageNote(t);
      NoteItem::Ptr n = co_await folder->noteAdd(t, NoteType::kn, NoteClass::n, "Plan", content({}, "Plan"));
      n->attr["ver"] = 5;
      co_await n->doAdd(t);
      co_return n;
    });
  }
  void TearDown() override {
    pushed.reset();
    nav.reset();
    PanelDialogs::set(nullptr);
    env.net = nullptr;
    net.reset();
    data.reset();
    LocalServerSuite::TearDown();
  }

  /// Keeps the note's present state as an old copy of revision `rev`, a minute after the last.
  void keep(qint64 rev, Json extraAttr = Json::object()) {
    CoClock::advance(60'000);
    txn([&](Txn t) -> QCoro::Task<> {
      Json attr = item->attr;
      attr["type"] = "kn";
      for (auto &[k, v] : extraAttr.items()) attr[k] = v;
      db->oldAdd(t, item->rec.groupUid, item->rec.id, item->rec.pid, rev,
                 Json{{"attr", attr}, {"data", *item->data}});
      co_return;
    });
  }
  void setContent(const std::string &name, const std::vector<std::pair<qint64, std::string>> &lines) {
    item->attr["name"] = name;
    item->data = content(lines, name);
  }
  /// Three versions: "a"; then "b" added; then "a" changed and "c" added.
  void keepThree() {
    setContent("Plan", {{2, "a"}});
    keep(1);
    setContent("Plan", {{2, "a"}, {3, "b"}});
    keep(2);
    setContent("Plan 3", {{2, "A"}, {3, "b"}, {4, "c"}});
    keep(3);
  }

  /// Pushes the history route of the note and waits for its first list.
  NoteHistory *open() {
    pushed.emplace(nav->push(QStringLiteral("know/history?sid=") + item->strId()));
    auto *page = qobject_cast<NoteHistory *>(nav->currentWidget());
    if (!page || !waitFor([&] { return page->versions().has_value(); })) return nullptr;
    return page;
  }
  QStringList rows(NoteHistory &page) {
    QStringList out;
    for (int i = 0; i < page.list()->count(); ++i) {
      QListWidgetItem *row = page.list()->item(i);
      QWidget *view = page.list()->itemWidget(row);
      if (!view) {
        out << row->text();
        continue;
      }
      QStringList parts;
      for (QLabel *l : view->findChildren<QLabel *>()) parts << l->text();
      if (auto *box = view->findChild<QCheckBox *>()) parts.prepend(box->isChecked() ? "[x]" : "[ ]");
      out << parts.join(u'|');
    }
    return out;
  }
  void tap(NoteHistory &page, int row) {
    QListWidget *list = page.list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  int caret(NoteHistory &page) { return page.previewController()->selection().extent; }
  /// Signs a fresh account in and sends the note store's commands to the server.
  void connect() {
    static int n = 0;
    const QString email =
        QStringLiteral("h%1.%2@example.org").arg(QCoreApplication::applicationPid()).arg(++n);
    data = std::make_unique<Data>();
    net = std::make_unique<Net>();
    runTask(net->init());
    runTask(net->initPost());
    runTask(net->doHttpInit());
    runTask(net->sendCmdR(CmdReg{.email = email, .authen = kPw, .phone = "", .name = "me"}));
    runTask(net->sendCmdR(CmdLogin{.email = email, .authen = kPw}));
    env.net = net.get();
  }

  FakeDialogs dialogs;
  RouteTable routes;
  std::unique_ptr<AppNavigator> nav;
  std::optional<QCoro::Task<QVariant>> pushed;
  NoteItem::Ptr item;
  std::unique_ptr<Data> data;
  std::unique_ptr<Net> net;
};

TEST_F(NoteHistoryTest, LocalCopiesListNewestFirstWithTheirChangedLines) {
  keepThree();
  NoteHistory *page = open();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->findChild<QLabel *>("noteHistory/title")->text(), "History - Plan 3");
  const QStringList shown = rows(*page);
  // The title is the root line: a new name shows as a changed line too.
  ASSERT_EQ(shown.size(), 9) << shown.join("\n").toStdString();
  EXPECT_TRUE(shown[0].startsWith("r3 - 03-05 10:03 - ")) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].endsWith("KB (+1 -0 M2)")) << shown[0].toStdString();
  EXPECT_EQ(shown.mid(1, 5), (QStringList{"+|c", "M|Plan", "|Plan 3", "M|a", "|A"}));
  EXPECT_TRUE(shown[6].startsWith("r2 - 03-05 10:02 - ") && shown[6].endsWith("(+1 -0 M0)"));
  EXPECT_EQ(shown[7], "+|b");
  EXPECT_EQ(shown[8].left(19), "r1 - 03-05 10:01 - ");
  EXPECT_TRUE(shown[8].endsWith("KB ")) << "the oldest version has no summary";

  // Without the lines: the versions alone, with no summary.
  page->findChild<QCheckBox *>("noteHistory/showLines")->click();
  ASSERT_TRUE(waitFor([&] { return page->list()->count() == 3; }));
  EXPECT_TRUE(rows(*page)[0].endsWith("KB ")) << rows(*page)[0].toStdString();
}

// The chosen version's blue reads on the list of either theme (a pure blue was all but lost on
// the dark one).
TEST_F(NoteHistoryTest, TheChosenVersionReadsOnBothThemes) {
  const AppTheme before = AppTheme::g();
  keepThree();
  NoteHistory *page = open();
  ASSERT_TRUE(page);
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    AppTheme::g().init(dark);
    page->setPalette(themeGen(dark, std::nullopt).palette);  // as the application sets it
    // Another version, then the newest again: its rows are built anew in the theme.
    tap(*page, page->list()->count() - 1);
    tap(*page, 1);
    ASSERT_TRUE(page->selected());
    ASSERT_EQ(page->selected()->record.rev, 3);
    const QWidget *list = page->list()->viewport();
    const QColor background = list->palette().color(list->backgroundRole());
    const QColor chosen = page->list()->item(0)->foreground().color();
    EXPECT_GE(contrast(chosen, background), 3.0)
        << chosen.name().toStdString() << " on " << background.name().toStdString();
  }
  AppTheme::g() = before;
}

TEST_F(NoteHistoryTest, ATapPreviewsTheVersionAtItsLineAndTheCloseButtonEndsTheChoice) {
  keepThree();
  NoteHistory *page = open();
  ASSERT_TRUE(page);
  auto *restore = page->findChild<QPushButton *>("btnRestore");
  EXPECT_FALSE(restore->isEnabled());
  tap(*page, 1);  // "+ c" of revision 3
  ASSERT_TRUE(page->selected());
  EXPECT_EQ(page->selected()->record.rev, 3);
  EXPECT_TRUE(restore->isEnabled());
  ASSERT_TRUE(page->previewEditor());
  EXPECT_TRUE(page->previewEditor()->isVisible());
  const VxeLine *c = page->previewController()->doc->lineByUid(4);
  ASSERT_TRUE(c);
  EXPECT_EQ(caret(*page), c->docOffset());
  EXPECT_GT(caret(*page), 0);
  EXPECT_TRUE(rows(*page)[0] == page->list()->item(0)->text());
  EXPECT_EQ(page->list()->item(0)->foreground().color(), AppTheme::g().markColor());

  tap(*page, page->list()->count() - 1);  // revision 1, at no line
  EXPECT_EQ(page->selected()->record.rev, 1);
  EXPECT_EQ(caret(*page), 0);
  EXPECT_EQ(page->previewController()->doc->lineByUid(3), nullptr) << "revision 1 has no line b";

  auto *close = page->findChild<QToolButton *>("btnPreviewClose");
  // A glyph of the packaged icon font, not a text sign standing in for one.
  EXPECT_EQ(QFontInfo(close->font()).family(), materialIconFont(20).family());
  ASSERT_EQ(close->text().toUcs4().size(), 1);
  EXPECT_TRUE(QFontMetrics(close->font()).inFontUcs4(close->text().toUcs4()[0]));
  close->click();
  EXPECT_FALSE(page->selected());
  EXPECT_FALSE(restore->isEnabled());
  EXPECT_FALSE(page->previewEditor()->isVisible());
}

TEST_F(NoteHistoryTest, AnEncryptedVersionIsNotPreviewedButCanBeRestored) {
  setContent("Plan", {{2, "a"}});
  keep(1, Json{{"enc", true}});
  NoteHistory *page = open();
  ASSERT_TRUE(page);
  EXPECT_TRUE(rows(*page)[0].contains(" - <encrypted> "));
  tap(*page, 0);
  EXPECT_EQ(dialogs.toasts, QStringList{"Encrypted note history view is not supported yet."});
  EXPECT_TRUE(page->findChild<QPushButton *>("btnRestore")->isEnabled());
  EXPECT_FALSE(page->previewEditor()) << "the preview keeps its placeholder";
}

TEST_F(NoteHistoryTest, RestoreAsksThenPutsTheVersionBackAndClosesThePage) {
  keepThree();
  NoteHistory *page = open();
  ASSERT_TRUE(page);
  tap(*page, page->list()->count() - 1);  // revision 1
  auto *restore = page->findChild<QPushButton *>("btnRestore");
  dialogs.answers = {false};
  restore->click();
  EXPECT_EQ(dialogs.asked, QStringList{"Restore|Do you want to restore it?"});
  EXPECT_EQ(item->getName(), "Plan 3");
  EXPECT_EQ(nav->currentWidget(), page);

  dialogs.answers = {true};
  restore->click();
  ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
  EXPECT_EQ(item->getName(), "Plan");
  EXPECT_EQ(item->rec.type, "kn");
  EXPECT_FALSE(item->attr.contains("type"));
  EXPECT_EQ(item->data->dump(), content({{2, "a"}}, "Plan").dump());
  EXPECT_EQ(env.syncs, 1);
  EXPECT_EQ(dialogs.notices, QStringList{"Restore|Successfully recovered"});
  // Stored, and waiting to go to the server.
  EXPECT_EQ(rowCount("id = " + QString::number(item->rec.id) + " AND content LIKE '%Plan 3%'"), 0);
  EXPECT_TRUE(history().contains(QStringLiteral("0.%1 ad").arg(item->rec.id)) ||
              history().contains(QStringLiteral("0.%1 md").arg(item->rec.id)));
  // The page gives no result to the note that opened it.
  const QVariant result = runTask(std::move(*pushed));
  pushed.reset();
  EXPECT_FALSE(result.isValid());
}

TEST_F(NoteHistoryTest, AFailedLoadIsShownAndKeepsTheVersionsShown) {
  keepThree();
  NoteHistory *page = open();
  ASSERT_TRUE(page);
  page->findChild<QCheckBox *>("noteHistory/serverHistory")->click();  // no server connected
  ASSERT_TRUE(waitFor([&] { return !dialogs.failures.isEmpty(); }));
  EXPECT_EQ(dialogs.failures, QStringList{"Note History|Failed to refresh history|not connected"});
  EXPECT_TRUE(page->serverHistory());
  EXPECT_EQ(page->versions()->size(), 3u);
  EXPECT_EQ(page->list()->count(), 9);
}

TEST_F(NoteHistoryTest, AVersionThatCannotBeReadShowsAsBroken) {
  txn([&](Txn t) -> QCoro::Task<> {
    t.insert(
        "INSERT INTO comOld (groupUid, dataId, rev, date, sync, pid, data) VALUES (0, ?, 4, 1, 0, 0, 'x')",
        {item->rec.id});
    co_return;
  });
  NoteHistory *page = open();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->list()->count(), 1);
  EXPECT_TRUE(page->list()->item(0)->text().startsWith("broken note - ")) << rows(*page)[0].toStdString();
  EXPECT_EQ(page->list()->item(0)->foreground().color(), QColor(Qt::red));
}

TEST_F(NoteHistoryTest, TheServersVersionsListAndRestoreWhole) {
  connect();
  // Uploaded, then changed and uploaded again: the server keeps both versions.
  setContent("First", {{2, "one"}});
  // The folder goes first, as the synchroniser sends it: the note then names its server id.
  NoteItem *folder = item->parentItem();
  ASSERT_TRUE(folder);
  const std::optional<ResActAdd> folderAdded = runTask(note->actAdd(0, 0, *folder));
  ASSERT_TRUE(folderAdded);
  txn([&](Txn t) { return note->newUid(t, 0, *folder, *folderAdded); });
  const std::optional<ResActAdd> added = runTask(note->actAdd(0, 0, *item));
  ASSERT_TRUE(added);
  txn([&](Txn t) { return note->newUid(t, 0, *item, *added); });
  setContent("Second", {{2, "one"}, {3, "two"}});
  runTask(note->actUpdate(added->syncId, 0, *item));

  NoteHistory *page = open();
  ASSERT_TRUE(page);
  page->findChild<QCheckBox *>("noteHistory/serverHistory")->click();
  ASSERT_TRUE(waitFor([&] {
    return page->versions() && page->versions()->size() == 2 && page->versions()->front().record.sync > 0;
  })) << dialogs.failures.join("\n").toStdString();
  EXPECT_TRUE(dialogs.failures.isEmpty());
  EXPECT_EQ(page->versions()->at(0).record.rev, 2);
  EXPECT_EQ(page->versions()->at(1).record.rev, 1);
  EXPECT_EQ(rows(*page).mid(0, 2).last(), "+|two");
  EXPECT_TRUE(rows(*page)[0].endsWith("(+1 -0 M1)")) << rows(*page)[0].toStdString();

  const int selectedRow = page->list()->count() - 1;
  tap(*page, selectedRow);
  EXPECT_EQ(page->selected()->record.rev, 1);
  dialogs.answers = {true};
  page->findChild<QPushButton *>("btnRestore")->click();
  ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
  EXPECT_EQ(item->getName(), "First");
  EXPECT_EQ(item->data->dump(), content({{2, "one"}}, "First").dump());
}

TEST_F(NoteHistoryTest, SwitchingTheSourceKeepsTheChosenVersion) {
  keepThree();
  NoteHistory *page = open();
  ASSERT_TRUE(page);
  tap(*page, 0);
  auto *server = page->findChild<QCheckBox *>("noteHistory/serverHistory");
  server->click();
  ASSERT_TRUE(waitFor([&] { return !dialogs.failures.isEmpty(); }));
  // A copy kept meanwhile shows that the local copies load again.
  keep(4);
  server->click();
  ASSERT_TRUE(waitFor([&] { return page->versions()->size() == 4; }));
  EXPECT_FALSE(page->serverHistory());
  ASSERT_TRUE(page->selected());
  EXPECT_EQ(page->selected()->record.rev, 3);
  EXPECT_TRUE(page->restoreEnabled());
  EXPECT_TRUE(page->previewEditor()->isVisible());
}

TEST_F(NoteHistoryTest, AnUnknownNoteLeavesThePageLoading) {
  std::vector<QString> errors;
  GuardedHandler before = appSetGuardedHandler([&](const std::exception &e) { errors.push_back(e.what()); });
  pushed.emplace(nav->push(QStringLiteral("know/history?sid=0.999999")));
  auto *page = qobject_cast<NoteHistory *>(nav->currentWidget());
  ASSERT_TRUE(page);
  EXPECT_TRUE(waitFor([&] { return !errors.empty(); }));
  EXPECT_EQ(page->findChild<QStackedWidget *>()->currentIndex(), 0);
  appSetGuardedHandler(before);
  // Without "sid" the route matches nothing.
  EXPECT_FALSE(routes.match(QStringLiteral("know/history")));
}

}  // namespace
