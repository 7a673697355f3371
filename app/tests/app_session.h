#pragma once
// The running application driven as its user drives it: the login page filled and sent, the
// main screen awaited, a new note typed through the editor's controller and saved by the main
// screen. Free of GoogleTest, so that the second instance (app_peer) shares it with the tests;
// each step says what went wrong in `failure` instead of asserting.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/login_dlg.h"
#include "app/main/my_main.h"
#include "app/main/note_tab_host.h"
#include "app/my_app.h"
#include "app/my_core.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/notetab/note_tab_state.h"
#include "app/routes.h"
#include "testing/run_task.h"
#include "vxnet/data.h"
#include "vxnet/tests/local_server.h"
#include "vxnote/note.h"
#include "vxnote/note_env.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"

/// Fills and sends the login page's sign-up (or, with `signUp` false, its e-mail login); false
/// when the navigator shows no login page.
inline bool fillLoginPage(MyApp &root, const QString &email, bool signUp) {
  auto *page = qobject_cast<LoginDlg *>(root.navigator()->currentWidget());
  if (!page) return false;
  page->showPage(signUp ? LoginDlg::Page::signUp : LoginDlg::Page::emailLogin);
  for (QLineEdit *f : page->findChildren<QLineEdit *>())
    if (f->isVisibleTo(page))
      f->setText(f->objectName() == "inputEmail" ? email : QStringLiteral("password-1"));
  for (QPushButton *b :
       page->findChildren<QPushButton *>(signUp ? QStringLiteral("btnSignup") : QStringLiteral("btnLogin")))
    if (b->isVisibleTo(page)) QTest::mouseClick(b, Qt::LeftButton);
  return true;
}

/// Waits for the current root's login page, signs up or in with `email`, and waits until the
/// core's start is done and the main screen has started: the main screen, or null with `failure`.
inline MyMain *signInToMainScreen(const QString &email, bool signUp, QString &failure) {
  MyApp *root = appRoot();
  if (!root) return failure = QStringLiteral("no root"), nullptr;
  QPointer<MyApp> guard(root);
  if (!waitFor([&] { return guard && guard->navigator()->currentName() == "login"; }))
    return failure = QStringLiteral("no login page: the root shows \"%1\"")
                         .arg(guard ? guard->navigator()->currentName() : QStringLiteral("(gone)")),
           nullptr;
  if (!fillLoginPage(*root, email, signUp)) return failure = QStringLiteral("login page gone"), nullptr;
  if (!waitFor([&] { return !guard || guard->core()->initDone; }))
    return failure = QStringLiteral("the start did not finish"), nullptr;
  if (!guard) return failure = QStringLiteral("the start restarted the core"), nullptr;
  auto *main = qobject_cast<MyMain *>(root->navigator()->currentWidget());
  if (!main) return failure = QStringLiteral("no main screen"), nullptr;
  if (!waitFor([&] { return main->started(); }))
    return failure = QStringLiteral("the main screen did not start"), nullptr;
  return main;
}

/// The notes tab of `main` once its list is built, or null.
inline MainNoteTab *noteTabOf(MyMain &main) {
  auto *tab = qobject_cast<MainNoteTab *>(main.tabBody());
  if (!tab || !waitFor([&] { return tab->state().noteListItems.has_value(); })) return nullptr;
  return tab;
}

/// Makes a new note through the tab's own action and types `text` at its caret, as the
/// platform input types; false when no editable note opened.
inline bool typeNewNote(MainNoteTab &tab, const QString &text) {
  runTask(tab.state().newNote());
  NoteController *controller = tab.noteData() ? tab.noteData()->controller() : nullptr;
  if (!controller || !controller->editMode().canEdit) return false;
  const EditingValue value = controller->plainTextEditingValue();
  controller->replaceText(value.selection.extent, 0, text);
  return true;
}

/// Waits until the running core has had no transaction open and no group synchronisation running
/// for `quietMs` (the work a notice or a pull started); false when it never settles within `ms`.
/// Work still running when the core is dropped leaves its coroutine frames behind.
inline bool waitUntilIdle(int quietMs = 300, int ms = 60'000) {
  QElapsedTimer quiet;
  quiet.start();
  return waitFor(
      [&] {
        const bool busy = (Db::g() && Db::g()->inTransaction()) || (Data::g() && Data::g()->syncing);
        if (busy) quiet.restart();
        return quiet.elapsed() >= quietMs;
      },
      ms);
}

/// Rows of the local note table whose content holds `text`.
inline qint64 storedRowsHolding(const QString &text) {
  return runTask(Db::g()->trans([&](Txn txn) -> QCoro::Task<qint64> {
    const SqlArgs args{QStringLiteral("%") + text + u'%'};
    co_return txn.queryInt(QStringLiteral("SELECT count(*) FROM knowItem WHERE content LIKE ?"), 0, args)
        .value_or(0);
  }));
}

/// A note of the personal group's tree named `name`, or null.
inline NoteItem *personalNoteNamed(const QString &name) {
  NoteRoot *root = Note::g() ? Note::g()->env().root(0) : nullptr;
  if (!root) return nullptr;
  for (const auto &[id, item] : root->idMap)
    if (item->getName() == name) return item.get();
  return nullptr;
}
