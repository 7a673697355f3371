#include "app/note_core_start.h"

#include <qcoro/qcorotimer.h>
#include <QMenu>
#include <QVariant>

#include "app/app_key.h"
#include "app/guarded.h"
#include "app/insertdlg/alarm_mng.h"
#include "app/insertdlg/insert_dialogs.h"
#include "app/main/my_main.h"
#include "app/main/note_tab_host.h"
#include "app/my_app.h"
#include "app/my_core.h"
#include "app/note/share.h"
#include "app/note/vxedit_tunnel.h"
#include "app/note_dlg_start.h"
#include "app/notedlg/note_dlg.h"
#include "app/notetab/note_tab_state.h"
#include "app/pi_win_mng.h"
#include "app/popup/popup_editor.h"
#include "app/routes.h"
#include "app/script/my_lua.h"
#include "app/todo/todo_tab.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "coui/con_utils.h"
#include "coui/cu.h"

namespace {

QCoro::Task<> scriptEngineStart(MyCore &) {
  auto engine = std::make_unique<MyLua>();
  engine->init();
  MyLua::install(std::move(engine));
  co_return;
}

// A fresh engine per core start; installing it drops the previous core's, whose loop stops. It
// also goes with its core: its minute timer would otherwise check alarms after the core (and
// its database) went, or over the next core's database before that core has its own engine.
void alarmEngineStart(MyCore &core) {
  auto engine = std::make_unique<AlarmMng>();
  engine->init();
  AlarmMng *started = engine.get();
  AlarmMng::install(std::move(engine));
  QObject::connect(&core, &QObject::destroyed, [started] {
    if (AlarmMng::g() == started) AlarmMng::install(nullptr);
  });
}

AppNavigator *navigator() {
  MyApp *root = appRoot();
  return root ? root->navigator() : nullptr;
}

}  // namespace

QString AppNoteHost::winName() const {
  PiWinMng *winMng = PiWinMng::g();
  return winMng ? winMng->winName() : QStringLiteral("main");
}

QCoro::Task<> AppNoteHost::mainKnowUpdate(QString record) {
  if (PiWinMng *winMng = PiWinMng::g()) co_await winMng->mainKnowUpdate(record);
}

QCoro::Task<> AppNoteHost::mainUpdateExtra(QString extra) {
  if (PiWinMng *winMng = PiWinMng::g()) co_await winMng->mainUpdateExtra(extra);
}

QWidget *AppNoteHost::context() const {
  MyApp *root = appRoot();
  return root && root->isVisible() ? static_cast<QWidget *>(root) : nullptr;
}

void AppNoteHost::titleRefresh() {
  if (MainNoteTab *tab = MainNoteTab::current()) tab->titleRefresh();
}

void AppNoteHost::routeClose(std::optional<QString> result) {
  if (AppNavigator *nav = navigator()) nav->pop(result ? QVariant(*result) : QVariant());
}

QString AppNoteHost::currentScreen() const {
  Share *share = Share::g();
  return share ? share->routeName.value_or(QString()) : QString();
}

void AppNoteHost::warning(const QString &title, const QString &text) {
  QWidget *ctx = context();
  if (!ctx) {
    NoteHost::warning(title, text);
    return;
  }
  appSpawn(cuWarning(ctx, title, text));
}

void AppNoteHost::failure(const QString &title, const QString &message, const std::exception &error) {
  QWidget *ctx = context();
  NoteHost::failure(title, message, error);
  // A synchronisation that a restart ended under the note: recorded, nothing to tell.
  if (!ctx || dynamic_cast<const DisposedError *>(&error)) return;
  // The dialog outlives the caller's exception object: it is shown from a copy of its text.
  const std::runtime_error copy(error.what());
  appSpawn([](QWidget *ctx, QString title, QString message, std::runtime_error copy) -> QCoro::Task<> {
    co_await cuException(ctx, title, message, copy);
  }(ctx, title, message, copy));
}

QCoro::Task<bool> AppNoteHost::confirmForeignScripts(QString noteName) {
  QWidget *ctx = context();
  if (!ctx) co_return false;
  const QString title = ml("Script");
  const QString content = ml("This note from someone else contains scripts. Run them?") + u'\n' + noteName;
  const bool yes = co_await cuQuestion(ctx, title, content);
  co_return yes;
}

QCoro::Task<> AppNoteHost::openNote(std::optional<QString> strId, std::optional<qint64> lineId,
                                    std::optional<QString> searchStr) {
  MyMain *main = AppKey::g().mainKey;
  if (!main) throw std::runtime_error("the main screen is not shown");
  co_await main->tabChange(MyMain::notes);
  const std::chrono::milliseconds nextFrame(0);  // the notes tab is built in this frame
  co_await QCoro::sleepFor(nextFrame);
  MainNoteTab *tab = MainNoteTab::current();
  if (!tab) co_return;
  std::optional<QString> noGroup;
  co_await tab->state().openNote(strId, noGroup, false, lineId, searchStr);
}

QCoro::Task<> AppNoteHost::routePush(QString path) {
  AppNavigator *nav = navigator();
  if (!nav) co_return;
  QVariant result = co_await nav->push(path);
  (void)result;
}

NotePanels *AppNoteHost::panels() {
  MainNoteTab *tab = MainNoteTab::current();
  return tab ? &tab->panels() : nullptr;
}

void AppNoteHost::noteTabRebuild() {
  if (MainNoteTab *tab = MainNoteTab::current()) tab->panelsRebuild();
}

void AppNoteHost::noteFocus() {
  if (MainNoteTab *tab = MainNoteTab::current()) tab->noteFocus();
}

QCoro::Task<std::optional<QString>> AppNoteHost::popupMenu(QList<NoteMenuEntry> entries, QPointF pos) {
  auto *menu = new QMenu(context());
  for (const NoteMenuEntry &e : entries) {
    QAction *action =
        e.icon.isEmpty() ? menu->addAction(e.text) : menu->addAction(QIcon::fromTheme(e.icon), e.text);
    action->setData(e.value);
  }
  const std::optional<QVariant> chosen = popupMenuRun(menu, pos.toPoint());
  std::optional<QString> value;
  if (chosen) value = chosen->toString();
  co_return value;
}

void noteCoreInstall() {
  VxeTunnel::install(std::make_unique<VxeditTunnel>());
  NoteHost::install(std::make_unique<AppNoteHost>());
  MyCore::scriptEngineStart = scriptEngineStart;
  MyCore::alarmEngineStart = alarmEngineStart;
  noteTabInstall();
  MyMain::setTabFactory(MyMain::todo, [](MyMain &) -> QWidget * { return new TodoTab; });
  popupEditorInstall();
  insertDialogsInstall();
  NoteDlg::reducedStart = noteDlgReducedStart;
}
