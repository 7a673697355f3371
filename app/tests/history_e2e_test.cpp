// The note history and the problem report reached as the user reaches them in the running
// application: the open note's history button, a version put back into the open note, and the
// drawer's report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "app/history/note_history.h"
#include "app/main/main_drawer.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/title_buttons.h"
#include "app/report.h"
#include "app/tests/app_core_fixture.h"

namespace {

class AppHistoryTest : public AppCoreTest {
 protected:
  MainNoteTab *signUp() {
    view.resize(1400, 900);
    view.show();
    appRestart(&view, RunType::autotest);
    QString failure;
    static int n = 0;
    const QString email =
        QStringLiteral("hist%1.%2@example.org").arg(QCoreApplication::applicationPid()).arg(++n);
    main = signInToMainScreen(email, true, failure);
    EXPECT_TRUE(main) << failure.toStdString();
    // The start fitted the window into the offscreen screen; the title row needs this width.
    view.resize(1400, 900);
    return main ? noteTabOf(*main) : nullptr;
  }
  /// The open dialog holding a text button `key`, pressed; false when none came.
  static bool pressInDialog(const char *key) {
    CuTextButton *found = nullptr;
    waitFor([&] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed())
          if (auto *b = d->findChild<CuTextButton *>(QLatin1String(key))) found = b;
      return found != nullptr;
    });
    if (found) found->press();
    return found != nullptr;
  }
  static CuDialog *dialogHolding(const QString &text) {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed())
        for (QLabel *l : d->findChildren<QLabel *>())
          if (l->text() == text) return CuDialog::of(l);
    return nullptr;
  }
  QString editorText(MainNoteTab &tab) {
    NoteController *c = tab.noteData() ? tab.noteData()->controller() : nullptr;
    return c ? c->plainTextEditingValue().text : QString();
  }

  QPointer<MyMain> main;
};

TEST_F(AppHistoryTest, TheHistoryButtonOpensTheNotesVersionsAndARestoreShowsInTheEditor) {
  MainNoteTab *tab = signUp();
  ASSERT_TRUE(tab);
  // Three uploads, and each leaves its version here (the first one too: a later merge's base).
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("Remember milk")));
  ASSERT_TRUE(runTask(main->saveSyncFinish()));
  for (const char *more : {" and eggs", " and bread"}) {
    NoteController *controller = tab->noteData()->controller();
    const EditingValue value = controller->plainTextEditingValue();
    controller->replaceText(value.selection.extent, 0, QString::fromLatin1(more));
    ASSERT_TRUE(runTask(main->saveSyncFinish()));
  }
  ASSERT_TRUE(editorText(*tab).contains("and bread"));

  NoteTitleButtons *buttons = tab->wrap()->titleButtons();
  ASSERT_TRUE(buttons && buttons->historyButton());
  ASSERT_TRUE(buttons->historyButton()->isVisible());
  buttons->historyButton()->click();
  AppNavigator *nav = appRoot()->navigator();
  ASSERT_TRUE(waitFor([&] { return nav->currentName() == "know/history"; }));
  auto *page = qobject_cast<NoteHistory *>(nav->currentWidget());
  ASSERT_TRUE(page);
  ASSERT_TRUE(waitFor([&] { return page->versions() && page->versions()->size() == 3; }));
  const QString oldest = page->versions()->back().decoded().dump().c_str();
  ASSERT_FALSE(oldest.contains("and eggs")) << oldest.toStdString();
  const QString middle = (*page->versions())[1].decoded().dump().c_str();
  ASSERT_TRUE(middle.contains("and eggs")) << middle.toStdString();
  ASSERT_FALSE(middle.contains("and bread")) << middle.toStdString();

  QListWidget *list = page->list();
  emit list->itemClicked(list->item(list->count() - 2));
  ASSERT_TRUE(page->restoreEnabled());
  page->findChild<QPushButton *>("btnRestore")->click();
  ASSERT_TRUE(pressInDialog("btnYes"));
  ASSERT_TRUE(waitFor([&] { return nav->currentName() == "main"; }));
  ASSERT_TRUE(waitFor([&] { return !editorText(*tab).contains("and bread"); }))
      << editorText(*tab).toStdString();
  EXPECT_TRUE(editorText(*tab).contains("and eggs"));
  if (CuDialog *d = dialogHolding("Successfully recovered")) d->closeWith();
}

TEST_F(AppHistoryTest, TheDrawersReportOpensTheReportDialog) {
  ASSERT_TRUE(signUp());
  auto *report = main->drawer()->findChild<QPushButton *>("btnReport");
  ASSERT_TRUE(report);
  report->click();
  CuDialog *dialog = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed() && d->findChild<ReportCtrl *>())
        dialog = d;
    return dialog != nullptr;
  }));
  EXPECT_EQ(dialog->windowTitle(), "Send a report to support team");
  dialog->findChild<CuTextButton *>("btnCancel")->press();
  EXPECT_TRUE(dialog->isClosed());
}

}  // namespace
