// The note tags dialog, driven the way a user drives it.
#include "app/notescreen/note_tags.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <tuple>

#include "app/guarded.h"
#include "app/notetab/header_icon.h"
#include "app/notetab/tests/notetab_fixture.h"
#include "coui/cu_dialog.h"
#include "testing/wait_for.h"
#include "vxstore/setting_theme.h"

namespace {

class NoteTagsTest : public NoteTabTest {
 protected:
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed()) d->closeWith();
    waitFor([&] { return closed; });
    NoteTabTest::TearDown();
  }
  void open(NoteItem::Ptr memo) {
    auto run = [](QWidget *context, NoteItem::Ptr memo, bool *closed) -> QCoro::Task<> {
      co_await tagOpenDlg(context, memo, {});
      *closed = true;
    };
    context.show();
    appSpawn(run(&context, memo, &closed));
    ASSERT_TRUE(waitFor([&] { return list() != nullptr; }));
  }
  static QListWidget *list() {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed())
        if (auto *l = d->findChild<QListWidget *>("noteEditTagDlg")) return l;
    return nullptr;
  }
  // A right click on row `row`, through the list's viewport as the mouse delivers it.
  static void rightClick(int row) {
    QListWidget *l = list();
    const QPoint at = l->visualItemRect(l->item(row)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, l->viewport()->mapToGlobal(at));
    QApplication::sendEvent(l->viewport(), &event);
  }
  QString storedName(const NoteItem &item) {
    return *txn([&](Txn t) -> QCoro::Task<std::optional<QString>> {
      const QList<QVariantMap> rows =
          t.query("SELECT json_extract(attr,'$.name') AS v FROM knowItem WHERE id=?", SqlArgs{item.rec.id});
      std::optional<QString> v = rows.isEmpty() ? QString("(none)") : rows[0]["v"].toString();
      co_return v;
    });
  }
  QWidget context;
  bool closed = false;
};

// A row shows the icon font's pencil beside the bare name of the tag; a click on it puts the tag
// on the memo and marks the row.
TEST_F(NoteTagsTest, ARowIsThePencilOfTheIconFontAndTheTagsName) {
  NoteItem::Ptr memo = add(pkg(), "memo");
  NoteItem::Ptr tag = runTask(helper->memoTagCreate("work"));
  open(memo);
  ASSERT_TRUE(waitFor([&] { return list()->count() == 1; }));
  const QColor ink = list()->palette().color(QPalette::Text);
  EXPECT_EQ(list()->item(0)->text(), "work");
  EXPECT_EQ(list()->item(0)->icon().pixmap(32).toImage(), headerIcon("edit", ink).pixmap(32).toImage());
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(list()->item(0)).center());
  ASSERT_TRUE(waitFor([&] { return memo->flagTagHas(tag->strId()); }));
  EXPECT_EQ(list()->item(0)->text(), "work");
  EXPECT_EQ(list()->item(0)->foreground().color(), AppTheme::g().markColor());
  EXPECT_FALSE(list()->item(0)->icon().isNull());
}

// The dialog's buttons show the icon font's pencil and cross beside their bare names; a click on
// "Add new tag" asks for the tag and lists it.
TEST_F(NoteTagsTest, TheButtonsCarryTheirIconsAndAddMakesATag) {
  NoteItem::Ptr memo = add(pkg(), "memo");
  open(memo);
  CuDialog *dialog = CuDialog::of(list());
  ASSERT_TRUE(dialog);
  for (const auto &[key, text, glyph] :
       {std::tuple{"btnAdd", "Add new tag", "edit"}, std::tuple{"btnClose", "Close", "close"}}) {
    SCOPED_TRACE(key);
    auto *button = dialog->findChild<QPushButton *>(QLatin1String(key));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), text);
    const QColor ink = button->palette().color(QPalette::ButtonText);
    EXPECT_EQ(button->icon().pixmap(32).toImage(), headerIcon(glyph, ink).pixmap(32).toImage());
  }
  dialogs.inputs = {QString("home")};
  QTest::mouseClick(dialog->findChild<QPushButton *>("btnAdd"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return list()->count() == 1; }));
  EXPECT_EQ(list()->item(0)->text(), "home");
}

// A right click on a tag renames it after "Modify tag", stored at once; the dialog can then be
// dismissed without its button and the new name stays.
TEST_F(NoteTagsTest, ARightClickRenamesTheTagAndStoresIt) {
  NoteItem::Ptr memo = add(pkg(), "memo");
  NoteItem::Ptr tag = runTask(helper->memoTagCreate("work"));
  open(memo);
  ASSERT_TRUE(waitFor([&] { return list()->count() == 1; }));
  dialogs.inputs = {QString("office")};
  rightClick(0);
  ASSERT_TRUE(waitFor([&] { return list()->item(0)->text().endsWith("office"); }));
  EXPECT_EQ(dialogs.asked, QStringList{"Modify tag||work"});
  EXPECT_EQ(storedName(*tag), "office");
  EXPECT_FALSE(memo->flagTagHas(tag->strId()));  // renaming does not put the tag on

  // Cancelled, or emptied: the name stays.
  for (const std::optional<QString> &answer : {std::optional<QString>(), std::optional<QString>("")}) {
    dialogs.asked.clear();
    dialogs.inputs = {answer};
    rightClick(0);
    ASSERT_TRUE(waitFor([&] { return !dialogs.asked.isEmpty() && dialogs.inputs.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(storedName(*tag), "office");
    EXPECT_EQ(tag->getName(), "office");
  }
}

}  // namespace
