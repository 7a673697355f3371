#include "app/main/note_tab_host.h"

#include <QVBoxLayout>

#include "app/app_key.h"
#include "app/guarded.h"
#include "app/main/my_main.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_edit.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notetab/note_tab.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetab/panel_dialogs.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/editor/editor.h"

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

QPointer<MainNoteTab> &currentSlot() {
  static QPointer<MainNoteTab> tab;
  return tab;
}

QCoro::Task<bool> saveCurrentNote() {
  QPointer<MainNoteTab> tab = MainNoteTab::current();
  if (!tab) co_return false;
  const bool saved = co_await tab->saveOpen();
  co_return saved;
}

QCoro::Task<> openNoteById(QString strId) {
  QPointer<MainNoteTab> tab = MainNoteTab::current();
  if (!tab) co_return;
  const std::optional<QString> id = strId;
  const std::optional<QString> group;
  co_await tab->state().openNote(id, group);
}

}  // namespace

MainNoteTab::MainNoteTab(QWidget *parent)
    : QWidget(parent), state_(std::make_unique<NoteTabState>(this)), area_(new QWidget) {
  setObjectName(QStringLiteral("noteTab"));
  area_->setObjectName(QStringLiteral("noteTab/editorArea"));
  auto *areaLayout = new QVBoxLayout(area_);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  tab_ = new NoteTab(*state_, area_, this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tab_);
  currentSlot() = this;
  PanelDialogs::setContext(this);
  appSpawn(state_->init());
}

MainNoteTab::~MainNoteTab() {
  drop();
  // The panels draw the state: they go before it.
  delete tab_;
}

MainNoteTab *MainNoteTab::current() {
  return currentSlot().data();
}

QCoro::Task<bool> MainNoteTab::saveOpen() {
  if (!edit_) co_return false;
  NoteItem *saved = co_await edit_->doSaveSyncFinish(false);
  co_return saved != nullptr;
}

QCoro::Task<> MainNoteTab::releaseCurrent() {
  if (!data_) co_return;
  QPointer<MainNoteTab> self(this);
  std::exception_ptr failure;
  try {
    co_await saveOpen();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  drop();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<NoteItem *> MainNoteTab::showNote(std::optional<QString> strId, std::optional<QString> groupStrId,
                                              std::optional<qint64> lineId) {
  QPointer<MainNoteTab> self(this);
  NoteOpenArgs args;
  args.strId = strId;
  args.parentNoteGroupStrId = groupStrId;
  NoteItem::Ptr item = co_await prepareNoteItem(args);
  auto data = std::make_unique<NoteData>(item);
  co_await data->initNoteData(lineId);
  if (!self) {
    data->cleanup();
    co_return nullptr;
  }
  drop();  // a second open that overtook this one is replaced
  present(std::move(data));
  co_return item.get();
}

void MainNoteTab::present(std::unique_ptr<NoteData> data) {
  Q_ASSERT(!data_ && !edit_ && !wrap_);
  data_ = std::move(data);
  edit_ = std::make_unique<NoteEditState>(NoteEdit{data_.get()});
  wrap_ = new NoteEditWrap(
      this, true,
      [this](NoteEditEvent event) {
        if (event == NoteEditEvent::encRefresh) appSpawn(reinit());
      },
      area_);
  area_->layout()->addWidget(wrap_);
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
}

void MainNoteTab::drop() {
  // The view goes first (it leaves the frame's layout), then the frame, then the note.
  frameViews_.clear();
  edit_.reset();
  delete wrap_;
  wrap_ = nullptr;
  if (data_) data_->cleanup();
  data_.reset();
}

NoteItem *MainNoteTab::currentNote() const {
  return data_ ? data_->item.get() : nullptr;
}

void MainNoteTab::findBarShow(const QString &text) {
  if (edit_ && edit_->editor()) edit_->editor()->searchBarShow(text);
}

void MainNoteTab::findBarShow() {
  if (edit_ && edit_->editor()) edit_->editor()->searchBarShow();
}

void MainNoteTab::titleRefresh() {
  MyMain *main = AppKey::g().mainKey;
  if (!main) return;
  NoteItem *note = currentNote();
  main->setTitleNote(note && !note->isNew() ? note->getName() : QString());
  if (wrap_) wrap_->uiRefresh();
}

NoteItem::Ptr MainNoteTab::item() const {
  return data_ ? data_->item : nullptr;
}

QWidget *MainNoteTab::editor() {
  return edit_.get();
}

DocWidth MainNoteTab::docWidth() const {
  NoteController *c = data_ ? data_->controller() : nullptr;
  return c ? c->docWidth : DocWidth::infinite;
}

DocPadding MainNoteTab::docPadding() const {
  NoteController *c = data_ ? data_->controller() : nullptr;
  return c ? c->docPadding : DocPadding::compact;
}

void MainNoteTab::docDisplaySet(const DocWidth &width, const DocPadding &padding) {
  NoteController *c = data_ ? data_->controller() : nullptr;
  if (!c) return;
  c->docWidth = width;
  c->docPadding = padding;
  data_->item->docWidthSet(width.code());
  data_->item->docPaddingSet(padding.code());
  if (edit_) edit_->uiRefresh();
}

bool MainNoteTab::webPage() const {
  return data_ && data_->item->isPubItem();
}

const VxeLine *MainNoteTab::focusLine() const {
  NoteController *c = data_ ? data_->controller() : nullptr;
  return c ? c->getFocusLine().line : nullptr;
}

Json MainNoteTab::documentRoot() const {
  return data_ ? data_->noteDoc->rootSubDoc()->jsonGetRoot() : Json();
}

QCoro::Task<> MainNoteTab::save() {
  co_await saveOpen();
}

QCoro::Task<> MainNoteTab::reinit() {
  if (!data_) co_return;
  QPointer<MainNoteTab> self(this);
  NoteItem::Ptr item = data_->item;
  drop();
  auto data = std::make_unique<NoteData>(item);
  co_await data->initNoteData();
  if (!self) {
    data->cleanup();
    co_return;
  }
  drop();
  present(std::move(data));
}

std::unique_ptr<CaptureSource> MainNoteTab::captureCopy() {
  // The off-screen capture copy of the note is not built yet: the PDF export has no source.
  return nullptr;
}

void noteTabInstall() {
  MyMain::saveCurrentNote = saveCurrentNote;
  MyMain::openNote = openNoteById;
  MyMain::setTabFactory(MyMain::notes, [](MyMain &) -> QWidget * { return new MainNoteTab; });
}
