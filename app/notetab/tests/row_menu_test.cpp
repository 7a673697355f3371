#include "app/notetab/row_menu.h"

#include "app/guarded.h"
#include "app/routes.h"
#include "notetab_fixture.h"
#include "testing/wait_for.h"
#include "vxnote/note_helper.h"

namespace {

QStringList values(const std::vector<MenuEntry> &entries) {
  QStringList out;
  for (const MenuEntry &e : entries) out << (e.barBefore ? "/" : "") + e.value;
  return out;
}

class RowMenuTest : public NoteTabTest {
 protected:
  void run(const NoteItem::Ptr &item, const QString &value) { runTask(rowMenuDo(*tab, item, value)); }
  QString stored(const NoteItem &item, const QString &key) {
    return *txn([&](Txn t) -> QCoro::Task<std::optional<QString>> {
      const QList<QVariantMap> rows = t.query(
          "SELECT json_extract(attr,'$." + key + "') AS v FROM knowItem WHERE id=?", SqlArgs{item.rec.id});
      std::optional<QString> v =
          rows.isEmpty() || rows[0]["v"].isNull() ? QString("(none)") : rows[0]["v"].toString();
      co_return v;
    });
  }
};

TEST_F(RowMenuTest, EntriesFollowTheKindOfItem) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr n = add(pkg(), "n");
  EXPECT_EQ(values(popupEntry(*f, false, false)),
            (QStringList{"rename", "emoji", "divider", "changeParent", "/del", "deleteComplete"}));
  EXPECT_EQ(values(popupEntry(*n, false, false)),
            (QStringList{"archive", "pin", "emoji", "bold", "red", "blue", "grey", "custom", "divider",
                         "/changeParent", "publish", "share", "/del", "deleteComplete"}));
  EXPECT_EQ(values(popupEntry(*n, true, true)).mid(9, 3),
            (QStringList{"/popup", "duplicate", "/changeParent"}));
  EXPECT_EQ(values(popupEntry(*NoteHelper::todayItem(), true, true)), QStringList{"ignore"});
  n->attrSetBool(FieldDefBool::pin, true);
  n->flagAdd();
  EXPECT_EQ(popupEntry(*n, false, false)[0].text, "Unarchive");
  EXPECT_EQ(popupEntry(*n, false, false)[1].text, "Unpin");
  txn([&](Txn t) { return n->moveToBin(t, true); });
  EXPECT_EQ(values(popupEntry(*n, false, false)), (QStringList{"del", "/deleteComplete"}));
  // The top package has no rename, move or trash in the tree's menu.
  EXPECT_EQ(values(groupMenuEntry(*pkg())).size(), 7);
  EXPECT_EQ(values(groupMenuEntry(*f)).last(), "/delete");
}

TEST_F(RowMenuTest, BoldAndColoursToggleAndAreStoredAndSynced) {
  NoteItem::Ptr n = add(pkg(), "n");
  const int syncs = env.syncs;
  struct Step {
    const char *value, *attr, *expect;
  };
  const Step steps[] = {{"bold", "ntstyle", "b"}, {"bold", "ntstyle", "(none)"}, {"blue", "ntcr", "b"},
                        {"red", "ntcr", "r"},     {"red", "ntcr", "(none)"},     {"grey", "ntcr", "g"}};
  for (const Step &s : steps) {
    run(n, s.value);
    EXPECT_EQ(stored(*n, s.attr), s.expect) << s.value;
  }
  EXPECT_EQ(env.syncs, syncs + 6);
  n->attrSetStr(FieldDefStr::ntstyle, QString("x"));
  run(n, "bold");
  EXPECT_FALSE(n->attrGetStr(FieldDefStr::ntstyle));
}

TEST_F(RowMenuTest, CustomColourStartsAtBlueUnlessAHexColourIsSet) {
  NoteItem::Ptr n = add(pkg(), "n");
  n->attrSetStr(FieldDefStr::ntcr, QString("r"));
  dialogs.colors = {QColor(0x11, 0x22, 0x33, 0x80)};
  run(n, "custom");
  ASSERT_EQ(dialogs.colorStarts.size(), 1u);
  EXPECT_EQ(dialogs.colorStarts[0], QColor(Qt::blue));
  EXPECT_EQ(stored(*n, "ntcr"), "#80112233");
  run(n, "custom");  // cancelled: nothing changes
  EXPECT_EQ(dialogs.colorStarts[1], QColor(0x11, 0x22, 0x33, 0x80));
  EXPECT_EQ(stored(*n, "ntcr"), "#80112233");
}

