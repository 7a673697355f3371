#include "app/main/note_tab_host.h"

#include <QTimer>
#include <QVBoxLayout>

#include "app/app_key.h"
#include "app/guarded.h"
#include "app/main/my_main.h"
#include "app/main/note_multi.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_edit.h"
#include "app/note/share.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notetab/note_tab.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetab/panel_dialogs.h"
#include "app/notetoc/note_toc.h"
#include "app/pi_win_mng.h"
#include "cobase/while_alive.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/scope.h"
#include "vxedit/editor/editor.h"
#include "vxedit/editor/toolbar_panel.h"
#include "vxedit/floating/widget_editor.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/settings/cell_setting.h"
#include "vxedit/settings/setting_panel.h"
#include "vxedit/settings/widget_setting.h"
#include "vxnote/note.h"
#include "vxstore/setting.h"

namespace {

// A part of the frame as the open note's key finds it; `refresh` reaches the part the frame
// shows now (a rebuild of the frame replaces its title row and path bar).
class FrameView : public NoteViewState {
 public:
  FrameView(NoteViewKey &key, std::function<void()> refresh) : key_(key), refresh_(std::move(refresh)) {
    key_.attach(this);
  }
  ~FrameView() override { key_.detach(this); }
  void uiRefresh() override { refresh_(); }

 private:
  NoteViewKey &key_;
  std::function<void()> refresh_;
};

// The notes tab's body controller: a tap into the note also closes the floating tree and list.
class TabNoteController : public NoteController {
 public:
  TabNoteController(NoteData *data, VxeDocUi *doc, const ControllerOpt &opt, QPointer<MainNoteTab> tab)
      : NoteController(data, doc, opt), tab_(std::move(tab)) {}
  void onTap() override {
    NoteController::onTap();
    if (tab_) tab_->state().noteTapped();
  }

 private:
  QPointer<MainNoteTab> tab_;
};

class TabNoteData : public NoteData {
 public:
  TabNoteData(NoteItem::Ptr item, MainNoteTab *tab) : NoteData(std::move(item)), tab_(tab) {}
  std::unique_ptr<NoteController> controllerGen(int scrollOffset, int caretOffset) override {
    return std::make_unique<TabNoteController>(this, noteDoc.get(), controllerOpt(scrollOffset, caretOffset),
                                               tab_);
  }

 private:
  QPointer<MainNoteTab> tab_;
};

QPointer<MainNoteTab> &currentSlot() {
  static QPointer<MainNoteTab> tab;
  return tab;
}

// The note store's announcements refresh the table of contents of the open note while the notes
// tab is the tab shown.
void tocRefreshInstall() {
  Note *store = Note::g();
  if (!store) return;
  store->onTocRefresh = [] {
    MyMain *main = AppKey::g().mainKey;
    NoteData *open = Share::g() ? Share::g()->noteCur() : nullptr;
    if (!main || main->selectedTab() != MyMain::notes || !open) return;
    if (NoteViewState *toc = open->tocKey.current()) toc->refreshAll();
  };
}

QCoro::Task<> openNoteById(QString strId) {
  QPointer<MainNoteTab> tab = MainNoteTab::current();
  if (!tab) co_return;
  const std::optional<QString> id = strId;
  const std::optional<QString> group;
  co_await tab->state().openNote(id, group);
}

}  // namespace

MainNoteTab::MainNoteTab(QWidget *parent, bool noteFollows)
    : QWidget(parent),
      state_(std::make_unique<NoteTabState>(this)),
      multi_(new NoteMulti(
          bulk(), [this](NoteData *data) -> QWidget * { return data == data_.get() ? wrap_ : nullptr; })) {
  setObjectName(QStringLiteral("noteTab"));
  tab_ = new NoteTab(*state_, multi_, this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tab_);
  currentSlot() = this;
  tocRefreshInstall();
  PanelDialogs::setContext(this);
  appSpawn(state_->init(noteFollows));
}

