// The web-link dialog, reached from the note controller's link command and from a link item
// through the editor bridge.
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>

#include "app/guarded.h"
#include "app/insertdlg/url_link_dlg.h"
#include "app/note/vxedit_tunnel.h"
#include "insert_dlg_fixture.h"
#include "vxdoc/core/content.h"
#include "vxedit/items/inline_items.h"

namespace {

using UrlLinkDlgTest = InsertDlgTest;

int linkIndex(VxeLine *line) {
  const Content &c = line->content();
  for (size_t i = 0; i < c.size(); ++i)
    if (!c[i].isText() && c[i].map().value("itype", "") == "link") return int(i);
  return -1;
}

TEST_F(UrlLinkDlgTest, TheLinkCommandReplacesTheAddressInTheLineAsOneUndoStep) {
  NoteData &data = open(storedNote("l", {"see https://www.example.com now"}));
  view(data);
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  data.controller()->updateSelection(TextSelection::collapsed(line->docOffset() + 1));
  data.controller()->handleAction(VxeAction::link, nullptr);
  InsertUrl *dlg = form<InsertUrl>();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->urlField->text(), "https://www.example.com");
  EXPECT_EQ(dlg->nameField->text(), "example.com");  // the host without "www."
  dlg->onInsertBtn();
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  ASSERT_GE(linkIndex(line), 0);
  EXPECT_EQ(line->text().size(), QString("see ").size() + 1 + QString(" now").size());
  const Json &item = line->content()[size_t(linkIndex(line))].map();
  EXPECT_EQ(item["url"], "https://www.example.com");
  EXPECT_EQ(item["name"], "example.com");
  EXPECT_TRUE(data.noteDoc->rootSubDoc()->changeTime);

  data.noteDoc->actUndoCont(0);
  EXPECT_EQ(line->text(), "see https://www.example.com now");
  EXPECT_EQ(linkIndex(line), -1);
}

// Only addresses a link can open are stored: no local files or programs ride in a note.
TEST_F(UrlLinkDlgTest, EmptyAndUnopenableAddressesAreRefusedAndTheDialogStaysOpen) {
  NoteData &data = open(storedNote("l", {"plain"}));
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  struct Case {
    const char *url;
    const char *warning;
  } cases[] = {
      {"", "Input a URL for the link."},
      {"javascript:alert(1)", "Only web (http, https) and mail (mailto)"},
      {"file:///etc/passwd", "Only web (http, https) and mail (mailto)"},
      {"C:\\Windows\\system32\\calc.exe", "Only web (http, https) and mail (mailto)"},
  };
  for (const Case &c : cases) {
    QPointer<InsertUrl> dlg;
    appSpawn([](QWidget *ctx, NoteLineRef l) -> QCoro::Task<> {
      const bool changed = co_await popupInsertLink(ctx, l, 0, 0);
      EXPECT_FALSE(changed);
    }(&window, NoteLineRef(&data, line)));
    dlg = form<InsertUrl>();
    ASSERT_TRUE(dlg) << c.url;
    dlg->urlField->setText(c.url);
    dlg->onInsertBtn();
    ASSERT_TRUE(waitFor([&] { return topShows(c.warning); })) << c.url;
    cuTopDialog(&window)->closeWith();  // the warning
    ASSERT_TRUE(
        waitFor([&] { return cuTopDialog(&window) && cuTopDialog(&window)->findChild<InsertUrl *>(); }));
    EXPECT_EQ(line->text(), "plain") << c.url;
    cuTopDialog(&window)->closeWith(false);
    ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  }
}

TEST_F(UrlLinkDlgTest, ModifyThroughTheBridgeChangesTheItemInPlaceWithoutAnUndoEntry) {
  NoteData &data = open(storedNote("l", {"x"}));
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  line->contentInsertLink(0, 0, "old", "https://old.example", true);
  const int index = linkIndex(line);
  Json stored = line->content()[size_t(index)].map();
  stored.erase("preview");  // an item written without the flag
  itemMapSet(line, index, stored);
  const size_t undoCount = data.noteDoc->undoList.size();
  data.noteDoc->rootSubDoc()->changeClear();

  VxeditTunnel tunnel;
  std::optional<bool> changed;
  appSpawn([](VxeditTunnel &t, VxeLine *l, int i, std::optional<bool> &out) -> QCoro::Task<> {
    out = co_await t.popupUrlLinkModify(nullptr, l, i, 0);
  }(tunnel, line, index, changed));
  InsertUrl *dlg = form<InsertUrl>();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->nameField->text(), "old");
  EXPECT_EQ(dlg->urlField->text(), "https://old.example");
  EXPECT_FALSE(dlg->previewBox->isChecked());
  dlg->nameField->setText("new");
  dlg->urlField->setText("mailto:someone@example.com");
  dlg->previewBox->setChecked(true);
  dlg->onInsertBtn();
  ASSERT_TRUE(waitFor([&] { return changed.has_value(); }));
  EXPECT_TRUE(*changed);
  const Json &item = line->content()[size_t(index)].map();
  EXPECT_EQ(item["name"], "new");
  EXPECT_EQ(item["url"], "mailto:someone@example.com");
  EXPECT_EQ(item["preview"], true);
  EXPECT_EQ(data.noteDoc->undoList.size(), undoCount);
  EXPECT_TRUE(data.noteDoc->rootSubDoc()->changeTime);
}