TEST_F(RowMenuTest, RenameStoresOnlyAChangedName) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  const int syncs = env.syncs;
  dialogs.inputs = {QString("F")};
  run(f, "rename");
  dialogs.inputs = {std::nullopt};
  run(f, "rename");
  EXPECT_EQ(env.syncs, syncs);
  dialogs.inputs = {QString("G")};
  run(f, "rename");
  EXPECT_EQ(stored(*f, "name"), "G");
  EXPECT_EQ(env.syncs, syncs + 1);
  EXPECT_TRUE(dialogs.asked[0].endsWith("|F"));
}

TEST_F(RowMenuTest, InsertDividerPlacesItAfterTheItemAndStoresTheOrder) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr a = add(f.get(), "a");
  NoteItem::Ptr b = add(f.get(), "b");
  NoteItem::Ptr c = add(f.get(), "c");
  run(c, "divider");
  EXPECT_EQ(names(*f), (QStringList{"a", "b", "c", "|N"}));
  run(a, "divider");
  EXPECT_EQ(names(*f), (QStringList{"a", "|N", "b", "c", "|N"}));
  EXPECT_FALSE(stored(*f, "childOrder").isEmpty());
  // Reloaded from the database, the separators are still there.
  txn([&](Txn t) { return f->childLoad(t, true); });
  EXPECT_EQ(names(*f), (QStringList{"a", "|N", "b", "c", "|N"}));
  dialogs.answers = {true};
  runTask(rowMenuDo(*tab, f->childAt(1)->self(), "dividerDelete"));
  EXPECT_EQ(names(*f), (QStringList{"a", "b", "c", "|N"}));
}

TEST_F(RowMenuTest, DelAsksToRestoreInTheBinAndToTrashElsewhere) {
  NoteItem::Ptr n = add(pkg(), "n");
  dialogs.answers = {false};
  run(n, "del");
  EXPECT_EQ(dialogs.asked.last(), "Trash|Do you want to move this note to the trash?");
  EXPECT_TRUE(dialogs.toasts.isEmpty());
  EXPECT_FALSE(n->isBinItem());
  dialogs.answers = {true};
  run(n, "del");
  EXPECT_TRUE(n->isBinItem());
  EXPECT_EQ(dialogs.toasts, QStringList{"Moved"});
  dialogs.answers = {true};
  run(n, "del");
  EXPECT_EQ(dialogs.asked.last(), "Restore|Do you want to recover this note from the trash?");
  EXPECT_FALSE(n->isBinItem());
  EXPECT_EQ(dialogs.toasts.last(), "Recovered");
}

TEST_F(RowMenuTest, AFailingMoveShowsMovingErrorAndNoToast) {
  NoteItem::Ptr n = add(pkg(), "n");
  n->parent = nullptr;  // a move without a parent fails inside the model
  n->rec.pid = 999999;
  dialogs.answers = {true};
  run(n, "del");
  ASSERT_EQ(dialogs.failures.size(), 1);
  EXPECT_TRUE(dialogs.failures[0].startsWith("Moving error|"));
  EXPECT_TRUE(dialogs.toasts.isEmpty());
}

TEST_F(RowMenuTest, DeleteCompletelyRemovesTheRow) {
  NoteItem::Ptr n = add(pkg(), "n");
  dialogs.answers = {true};
  run(n, "deleteComplete");
  EXPECT_EQ(rowCount("id=" + QString::number(n->rec.id)), 0);
}

TEST_F(RowMenuTest, DuplicateOfASharedPublishedNoteIsAPlainCopyWithTitle) {
  Json content = Json::object();
  content["root"] = ComNoteItem::genRootWith2("Plan", "body");
  NoteItem::Ptr n = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    NoteItem *folder = pkg();
    QString name = QStringLiteral("Plan");
    NoteItem::Ptr item = co_await folder->noteAdd(t, NoteType::kn, NoteClass::n, std::move(name), content);
    item->attrSetInt(FieldDefInt::ver, 3);
    item->attrSetStr(FieldDefStr::shareGsId, QString("u.7.0.1"));
    item->attrSetStr(FieldDefStr::pub, QString("key"));
    item->attrSetBool(FieldDefBool::non, true);
    co_await item->doAdd(t);
    co_return item;
  });
  run(n, "duplicate");
  ASSERT_EQ(names(*pkg()).last(), "Plan(D)");
  NoteItem *dup = pkg()->childAt(pkg()->children->size() - 1);
  EXPECT_NE(dup->rec.uid, n->rec.uid);
  EXPECT_EQ(dup->attrGetStr(FieldDefStr::shareGsId), "");
  EXPECT_EQ(dup->attrGetStr(FieldDefStr::pub), "");
  EXPECT_FALSE(dup->attrGetBool(FieldDefBool::non));
  ASSERT_TRUE(dup->nodeRoot());
  EXPECT_EQ(dup->nodeRoot()->at("c"), Json::array({"Plan(D)"}));
  EXPECT_EQ(n->getName(), "Plan");
}

