#include "note_fixture.h"
#include "vxnote/note_rows.h"
#include "vxnote/note_tree.h"

namespace {

using Cls = std::optional<NoteClass>;

class NoteItemTest : public NoteTest {
 protected:
  void SetUp() override {
    NoteTest::SetUp();
    initBase();
  }
  // A kn item without a stored class under `parent`, not stored.
  NoteItem::Ptr bare(NoteItem *parent, const QString &name) {
    NoteItem::Ptr item =
        noteItemGen(0, parent->rec.id, parent->rec.uid, NoteType::kn, std::nullopt, name, false);
    item->parent = parent;
    return item;
  }
  Cls cls(NoteItem &item, bool old = false) {
    return txn([&](Txn t) { return old ? item.getNoteClassOld(t) : item.getNoteClass(t); });
  }
};

TEST_F(NoteItemTest, ClassDerivationAndTheOlderOne) {
  NoteRoot &r = root();
  NoteItem::Ptr month = add(r.memo, "2024.05", true, std::nullopt);
  NoteItem::Ptr folderInMonth = add(month.get(), "f", true, std::nullopt);
  NoteItem::Ptr dayChild = add(r.dayData, "x", true, std::nullopt);
  NoteItem::Ptr noteFolder = add(r.note, "a", true, std::nullopt);
  struct Case {
    const char *name;
    NoteItem *parent;
    const char *itemName;
    Cls now, old;
  };
  const Case cases[] = {
      {"month folder", r.memo, "2024.06", NoteClass::mg, NoteClass::mg},
      {"day folder", r.memo, "day.2024", NoteClass::mg, NoteClass::mg},
      {"memo in a month", month.get(), "m1", NoteClass::m, NoteClass::m},
      {"two below a month", folderInMonth.get(), "m2", std::nullopt, NoteClass::m},
      {"memo bin child", r.memoBin, "b", NoteClass::m, NoteClass::m},
      {"note bin child", r.noteBin, "b", NoteClass::n, NoteClass::n},
      {"tag", r.memoTag, "t", NoteClass::mt, NoteClass::mt},
      {"line tag", r.memoLineTag, "t", NoteClass::mlt, NoteClass::mlt},
      {"other memo-package name", r.memo, "misc", std::nullopt, std::nullopt},
      {"day data child", r.dayData, "d", NoteClass::dg, NoteClass::dg},
      {"day data grandchild", dayChild.get(), "d", std::nullopt, NoteClass::dg},
      {"in the note package", noteFolder.get(), "n", NoteClass::n, NoteClass::n},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    NoteItem::Ptr a = bare(c.parent, c.itemName);
    EXPECT_EQ(cls(*a), c.now);
    NoteItem::Ptr b = bare(c.parent, c.itemName);
    EXPECT_EQ(cls(*b, true), c.old);
  }
  // The fixed items themselves.
  EXPECT_EQ(r.memoBin->noteClass(), NoteClass::mb);
  EXPECT_EQ(r.noteBin->noteClass(), NoteClass::nb);
  EXPECT_EQ(r.memoTag->noteClass(), NoteClass::mtg);
  // A stored class is kept wherever the item lies now.
  NoteItem::Ptr moved = bare(r.memo, "2024.07");
  moved->attrSetStr(FieldDefStr::mcls, "n");
  EXPECT_EQ(cls(*moved), NoteClass::n);
}

TEST_F(NoteItemTest, MemoTestBinFlagsAndReadOnly) {
  NoteRoot &r = root();
  NoteItem::Ptr month = add(r.memo, "2024.03", true, NoteClass::mg);
  NoteItem::Ptr memo = add(month.get(), "m", false, NoteClass::m);
  NoteItem::Ptr sep = txn([&](Txn t) { return month->sepAdd(t, -1, false); });
  EXPECT_TRUE(txn([&](Txn t) { return memo->isMemo(t); }));
  EXPECT_TRUE(txn([&](Txn t) { return sep->isMemo(t); }));
  EXPECT_FALSE(txn([&](Txn t) { return r.note->isMemo(t); }));  // parent id 0

  EXPECT_TRUE(r.memoBin->isBin());
  EXPECT_FALSE(memo->isBin());
  NoteItem::Ptr trashed = add(r.noteBin, "t");
  NoteItem::Ptr below = add(trashed.get(), "u");
  EXPECT_TRUE(below->isBinItemCheck());
  EXPECT_TRUE(below->isBinItem());
  EXPECT_FALSE(memo->isBinItem());

  NoteItem published(memo->rec);
  EXPECT_FALSE(published.isReadOnly());
  published.pubKey = "k";
  EXPECT_TRUE(published.isReadOnly());
  published.isDemo = true;
  EXPECT_FALSE(published.isReadOnly());
}

TEST(NoteItemContent, OldFlatDocumentsAreChecked) {
  struct Case {
    const char *data;
    const char *error;
  };
  const Case cases[] = {
      {R"({"root":{}})", nullptr},
      {R"({"lines":[{"u":1,"a":{},"c":[]}]})", nullptr},
      {R"({"lines":[{"a":{},"c":[]}]})", "invalid u"},
      {R"({"lines":[{"u":1,"c":[]}]})", "invalid a"},
      {R"({"lines":[{"u":1,"a":{}}]})", "invalid c"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.data);
    if (c.error)
      EXPECT_THROW(
          {
            try {
              NoteItem::checkValidContent(Json::parse(c.data));
            } catch (const std::runtime_error &e) {
              EXPECT_STREQ(e.what(), c.error);
              throw;
            }
          },
          std::runtime_error);
    else
      EXPECT_NO_THROW(NoteItem::checkValidContent(Json::parse(c.data)));
  }
}

TEST_F(NoteItemTest, StoredFormKeepsTheRecordTextsEmpty) {
  NoteItem::Ptr item = add(root().note, "n");
  item->data = Json{{"root", {{"u", 1}}}};
  const Json j = item->toJson();
  EXPECT_EQ(j["id"], item->rec.id);
  EXPECT_EQ(Json::parse(j["attr"].get<std::string>())["name"], "n");
  EXPECT_EQ(Json::parse(j["content"].get<std::string>())["root"]["u"], 1);
  EXPECT_FALSE(item->rec.attr.has_value());
  EXPECT_FALSE(item->rec.content.has_value());
}

// Items read from a folder's rows hold their maps, not the row's texts too (a folder of
// thousands of notes would keep every text twice); a locked note keeps its stored content, the
// only copy it has, and opens with its password. A later save writes the maps.
TEST_F(NoteItemTest, ItemsReadFromRowsKeepNoRecordTexts) {
  NoteItem::Ptr f = add(root().note, "F", true);
  const qint64 plainId = add(f.get(), "plain")->rec.id;
  NoteItem::Ptr locked = add(f.get(), "locked");
  locked->data = Json{{"root", {{"u", 1}, {"c", {"secret words"}}}}};
  locked->encDoEncrypt("pw");
  txn([&](Txn t) { return locked->doUpdate(t); });
  const qint64 lockedId = locked->rec.id;
  for (size_t i = 0; i < f->children->size(); ++i) root().idMap.erase(f->childAt(i)->rec.id);
  f->children.reset();
  locked.reset();
  txn([&](Txn t) { return f->childLoad(t); });
  ASSERT_EQ(names(*f), (QStringList{"plain", "locked"}));

  NoteItem &plain = *root().registered(plainId);
  EXPECT_FALSE(plain.rec.attr || plain.rec.content || plain.rec.extra || plain.rec.downLinks);
  EXPECT_EQ(plain.getName(), "plain");
  EXPECT_EQ(plain.extraGetIntSafe(ExtraType::up, 0), 1);
  ASSERT_TRUE(plain.data);
  plain.attrSetStr(FieldDefStr::name, "plain again");
  txn([&](Txn t) { return plain.doUpdate(t); });
  const std::optional<RecordNote> row =
      txn([&](Txn t) -> QCoro::Task<std::optional<RecordNote>> { co_return noteRowLoad(t, 0, plainId); });
  ASSERT_TRUE(row && row->attr && row->extra);
  EXPECT_EQ(Json::parse(row->attr->toStdString())["name"], "plain again");
  EXPECT_EQ(Json::parse(row->extra->toStdString())["up"], 1);

  NoteItem &reread = *root().registered(lockedId);
  ASSERT_TRUE(reread.isLocked() && reread.rec.content);
  reread.password = "pw";
  reread.encDecrypt();
  ASSERT_TRUE(reread.data);
  EXPECT_TRUE(reread.data->dump().find("secret words") != std::string::npos);
}

TEST(NoteIds, StrIdAndGsIdParseDigitsOnly) {
  EXPECT_EQ(strIdParse("0.10234"), std::make_pair(qint64(0), qint64(10234)));
  EXPECT_EQ(gsIdParse("u.12.345"), std::make_pair(qint64(12), qint64(345)));
  for (const char *bad : {"0", "0.1.2", "a.1", "0.-1", "0.1e3", "0. 1", "0.", "../0.1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(strIdParse(bad), std::invalid_argument);
  }
  EXPECT_THROW(gsIdParse("u.0"), std::invalid_argument);
  EXPECT_THROW(gsIdParse("u.x.1"), std::invalid_argument);
}

TEST_F(NoteItemTest, LinkedNoteNamesFromLoadedItemsOnly) {
  EXPECT_EQ(note->noteNameFromId("12.345"), "!MissingRoom[12]");
  env.addGroup(12);
  EXPECT_EQ(note->noteNameFromId("12.345"), "!MissingTag[12.345]");
  NoteItem::Ptr n = add(root().note, "linked");
  EXPECT_EQ(note->noteNameFromId(n->strId()), "linked");
}

TEST(NoteNames, MemoFoldersAndDayMemos) {
  const QDate d(2024, 3, 5);
  EXPECT_EQ(NoteRoot::memoMonthName(d), "2024.03");
  EXPECT_EQ(NoteRoot::dayMemoYearName(d), "day.2024");
  EXPECT_EQ(dayMemoName(d), "03.05");
  EXPECT_EQ(dayMemoName(QDate(2024, 12, 31)), "12.31");
}

TEST_F(NoteItemTest, ShortTimeTextAndMultilingualName) {
  NoteItem::Ptr n = add(root().note, "n");
  struct Case {
    QDateTime mts;
    const char *text;
  };
  const Case cases[] = {
      {QDateTime(QDate(2024, 3, 5), QTime(9, 0)), "09:00"},
      {QDateTime(QDate(2024, 3, 4), QTime(23, 0)), "03-04"},
      {QDateTime(QDate(2023, 12, 1), QTime(9, 0)), "2023-12"},
  };
  for (const Case &c : cases) {
    n->rec.mts = c.mts;
    EXPECT_EQ(n->mtimeStr(), c.text);
  }
  n->attrSetStr(FieldDefStr::ml, "en,ko");
  EXPECT_EQ(n->getMl(),
            std::optional<QString>(setting->displayLang() == "ko" ? "ko" : std::optional<QString>()));
}

TEST_F(NoteItemTest, StudyRecords) {
  NoteItem::Ptr n = add(root().note, "q");
  n->qnaLoad();
  EXPECT_TRUE(n->qnaTimes.empty());
  n->qnaSave();
  EXPECT_FALSE(n->data->contains("qna"));

  CoClock::setManual(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 1)).toMSecsSinceEpoch() + 900);
  n->qnaLineUpdate(5, QnaStatus::knownIt);
  n->qnaLineUpdate(5, QnaStatus::notKnown);
  n->qnaSave();
  const Json stored = (*n->data)["qna"];
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["items"], Json::parse(R"([{"lid":5,"st":"x"}])"));
  EXPECT_EQ(stored[0]["at"], QDateTime(QDate(2024, 3, 5), QTime(10, 0, 1)).toSecsSinceEpoch());

  (*n->data)["qna"] =
      Json::parse(R"([{"at":100,"finished":true,"totalCnt":3,"items":[{"lineId":7,"known":true}]}])");
  n->qnaLoad();
  n->qnaSave();
  EXPECT_EQ((*n->data)["qna"][0]["items"], Json::parse(R"([{"lid":7,"st":"o"}])"));
  EXPECT_EQ((*n->data)["qna"][0]["totalCnt"], 3);

  // Shapes from another device that this version cannot read: the note opens with the
  // attempts it can read, and a save writes every stored attempt back where it stood.
  struct Case {
    const char *stored;
    std::size_t readable;
  };
  const Case cases[] = {
      {R"([{"at":"soon"}])", 0},
      {R"({"x":1})", 0},
      {R"([{"at":1,"items":[{"st":"o"}]},{"at":2,"finished":false,"totalCnt":0,"items":[]}])", 1},
      {R"([{"at":2,"finished":false,"totalCnt":0,"items":[]},7,{"at":3,"finished":true,"totalCnt":1,"items":[]}])",
       2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    (*n->data)["qna"] = Json::parse(c.stored);
    EXPECT_NO_THROW(n->qnaLoad());
    EXPECT_EQ(n->qnaTimes.size(), c.readable);
    n->qnaSave();
    EXPECT_EQ((*n->data)["qna"], Json::parse(c.stored));
  }
  // A new attempt goes after them; the unreadable ones stay.
  n->qnaLineUpdate(9, QnaStatus::knownIt);
  n->qnaSave();
  ASSERT_EQ((*n->data)["qna"].size(), 4u);
  EXPECT_EQ((*n->data)["qna"][1], 7);
  EXPECT_EQ((*n->data)["qna"][3]["items"], Json::parse(R"([{"lid":9,"st":"o"}])"));

  // A device that read no attempts and saves never erases those another device stored.
  NoteItem::Ptr other = add(root().note, "q2");
  (*other->data)["qna"] = Json::parse(R"([{"at":5,"finished":false,"totalCnt":0,"items":[]}])");
  other->qnaSave();
  EXPECT_EQ((*other->data)["qna"].size(), 1u);
}

}  // namespace
