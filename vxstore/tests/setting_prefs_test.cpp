#include "store_fixture.h"

namespace {

using L = LConfigItem;

class SettingPrefsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    start();
  }
  void load() {
    inTxnVoid([&](Txn txn) { setting->dbLoad(txn); });
  }
  std::optional<QString> raw(const LConfigItem &key) {
    return inTxn([&](Txn txn) { return db->lconfigGetStr(txn, key, std::nullopt); });
  }
  qint64 rowCount() {
    return inTxn([&](Txn txn) { return *txn.queryInt("SELECT COUNT(*) FROM lconfig"); });
  }
};

TEST_F(SettingPrefsTest, AnEmptyTableGivesEveryDefault) {
  load();
  const Setting &s = *setting;
  EXPECT_TRUE(s.dbLoaded);
  EXPECT_EQ(s.language, "");
  EXPECT_EQ(hotkey2map(s.hotkey).dump(), R"({"key":"keyZ","modifiers":["alt"]})");
  EXPECT_EQ(s.winTransVal, 220);
  EXPECT_EQ(s.fontSize, 14);
  EXPECT_EQ(s.indentWidth, 14);
  EXPECT_EQ(s.wheelAccel, 5);
  EXPECT_TRUE(s.useShortcutKey && s.foldingCnt && s.markToc && s.memoSidebar && s.searchShowLines &&
              s.scrollModified && s.scrollInprogress);
  EXPECT_FALSE(s.rightLayout || s.hideToc || s.trayicon || s.winTopmost || s.winTrans || s.devShowInfo ||
               s.noteTab || s.dynamicDisplay || s.useToolbarKey || s.useToolbarPanel || s.foldingBox ||
               s.designMode || s.indentPara || s.hoverShowSideBar || s.defaultOutliner ||
               s.noteAutoHideTree || s.dailyMemo || s.showEmptyDaily || s.memoHideClick || s.memoSingleLine);
  EXPECT_FALSE(s.noteId);
  EXPECT_TRUE(s.listViewMode == NoteListViewMode::preview);
  EXPECT_TRUE(s.changeViewMode == NoteListViewMode::preview);
  EXPECT_TRUE(s.sortModeChange == NoteListSortMode::modificationDesc);
  EXPECT_TRUE(s.sortModeTrash == NoteListSortMode::modificationDesc);
  EXPECT_TRUE(s.sortModeShared == NoteListSortMode::modificationDesc);
  EXPECT_TRUE(s.sortModeGroup == NoteListSortMode::user);
  EXPECT_TRUE(s.notePadding == DocPadding::normal);
  EXPECT_TRUE(s.noteWidth == DocWidth::infinite);
  EXPECT_EQ(s.treeWidth, 260.0);
  EXPECT_EQ(s.listWidth, 290.0);
  EXPECT_EQ(s.listWeight, 1);
  EXPECT_EQ(s.tocWeight, 1);
  EXPECT_EQ(s.clubActive, 0);
  EXPECT_EQ(s.transEngine, "papago");
  EXPECT_EQ(s.transGoogleKey, "");
  EXPECT_EQ(rowCount(), 0);
}

TEST_F(SettingPrefsTest, StoredValuesAreReadByTheirForm) {
  inTxnVoid([&](Txn txn) {
    for (const auto &[key, value] : std::initializer_list<std::pair<const LConfigItem *, const char *>>{
             {&L::editFontSize, "18"},
             {&L::memoHideClick, "1"},
             {&L::noteTreeWidth, "300.5"},
             {&L::noteSortModeTrash, "oddKey"},
             {&L::noteWidth, "wide"},
             {&L::notePadding, "huge"},
             {&L::appHotkey, R"({"key":"f5"})"},
             {&L::noteId, "n.1"},
             {&L::winTrans, "true"}})
      txn.execute("INSERT INTO lconfig (name, val) VALUES (?, ?)", {key->name(), value});
  });
  load();
  EXPECT_EQ(setting->fontSize, 18);
  EXPECT_FALSE(setting->memoHideClick);  // read, then always false at start
  EXPECT_EQ(setting->treeWidth, 300.5);
  EXPECT_EQ(setting->sortModeTrash.label(), "unknown sort type[oddKey]");
  EXPECT_EQ(setting->sortModeTrash.shortLabel(), "X");
  EXPECT_TRUE(setting->sortModeTrash.next(TreeGroupType::trash) == NoteListSortMode::user);
  EXPECT_TRUE(setting->noteWidth == DocWidth::wide);
  EXPECT_FALSE(setting->notePadding.known());
  EXPECT_EQ(setting->notePadding.code(), "huge");
  EXPECT_EQ(setting->hotkey.key, "f5");
  EXPECT_FALSE(setting->hotkey.modifiers);
  EXPECT_EQ(setting->noteId, "n.1");
  EXPECT_FALSE(setting->winTrans);  // only "1" is true

  inTxnVoid([&](Txn txn) { txn.execute("UPDATE lconfig SET val = 'big' WHERE name = 'edit.fontSize'"); });
  EXPECT_THROW(load(), std::runtime_error);
}

