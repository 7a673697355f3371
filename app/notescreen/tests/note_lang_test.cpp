// The note language dialog over the note store: the chosen pair stored, synchronised and read
// back as the note's extra language; "Cancel" and a dismissal store nothing.
#include "app/notescreen/note_lang.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include <QTest>
#include "app/guarded.h"
#include "app/notetab/tests/notetab_fixture.h"
#include "coui/cu_dialog.h"
#include "testing/wait_for.h"

namespace {

class MultilingualTest : public NoteTabTest {
 protected:
  void SetUp() override {
    NoteTabTest::SetUp();
    note = add(pkg(), "n");
  }
  void TearDown() override {
    if (CuDialog *d = dialog()) d->closeWith();
    shown.reset();
    NoteTabTest::TearDown();
  }
  /// Opens the dialog for `gsId` and waits for its content to load; null when it never loads.
  Multilingual *open(const QString &gsId) {
    shown.emplace(popupMultilingual(nullptr, gsId));
    Multilingual *content = nullptr;
    const bool loaded = waitFor([&] {
      CuDialog *d = dialog();
      content = d ? d->findChild<Multilingual *>() : nullptr;
      return content && content->loaded();
    });
    return loaded ? content : nullptr;
  }
  static CuDialog *dialog() {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed() && d->findChild<Multilingual *>())
        return d;
    return nullptr;
  }
  static QCheckBox *box(Multilingual &m, const char *key) { return m.findChild<QCheckBox *>(key); }
  static void press(Multilingual &m, const char *key) { m.findChild<CuTextButton *>(key)->press(); }
  bool result() {
    const bool r = runTask(std::move(*shown));
    shown.reset();
    return r;
  }
  QString stored() {
    return txn([&](Txn t) -> QCoro::Task<QString> {
      const QList<SqlRow> rows = t.query("SELECT attr FROM knowItem WHERE id = ?", {note->rec.id});
      const Json attr = Json::parse(rows.value(0).value("attr").toString().toStdString());
      co_return QString::fromStdString(attr.value("ml", std::string("(none)")));
    });
  }

  NoteItem::Ptr note;
  std::optional<QCoro::Task<bool>> shown;
};

TEST_F(MultilingualTest, TheCheckedPairIsStoredSynchronisedAndRead) {
  Multilingual *m = open(note->gsId());
  ASSERT_TRUE(m);
  EXPECT_FALSE(box(*m, "ml/korean")->isChecked());
  EXPECT_FALSE(box(*m, "ml/english")->isChecked());
  box(*m, "ml/korean")->click();
  EXPECT_EQ(m->value(), "ko,en");
  press(*m, "ml/save");
  EXPECT_TRUE(result());
  EXPECT_EQ(stored(), "ko,en");
  EXPECT_EQ(env.syncs, 1);
  // The extra language is read when it is the one displayed.
  setting->language = QString("en");
  EXPECT_EQ(note->getMl(), QString("en"));
  setting->language = QString("ko");
  EXPECT_FALSE(note->getMl());
}

TEST_F(MultilingualTest, TheBoxesExcludeEachOtherAndUncheckingClearsTheMark) {
  note->attrSetStr(FieldDefStr::ml, QString("ko,en"));
  txn([&](Txn t) { return note->doUpdate(t); });
  ASSERT_EQ(stored(), "ko,en");
  Multilingual *m = open(note->gsId());
  ASSERT_TRUE(m);
  EXPECT_TRUE(box(*m, "ml/korean")->isChecked());
  box(*m, "ml/english")->click();
  EXPECT_FALSE(box(*m, "ml/korean")->isChecked());
  EXPECT_TRUE(box(*m, "ml/english")->isChecked());
  EXPECT_EQ(m->value(), "en,ko");
  box(*m, "ml/english")->click();
  EXPECT_EQ(m->value(), "");
  press(*m, "ml/save");
  EXPECT_TRUE(result());
  EXPECT_EQ(stored(), "(none)") << "the empty value is the attribute's default";
  EXPECT_FALSE(note->getMl());
}

TEST_F(MultilingualTest, CancelAndDismissStoreNothing) {
  for (const bool dismiss : {false, true}) {
    Multilingual *m = open(note->gsId());
    ASSERT_TRUE(m);
    box(*m, "ml/korean")->click();
    if (dismiss)
      dialog()->closeWith();
    else
      press(*m, "ml/cancel");
    EXPECT_FALSE(result()) << dismiss;
    EXPECT_EQ(stored(), "(none)") << dismiss;
    EXPECT_EQ(env.syncs, 0);
  }
}

TEST_F(MultilingualTest, AMissingNoteKeepsTheProgressAndFails) {
  std::vector<std::string> errors;
  GuardedHandler before = appSetGuardedHandler([&](const std::exception &e) { errors.push_back(e.what()); });
  shown.emplace(popupMultilingual(nullptr, "u.0.987654"));
  EXPECT_TRUE(waitFor([&] { return !errors.empty(); }));
  appSetGuardedHandler(before);
  ASSERT_TRUE(dialog());
  EXPECT_FALSE(dialog()->findChild<Multilingual *>()->loaded());
  dialog()->closeWith();
  EXPECT_FALSE(result());
}

}  // namespace