TEST_F(RowMenuTest, PinTogglesThePinList) {
  NoteItem::Ptr n = add(pkg(), "n");
  run(n, "pin");
  EXPECT_TRUE(n->attrGetBool(FieldDefBool::pin));
  EXPECT_EQ(note->pinItems.size(), 1u);
  run(n, "pin");
  EXPECT_TRUE(note->pinItems.empty());
}

TEST_F(RowMenuTest, ChangeParentMovesIntoThePickedFolder) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr n = add(pkg(), "n");
  dialogs.folders = {f.get()};
  run(n, "changeParent");
  EXPECT_EQ(n->parent, f.get());
  dialogs.folders = {nullptr};
  run(n, "changeParent");
  EXPECT_EQ(n->parent, f.get());
}

// "emoji" in both menus starts the picker from the stored icon and colour; a pick with a
// colour stores it as "#aarrggbb", one without stores empty text; a dismissed picker stores
// nothing.
TEST_F(RowMenuTest, IconChoiceStoresIconAndColourOrNothing) {
  NoteItem::Ptr n = add(pkg(), "n");
  NoteItem::Ptr f = add(pkg(), "F", true);
  const int syncs = env.syncs;
  dialogs.icons.push_back(IconChoice{"star", QColor::fromRgba(0xFF112233)});
  run(n, "emoji");
  EXPECT_EQ(stored(*n, "icon"), "star");
  EXPECT_EQ(stored(*n, "iconCr"), "#ff112233");
  EXPECT_EQ(env.syncs, syncs + 1);
  dialogs.icons.push_back(IconChoice{"heart", std::nullopt});
  run(n, "emoji");
  EXPECT_EQ(stored(*n, "icon"), "heart");
  EXPECT_EQ(n->attrGetStr(FieldDefStr::iconCr).value_or("(none)"), "");
  EXPECT_EQ(dialogs.asked.last(), "Change icon|#ff112233|star");
  run(n, "emoji");  // dismissed
  EXPECT_EQ(stored(*n, "icon"), "heart");
  EXPECT_EQ(env.syncs, syncs + 2);
  dialogs.icons.push_back(IconChoice{"star", std::nullopt});
  runTask(groupMenuDo(tab.get(), f, "emoji"));
  EXPECT_EQ(stored(*f, "icon"), "star");
}

// "popup" opens the note in a window of its own through the opener.
TEST_F(RowMenuTest, PopupOpensANoteWindow) {
  NoteItem::Ptr n = add(pkg(), "n");
  run(n, "popup");
  EXPECT_EQ(opener.popups, QStringList{n->strId()});
}

// "publish" opens the publish settings page of the note on the navigator of the panels'
// window; a note another user shared, or no navigator, is told under "Publish".
TEST_F(RowMenuTest, PublishOpensTheSettingsPageOfTheNoteUnlessAnotherUserSharedIt) {
  NoteItem::Ptr n = add(pkg(), "n");
  PublishPages pages;
  AppNavigator &nav = pages.nav;
  const QStringList &opened = pages.opened;
  ASSERT_TRUE(nav.setRoot("main"));
  PanelDialogs::setContext(nav.currentWidget());

  bool done = false;
  appSpawn([](NoteTabState &tab, NoteItem::Ptr n, bool &done) -> QCoro::Task<> {
    const QString value = QStringLiteral("publish");
    co_await rowMenuDo(tab, n, value);
    done = true;
  }(*tab, n, done));
  EXPECT_EQ(nav.currentName(), "setting/publish");
  EXPECT_EQ(opened, QStringList{n->strId()});
  EXPECT_FALSE(done);  // the action lasts as long as the page
  nav.pop();
  waitFor([&] { return done; });
  EXPECT_TRUE(done);
  EXPECT_TRUE(dialogs.failures.isEmpty()) << dialogs.failures.join('\n').toStdString();

  n->attrSetStr(FieldDefStr::shareGsId, QStringLiteral("u.4242.10000"));
  run(n, "publish");
  EXPECT_EQ(nav.currentName(), "main");
  EXPECT_EQ(dialogs.failures, QStringList{"Publish||You can't publish shared notes from other users."});

  n->attrSetStr(FieldDefStr::shareGsId, QString());
  PanelDialogs::setContext(nullptr);
  run(n, "publish");
  ASSERT_EQ(dialogs.failures.size(), 2);
  EXPECT_TRUE(dialogs.failures[1].startsWith("Publish||"));
  EXPECT_EQ(opened.size(), 1);
}

}  // namespace