MainNoteTab::~MainNoteTab() {
  drop();
  // The panels draw the state: they go before it.
  delete tab_;
}

MainNoteTab *MainNoteTab::current() {
  return currentSlot().data();
}

QCoro::Task<> MainNoteTab::releaseCurrent() {
  if (!data_) co_return;
  std::exception_ptr failure;
  try {
    co_await whileAlive(this, saveOpen());
  } catch (const DisposedError &) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  drop();
  titleRefresh();  // no note is open until the next one shows (a folder opens none)
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<NoteItem *> MainNoteTab::showNote(std::optional<QString> strId, std::optional<QString> groupStrId,
                                              std::optional<qint64> lineId) {
  NoteOpenArgs args;
  args.strId = strId;
  args.parentNoteGroupStrId = groupStrId;
  NoteItem::Ptr item = co_await whileAlive(this, prepareNoteItem(args));
  NoteItem *shown = item.get();
  const bool open = co_await openData(std::move(item), lineId);
  co_return open ? shown : nullptr;
}

void MainNoteTab::present(std::unique_ptr<NoteData> data) {
  Q_ASSERT(!wrap_);
  adopt(std::move(data));
  bulk().put(data_.get());
  wrap_ = new NoteEditWrap(
      this, true, [this](NoteEditEvent event) { frameEvent(event); }, multi_);
  multi_->refresh();
  toc_ = new NoteToc(data_.get());
  tab_->setTocPanel(toc_);
  auto titleRow = [this] {
    if (NoteTitleRow *row = wrap_ ? wrap_->titleRow() : nullptr) row->uiRefresh();
  };
  auto pathBar = [this] {
    if (NotePath *path = wrap_ ? wrap_->notePath() : nullptr) path->uiRefresh();
  };
  auto frame = [this] {
    if (wrap_) wrap_->uiRefresh();
  };
  frameViews_.push_back(std::make_unique<FrameView>(data_->titleKey, titleRow));
  frameViews_.push_back(std::make_unique<FrameView>(data_->notePathKey, pathBar));
  frameViews_.push_back(std::make_unique<FrameView>(data_->editWrapKey, frame));
  panelsRebuild();
}

void MainNoteTab::panelsRebuild() {
  VxeEditor *editor = edit_ ? edit_->editor() : nullptr;
  QWidget *panel = nullptr;
  if (editor) {
    // The floating object's panel goes with its edit overlay and comes first while it shows.
    if (panels_.widget && VxeWidgetEditor::g())
      panel = new WidgetSetting;
    else if (panels_.setting)
      panel = settingPanelMake(editor->scope());
    else if (panels_.toolbar)
      panel = toolbarPanelMake(editor->scope());
  }
  tab_->setSidePanel(panel, 3, 2);
}

/// Runs `work` once per turn of the event loop after the controller's changes while `panel`
/// lives.
static void onControllerChanges(VxeScope *scope, QWidget *panel, std::function<void()> work) {
  VxeController *controller = scope->controller();
  if (!controller) return;
  auto pending = std::make_shared<bool>(false);
  QObject::connect(controller, &VxeController::changed, panel, [panel, pending, work = std::move(work)] {
    if (*pending) return;
    *pending = true;
    QMetaObject::invokeMethod(
        panel,
        [pending, work] {
          *pending = false;
          work();
        },
        Qt::QueuedConnection);
  });
}

QWidget *MainNoteTab::settingPanelMake(VxeScope *scope) {
  // The caret moved into a block with a panel of its own, or out of one: that block's panel, or
  // the cell settings, take the place. The change is made from the event loop, outside the
  // panel's own handlers.
  VxeLine *block = settingPanelBlock(scope);
  QPointer<MainNoteTab> self(this);
  auto blockChange = [self, scope, block] {
    if (self && settingPanelBlock(scope) != block)
      QTimer::singleShot(0, self, [self] {
        if (self) self->panelsRebuild();
      });
  };
  QWidget *panel = settingPanelBuild(scope);
  if (!panel) {
    // Grids, tables and their cells: the cell settings follow the focus line wherever it goes.
    VxeController *controller = scope->controller();
    if (!controller) return nullptr;
    auto focusLine = [controller] { return static_cast<VxeLineUi *>(controller->getFocusLine().line); };
    auto *cells = new CellSetting(focusLine(), controller);
    cells->setObjectName(QStringLiteral("noteTab/cellSetting"));
    onControllerChanges(scope, cells, [cells, focusLine, blockChange] {
      cells->setLine(focusLine());
      blockChange();
    });
    return cells;
  }
  panel->setObjectName(QStringLiteral("noteTab/settingPanel"));
  onControllerChanges(scope, panel, blockChange);
  return panel;
}

QWidget *MainNoteTab::toolbarPanelMake(VxeScope *scope) {
  auto *panel = new ToolbarPanel(scope);
  panel->setObjectName(QStringLiteral("noteTab/toolbarPanel"));
  // The panel reads its rules at the caret when built: it is built again after each change.
  onControllerChanges(scope, panel, [panel] { panel->rebuild(); });
  return panel;
}

bool MainNoteTab::sideBarOffered() const {
  const Setting &s = *Setting::g();
  return s.rightLayout && s.noteAutoHideTree && !s.hoverShowSideBar;
}

void MainNoteTab::sideBarShow() {
  state_->sideBarShow();
}

void MainNoteTab::noteFocus() {
  if (VxeEditor *editor = edit_ ? edit_->editor() : nullptr) editor->setFocus();
}

void MainNoteTab::drop() {
  // The view goes first (it leaves the frame's layout), then the frame, then the note.
  frameViews_.clear();
  tab_->setSidePanel(nullptr);  // it shows the editor that goes now
  edit_.reset();
  if (toc_) {
    tab_->setTocPanel(nullptr);
    delete toc_;
    toc_ = nullptr;
  }
  delete wrap_;
  wrap_ = nullptr;
  // The holder refers to the note no longer once it ends (the area shows the holder's bulk).
  if (Share::g()) {
    if (data_) bulk().remove(data_.get());
    multi_->refresh();
  }
  release();
}

NoteDataBulk &MainNoteTab::bulk() {
  return Share::g()->noteBulk;
}

QTabBar *MainNoteTab::noteTabs() const {
  return multi_->tabBar();
}

std::unique_ptr<NoteData> MainNoteTab::makeData(NoteItem::Ptr item) {
  return std::make_unique<TabNoteData>(std::move(item), this);
}

void MainNoteTab::editorEntered() {
  state_->editorEntered();
}

NoteItem *MainNoteTab::currentNote() const {
  NoteData *current = Share::g() ? Share::g()->noteCur() : nullptr;
  return current ? current->item.get() : nullptr;
}

void MainNoteTab::findBarShow(const QString &text) {
  if (edit_ && edit_->editor()) edit_->editor()->searchBarShow(text);
}

void MainNoteTab::titleRefresh() {
  multi_->refresh();  // the tabs are named after their notes
  if (wrap_) wrap_->uiRefresh();
  MyMain *main = AppKey::g().mainKey;
  if (!main) return;
  NoteItem *note = currentNote();
  main->setTitleNote(note && !note->isNew() ? note->getName() : QString());
}

QCoro::Task<> MainNoteTab::saveCurrent() {
  if (Share *share = Share::g()) co_await share->saveCur();
}

QCoro::Task<> MainNoteTab::popupNote(NoteItem::Ptr item) {
  PiWinMng *winMng = PiWinMng::g();
  if (!winMng) co_return;
  const QString name = winMng->newPopupName();
  PopupNote note = popupNoteOf(*item);
  co_await winMng->popupNew(name, std::move(note));
}

void noteTabInstall() {
  MyMain::openNote = openNoteById;
  MyMain::setTabFactory(MyMain::notes, [](MyMain &main) -> QWidget * {
    return new MainNoteTab(nullptr, main.startOpensNote());
  });
}
