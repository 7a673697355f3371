#include "app/note/note_edit.h"

#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "app/guarded.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_host.h"
#include "render/render_host.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/editor/editor.h"
#include "vxedit/editor/scaffold.h"

NoteEditState::NoteEditState(NoteEdit config, QWidget *parent)
    : QWidget(parent), lastSeen(config.noteData->lastSeen), config_(config) {
  Q_ASSERT(config_.noteData);
  connect(config_.noteData, &NoteData::saved, this, &NoteEditState::saved);
  connect(config_.noteData, &NoteData::itemsReplaced, this, &NoteEditState::watch);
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

void NoteEditState::setConfig(NoteEdit config) {
  Q_ASSERT(config.noteData == config_.noteData);
  config_.editMode = config.editMode;
  config_.fullView = config.fullView;
  uiRefresh();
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
  watch();
  editorBuild();
  // A new note is named first (its title takes the keyboard); a stored one is for going on
  // writing where the caret was left.
  focusOnShow_ = !item->isNew() && config_.editMode.canEdit && !config_.fullView;
}

void NoteEditState::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (!std::exchange(focusOnShow_, false)) return;
  // Later: the press that opened the note (a row of the list, a search result) has its own
  // focus change to finish first.
  QTimer::singleShot(0, this, [this] { bodyFocus(); });
}

void NoteEditState::bodyFocus() {
  NoteController *c = config_.noteData->controller();
  RenderHost *host = config_.noteData->editFocus.host();
  if (!c || !host || !editor_) return;
  config_.noteData->editFocus.requestFocus(host);
  c->tapped = true;  // as a tap into the editor: the keyboard connection opens with the focus
  host->setFocus(Qt::OtherFocusReason);
  c->updateSelection(c->selection());
}

void NoteEditState::watch() {
  clean1();
  NoteData *data = config_.noteData;
  auto onUpdate = [data](NoteItem *changed) { appSpawn(data->handleNoteUpdate(changed)); };
  if (data->item->dailyItems) {
    for (const NoteItem::Ptr &memo : *data->item->dailyItems) {
      memo->notifier.reg(this, onUpdate);
      watched_.push_back(memo);
    }
  } else {
    data->item->notifier.reg(this, onUpdate);
    watched_.push_back(data->item->self());
  }
}

void NoteEditState::clean1() {
  for (const NoteItem::Ptr &item : watched_) item->notifier.unreg(this);
  watched_.clear();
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
  config_.noteData->saveDetached();
}

QCoro::Task<NoteItem *> NoteEditState::doSaveSyncFinish(bool finish) {
  return config_.noteData->doSaveSyncFinish(finish);
}

QCoro::Task<> NoteEditState::handleNoteUpdate(NoteItem *item) {
  return config_.noteData->handleNoteUpdate(item);
}

void NoteEditState::updateDoc(NoteItem &item, std::optional<QString> pubKey) {
  config_.noteData->updateDoc(item, std::move(pubKey));
}