TEST_F(SettingPrefsTest, SettersWriteAndLogOnlyChanges) {
  EXPECT_FALSE(runTask(setting->dbUpdateFontSize(14)));
  EXPECT_FALSE(runTask(setting->dbUpdateWinTrans(false)));
  EXPECT_FALSE(runTask(setting->dbUpdateTreeWidth(260)));
  EXPECT_FALSE(runTask(setting->dbUpdateNoteWidth(DocWidth::infinite)));
  runTask(setting->dbUpdateNoteSortMode(TreeGroupType::root, NoteListSortMode::user));
  EXPECT_EQ(rowCount(), 0);
  EXPECT_FALSE(cl.console.contains("update "));

  EXPECT_TRUE(runTask(setting->dbUpdateFontSize(16)));
  EXPECT_TRUE(runTask(setting->dbUpdateWinTrans(true)));
  EXPECT_TRUE(runTask(setting->dbUpdateTreeWidth(250)));
  EXPECT_TRUE(runTask(setting->dbUpdateNoteWidth(DocWidth::wide)));
  EXPECT_TRUE(runTask(setting->dbUpdateLanguage("ko")));
  runTask(setting->dbUpdateNoteSortMode(TreeGroupType::trash, NoteListSortMode::creationAsc));
  runTask(setting->dbUpdateNoteViewMode(TreeGroupType::trash, NoteListViewMode::two));
  runTask(setting->dbUpdateNoteViewMode(TreeGroupType::all, NoteListViewMode::one));
  EXPECT_EQ(raw(L::editFontSize), "16");
  EXPECT_EQ(raw(L::winTrans), "1");
  EXPECT_EQ(raw(L::noteTreeWidth), "250.0");
  EXPECT_EQ(raw(L::noteWidth), "wide");
  EXPECT_EQ(raw(L::noteSortModeTrash), "creationAsc");
  EXPECT_EQ(raw(L::noteListViewMode), "2");
  EXPECT_EQ(raw(L::noteChangeViewMode), "1");
  for (const char *line :
       {"update lcfg-edit.fontSize to 16", "update lcfg-win.trans to true",
        "update lcfg-note.treeWidth to 250.0", "update lcfg-note.width to wide",
        "update lcfg-app.language to ko", "update lcfg-note.sortMode.trash to creationAsc"})
    EXPECT_TRUE(cl.console.contains(line)) << line;
  EXPECT_FALSE(runTask(setting->dbUpdateWinTrans(true)));
  EXPECT_EQ(cl.console.count("update lcfg-win.trans"), 1);

  // A newly built hot key is a change even with the same keys; the hook registers it again.
  int registered = 0;
  setting->onHotkeyChanged = [&] { ++registered; };
  EXPECT_TRUE(runTask(setting->dbUpdateHotkey(HotKey::defaultKey())));
  EXPECT_FALSE(runTask(setting->dbUpdateHotkey(setting->hotkey)));
  EXPECT_EQ(registered, 1);
  EXPECT_EQ(raw(L::appHotkey), R"({"key":"keyZ","modifiers":["alt"]})");

  start();  // a restart reads what was written
  load();
  EXPECT_EQ(setting->fontSize, 16);
  EXPECT_TRUE(setting->winTrans);
  EXPECT_EQ(setting->language, "ko");
  EXPECT_TRUE(setting->sortModeTrash == NoteListSortMode::creationAsc);
}

TEST_F(SettingPrefsTest, SortOrderCycleAndLookups) {
  EXPECT_TRUE(NoteListSortMode::creationAsc.next(TreeGroupType::trash) == NoteListSortMode::modificationDesc);
  EXPECT_TRUE(NoteListSortMode::creationAsc.next(TreeGroupType::group) == NoteListSortMode::user);
  EXPECT_TRUE(NoteListSortMode::user.next(TreeGroupType::group) == NoteListSortMode::modificationDesc);
  EXPECT_TRUE(NoteListSortMode::fromStr("creationDesc") == NoteListSortMode::creationDesc);
  EXPECT_FALSE(NoteListSortMode::fromStr("x") == NoteListSortMode::fromStr("x"));
  EXPECT_EQ(NoteListSortMode::modificationAsc.label(), "Modification(↑)");
  EXPECT_FALSE(NoteListViewMode::fromStr("3").known());
  EXPECT_EQ(hotkey2map(map2hotkey(Json::parse(R"({"key":"digit1","modifiers":["control","shift"]})"))).dump(),
            R"({"key":"digit1","modifiers":["control","shift"]})");
  EXPECT_THROW(map2hotkey(Json::parse(R"({"key":"keyZZ"})")), std::runtime_error);
  EXPECT_THROW(map2hotkey(Json::parse(R"({"key":"keyA","modifiers":["hyper"]})")), std::runtime_error);
}

TEST_F(SettingPrefsTest, DisplayLanguage) {
  setting->language = "";
  setting->systemLanguage = "de";
  EXPECT_EQ(setting->displayLang(), "en");
  setting->systemLanguage = "ko";
  EXPECT_EQ(setting->displayLang(), "ko");
  setting->language = "en";
  EXPECT_EQ(setting->displayLang(), "en");
}

}  // namespace
