#include "app/note/note_edit.h"

#include <QTimer>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_host.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/editor/editor.h"
#include "vxedit/editor/scaffold.h"

NoteSeen NoteSeen::of(const NoteItem &item) {
  return NoteSeen{item.attrGetInt(FieldDefInt::srev), item.rec.mts};
}

bool NoteSeen::olderThan(const NoteSeen &now) const {
  if (now.srev != srev) return now.srev > srev;
  return now.mts > mts;
}

bool NoteSeen::uploadedAs(const NoteItem &item) const {
  const std::optional<NoteItem::Upload> &up = item.lastUpload;
  return up && up->rev == item.attrGetInt(FieldDefInt::srev) && up->mts == mts && item.rec.mts == mts;
}

NoteEditState::NoteEditState(NoteEdit config, QWidget *parent) : QWidget(parent), config_(config) {
  Q_ASSERT(config_.noteData);
  imageDelegate_ = std::make_unique<QObject>();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setAcceptDrops(true);
  init();
}

NoteEditState::~NoteEditState() {
  clean1();
  if (config_.noteData && config_.noteData->edit == this) config_.noteData->edit = nullptr;
}

NoteItem *NoteEditState::note() const {
  return config_.noteData->item.get();
}
MyNoteDoc *NoteEditState::noteDoc() const {
  return config_.noteData->noteDoc.get();
}

bool NoteEditState::canFormat() const {
  return !config_.fullView && config_.editMode.canFormat;
}

void NoteEditState::setConfig(NoteEdit config) {
  if (config.noteData != config_.noteData) {
    clean1();
    if (config_.noteData && config_.noteData->edit == this) config_.noteData->edit = nullptr;
    config_ = config;
    init();
  } else {
    config_ = config;
    uiRefresh();
  }
}

void NoteEditState::init() {
  NoteData *data = config_.noteData;
  NoteItem *item = data->item.get();
  const bool popup = NoteHost::g().isPopup();
  int caret = item->isNew()
                  ? 0
                  : int(item->extraGetIntSafe(popup ? ExtraType::popupCaretPos : ExtraType::stCaretPos, 0));
  data->edit = this;
  noteDoc()->markingLastUpdate();
  if (item->dailyItems) caret = noteDoc()->rootSubDoc()->root->totalLength() - 1;
  if (!item->isNew()) lastSeen = NoteSeen::of(*item);
  base_ = item->data ? item->data : ItemContent(Json::object());
  dailySeen_.clear();
  if (item->dailyItems)
    for (const NoteItem::Ptr &memo : *item->dailyItems) dailySeen_[memo->rec.id] = NoteSeen::of(*memo);
  if (data->placeCaretLineId) {
    VxeLine *line = noteDoc()->rootSubDoc()->lineByUid(*data->placeCaretLineId);
    data->placeCaretLineId.reset();
    if (!line) throw std::runtime_error("the line to place the caret on is not in the note");
    caret = line->docOffset();
  }
  NoteController *c = data->controller();
  if (caret != 0 && c) {
    c->placingCaret = true;
    struct Off {
      NoteController *c;
      ~Off() { c->placingCaret = false; }
    } off{c};
    c->updateSelection(TextSelection::collapsed(std::max(0, caret)));
  }
  auto onUpdate = [this](NoteItem *changed) { appSpawn(handleNoteUpdate(changed)); };
  if (item->dailyItems) {
    for (const NoteItem::Ptr &memo : *item->dailyItems) {
      memo->notifier.reg(this, onUpdate);
      watched_.push_back(memo);
    }
  } else {
    item->notifier.reg(this, onUpdate);
    watched_.push_back(item->self());
  }
  editorBuild();
}

NoteSeen &NoteEditState::seenOf(const NoteItem &item) {
  return note()->dailyItems ? dailySeen_[item.rec.id] : lastSeen;
}

void NoteEditState::clean1() {
  for (const NoteItem::Ptr &item : watched_) item->notifier.unreg(this);
  watched_.clear();
}

void NoteEditState::onNotiController(const QString &event) {
  if (event == QLatin1String("save")) saveDetached();
}

void NoteEditState::editorBuild() {
  NoteData *data = config_.noteData;
  NoteController *c = data->controller();
  if (!c) return;
  VxeEditor::Config cfg;
  cfg.controller = c;
  cfg.focusNode = &data->editFocus;
  cfg.autofocus = config_.editMode.canEdit && !config_.fullView;
  cfg.editMode = config_.fullView ? VxeEditMode::locked() : config_.editMode;
  cfg.imageDelegate = imageDelegate_.get();
  cfg.padding = QMarginsF(0, 0, 13, 0);
  cfg.captureView = config_.fullView;
  if (editor_ && editor_->controller() == c) {
    editor_->updateScopeAttr(cfg);
    return;
  }
  editorDrop();
  editor_ = new VxeEditor(cfg);
  auto *scaffold = new VxeScaffold(editor_, c, {}, this);
  layout()->addWidget(scaffold);
}

void NoteEditState::editorDrop() {
  if (QWidget *old = layout()->count() ? layout()->itemAt(0)->widget() : nullptr) {
    layout()->removeWidget(old);
    delete old;
  }
  editor_ = nullptr;
}

void NoteEditState::uiRefresh() {
  editorBuild();
}

void NoteEditState::appPaused() {
  saveDetached();
}

void NoteEditState::saveDetached() {
  appSpawn(saveUnawaited());
}

QCoro::Task<> NoteEditState::saveUnawaited() {
  co_await doSaveSyncFinish(false);
}