// The address field's focus, as the user moves into it, edits and leaves it.
void editAddress(InsertUrl &dlg, const QString &url) {
  QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
  QCoreApplication::sendEvent(dlg.urlField, &in);
  dlg.urlField->setText(url);
  QCoreApplication::sendEvent(dlg.urlField, &out);
}

TEST_F(UrlLinkDlgTest, LeavingTheAddressFieldNamesAnEmptyOrFollowingNameByTheHost) {
  NoteData &data = open(storedNote("l", {"x"}));
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  InsertUrl dlg({true, NoteLineRef(&data, line), 0, 0, {}, 0}, "t");
  editAddress(dlg, "https://www.one.example/a");
  EXPECT_EQ(dlg.nameField->text(), "www.one.example");  // "www." kept here
  editAddress(dlg, "https://two.example");
  EXPECT_EQ(dlg.nameField->text(), "two.example");
  dlg.nameField->setText("mine");
  editAddress(dlg, "https://three.example");
  EXPECT_EQ(dlg.nameField->text(), "mine");
}

}  // namespace

namespace {

// A clean note changed elsewhere is read anew while the dialog is open: the link goes into the
// reloaded line of the same uid (the controller's caret follows), or nowhere once that line is
// gone; the same for a link item being modified.
TEST_F(UrlLinkDlgTest, ANoteReadAnewWhileTheDialogIsOpenTakesTheLinkOnItsLineOrNothing) {
  NoteData &data = open(storedNote("l", {"plain"}));
  NoteEditState &edit = view(data);
  data.controller()->updateSelection(TextSelection::collapsed(lineOf(data, 2)->docOffset() + 5));
  data.controller()->handleAction(VxeAction::link, nullptr);
  InsertUrl *dlg = form<InsertUrl>();
  ASSERT_TRUE(dlg);
  reload(data, edit, {"plain changed"});
  dlg->urlField->setText("https://example.com");
  dlg->onInsertBtn();
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  ASSERT_GE(linkIndex(lineOf(data, 2)), 0);
  EXPECT_EQ(lineOf(data, 2)->content()[size_t(linkIndex(lineOf(data, 2)))].map()["url"],
            "https://example.com");
  EXPECT_TRUE(lineOf(data, 2)->text().startsWith("plain"));

  data.controller()->updateSelection(TextSelection::collapsed(lineOf(data, 2)->docOffset()));
  data.controller()->handleAction(VxeAction::link, nullptr);
  dlg = form<InsertUrl>();
  ASSERT_TRUE(dlg);
  reload(data, edit, {"other"}, 7);
  dlg->urlField->setText("https://example.org");
  dlg->onInsertBtn();
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  EXPECT_EQ(linkIndex(lineOf(data, 7)), -1);

  // Modify: the item is found again in the reloaded line by what it holds.
  lineOf(data, 7)->contentInsertLink(0, 0, "old", "https://old.example", false);
  const int index = linkIndex(lineOf(data, 7));
  VxeditTunnel tunnel;
  std::optional<bool> changed;
  appSpawn([](VxeditTunnel &t, VxeLine *l, int i, std::optional<bool> &out) -> QCoro::Task<> {
    out = co_await t.popupUrlLinkModify(nullptr, l, i, 0);
  }(tunnel, lineOf(data, 7), index, changed));
  dlg = form<InsertUrl>();
  ASSERT_TRUE(dlg);
  data.item->data = Json{{"root", data.noteDoc->rootSubDoc()->jsonGetRoot()}};
  edit.updateDoc(*data.item);
  dlg->nameField->setText("new");
  dlg->onInsertBtn();
  ASSERT_TRUE(waitFor([&] { return changed.has_value(); }));
  EXPECT_TRUE(*changed);
  EXPECT_EQ(lineOf(data, 7)->content()[size_t(index)].map()["name"], "new");
}

}  // namespace

namespace {

// The link dialog open while a save of the note is on its way, whose synchronisation reads the
// note anew: "Insert" puts the link into the reloaded line.
TEST_F(UrlLinkDlgTest, ALinkInsertedWhileASaveIsOnItsWayLandsInTheReloadedLine) {
  NoteData &data = open(storedNote("l", {"plain"}));
  NoteEditState &edit = view(data);
  type(data, lineOf(data, 2)->docOffset() + 5, "!");
  data.controller()->updateSelection(TextSelection::collapsed(lineOf(data, 2)->docOffset() + 6));
  data.controller()->handleAction(VxeAction::link, nullptr);
  InsertUrl *dlg = form<InsertUrl>();
  ASSERT_TRUE(dlg);
  bool synced = false;
  env.onSync = [&] {
    synced = true;
    reload(data, edit, {"plain!"});
  };
  bool saved = false;
  appSpawn([](NoteEditState &e, bool &out) -> QCoro::Task<> {
    co_await e.doSaveSyncFinish(false);
    out = true;
  }(edit, saved));
  ASSERT_TRUE(waitFor([&] { return saved; }));
  ASSERT_TRUE(synced);
  dlg->urlField->setText("https://example.com");
  dlg->onInsertBtn();
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  ASSERT_GE(linkIndex(lineOf(data, 2)), 0);
  EXPECT_TRUE(lineOf(data, 2)->text().startsWith("plain!"));
}

}  // namespace
