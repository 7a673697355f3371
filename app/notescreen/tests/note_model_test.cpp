// The note screen's pieces that act on the note model: tags and encryption.
#include "app/notescreen/note_enc.h"
#include "app/notescreen/note_tags.h"
#include "app/notetab/tests/notetab_fixture.h"

namespace {

using NoteScreenTest = NoteTabTest;

NoteItem::Ptr newTag(NoteHelper &helper, const QString &name) {
  return runTask(helper.memoTagCreate(name));
}

TEST_F(NoteScreenTest, TagClicksCountAndAreSavedOnceWhenTheDialogCloses) {
  NoteItem::Ptr a = newTag(*helper, "alpha");
  NoteItem::Ptr b = newTag(*helper, "beta");
  NoteItem::Ptr memo = add(root().memo, "memo", false, NoteClass::m);
  memo->flagTagAdd(b->strId());
  txn([&](Txn t) { return memo->doUpdate(t); });
  NoteTagsState state(memo);
  txn([&](Txn t) { return state.load(t); });
  ASSERT_EQ(state.tags.size(), 2u);
  EXPECT_EQ(state.tags[0], b);  // the memo's own first
  EXPECT_EQ(state.shown("alp").size(), 1u);
  EXPECT_TRUE(state.shown("ALP").empty());
  EXPECT_EQ(state.shown("").size(), 2u);

  state.toggle(*a);
  state.toggle(*a);
  state.toggle(*a);
  EXPECT_EQ(state.changes, 3);
  EXPECT_TRUE(memo->flagTagHas(a->strId()));
  const int syncs = env.syncs;
  // A dialog dismissed by a tap outside ends the same way as one closed with its button.
  EXPECT_TRUE(runTask(state.closed()));
  EXPECT_EQ(env.syncs, syncs + 1);
  EXPECT_FALSE(runTask(state.closed()));  // nothing more to save
  EXPECT_EQ(rowCount("id=" + QString::number(memo->rec.id) + " AND attr LIKE '%" + a->strId() + "%'"), 1);
}

TEST_F(NoteScreenTest, RenamingATagSavesAtOnceAndNewTagsAreNotPutOn) {
  NoteItem::Ptr a = newTag(*helper, "alpha");
  NoteItem::Ptr memo = add(root().memo, "memo", false, NoteClass::m);
  NoteTagsState state(memo);
  txn([&](Txn t) { return state.load(t); });
  EXPECT_TRUE(runTask(state.rename(a, "gamma")));
  EXPECT_EQ(rowCount("json_extract(attr,'$.name')='gamma'"), 1);
  runTask(state.create(""));
  EXPECT_EQ(state.tags.size(), 1u);
  runTask(state.create("delta"));
  ASSERT_EQ(state.tags.size(), 2u);
  EXPECT_FALSE(state.carries(*state.tags[1]));
  EXPECT_EQ(state.changes, 0);
}

TEST_F(NoteScreenTest, LockUnlockWithAWrongPasswordAndAPasswordChange) {
  Json content = Json::object();
  content["root"] = ComNoteItem::genRootWith2("Secret", "the body");
  NoteItem::Ptr n = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    NoteItem *folder = pkg();
    QString name = QStringLiteral("Secret");
    NoteItem::Ptr item = co_await folder->noteAdd(t, NoteType::kn, NoteClass::n, std::move(name), content);
    item->attrSetInt(FieldDefInt::ver, 3);
    co_await item->doAdd(t);
    co_return item;
  });
  EXPECT_TRUE(runTask(encSet(n, QString("first"))));
  EXPECT_EQ(rowCount("id=" + QString::number(n->rec.id) + " AND content LIKE '%the body%'"), 0);
  encLock(*n);
  EXPECT_TRUE(n->isLocked());
  EXPECT_EQ(encUnlock(*n, "wrong"), EncUnlock::invalidPassword);
  EXPECT_TRUE(n->isLocked());
  EXPECT_FALSE(n->password);
  // About one wrong password in 256 passes the padding check and decrypts into noise; among
  // 6,000 some do, and each is told as a wrong password, not as a broken note.
  for (int i = 0; i < 6000; ++i)
    ASSERT_EQ(encUnlock(*n, QStringLiteral("wrong%1").arg(i)), EncUnlock::invalidPassword) << i;
  EXPECT_EQ(encUnlock(*n, "first"), EncUnlock::opened);
  EXPECT_EQ(n->nodeRoot()->at("l")[0]["c"][0], "the body");

  encPasswordChange(*n, "second");
  txn([&](Txn t) { return n->doUpdate(t); });
  encLock(*n);
  EXPECT_EQ(encUnlock(*n, "first"), EncUnlock::invalidPassword);
  EXPECT_EQ(encUnlock(*n, "second"), EncUnlock::opened);

  EXPECT_TRUE(runTask(encSet(n, std::nullopt)));
  EXPECT_FALSE(n->attrGetBool(FieldDefBool::enc));
  EXPECT_EQ(rowCount("id=" + QString::number(n->rec.id) + " AND content LIKE '%the body%'"), 1);
}

}  // namespace
