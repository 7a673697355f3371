#include "app/note/note_data.h"

#include <QTimer>

#include "app/guarded.h"
#include "app/note/joint_edit.h"
#include "app/note/note_controller.h"
#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/lines2root.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/views/editable_text.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxproto/msg_club.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

constexpr int kLazyDisplayLines = 500;
constexpr int kDailyFirst = 20;
constexpr int kDailyStep = 5;

bool isDaily(const NoteItem &item) {
  return bool(item.dailyItems);
}

QCoro::Task<NoteItem::Ptr> publicationRead(QString key, QString pw) {
  CmdPubReq cmd;
  cmd.key = key;
  cmd.pw = pw;
  ResPubReq res = co_await sendCmdR(Note::g()->env(), cmd);
  NoteItem::Ptr item = Note::g()->genItem(RecordNote::fromJson(res.toJsonLocal()));
  item->recLoad();
  item->pubKey = key;
  if (!pw.isEmpty()) item->pubPw = pw;
  PubAttr attr = PubAttr::fromJson(res.serAttr);
  item->isWebPage = attr.isWebPage;
  item->isEdit = attr.isEdit;
  item->isDemo = attr.isDemo;
  co_return item;
}

QCoro::Task<NoteItem::Ptr> dailyOpen() {
  Db *db = Db::g();
  auto work = [&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    NoteRoot *root = Note::g()->env().root(0);
    if (!root) throw std::runtime_error("the personal group is not loaded");
    auto result = co_await root->dayMemoToday(t, true);
    co_return result;
  };
  NoteItem::Ptr today = co_await db->trans(work);
  Setting *s = Setting::g();
  if (!s || !s->dailyMemo || !NoteHelper::g()) co_return today;
  NoteItem::Ptr daily = NoteItem::noteItemDaily()->self();
  NoteItem::List memos = co_await NoteHelper::g()->dailyMemoGet(kDailyFirst);
  daily->dailyItems = memos;
  daily->rec = today->rec;
  co_return daily;
}

QCoro::Task<NoteItem::Ptr> storedOpen(QString strId) {
  Db *db = Db::g();
  auto work = [&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    auto result = co_await Note::g()->loadSafeByStrId(t, strId);
    co_return result;
  };
  NoteItem::Ptr item = co_await db->trans(work);
  if (!item) co_return NoteItem::noteItemDeleted()->self();
  if (item->attrGetBool(FieldDefBool::enc) && item->password && !item->data) item->encDecrypt();
  co_return item;
}

// Someone else's note: another owner, or a publication.
bool isForeign(const NoteItem &item) {
  if (item.isPubItem()) return true;
  if (!item.rec.owner || !Note::g()) return false;
  return *item.rec.owner != QStringLiteral("u.%1").arg(Note::g()->env().meUid());
}

// Whether opening the item would run code: scripts, or lines holding expressions.
bool carriesCode(const NoteItem &item) {
  if (!item.data) return false;
  const auto scripts = item.data->find("scripts");
  if (scripts != item.data->end()) {
    const auto list = scripts->find("lst");
    if (list != scripts->end() ? !list->empty() : !scripts->empty()) return true;
  }
  return item.data->dump().find("\"expression\"") != std::string::npos;
}

}  // namespace

QCoro::Task<NoteItem::Ptr> prepareNoteItem(NoteOpenArgs args) {
  if (args.jsonStr) {
    NoteItem::Ptr item = Note::g()->genItem(RecordNote::fromJson(Json::parse(args.jsonStr->toStdString())));
    item->recLoad();
    item->isPopup = true;
    co_return item;
  }
  if (args.pubKey) {
    if (!args.pw) throw ErrorMsg(ml("Password is required."));
    QString key = *args.pubKey, pw = *args.pw;
    NoteItem::Ptr item = co_await publicationRead(key, pw);
    co_return item;
  }
  if (!args.strId) {
    NoteItem::Ptr item = NoteItem::noteItemNew()->self();
    item->parentNoteGroupStrId = args.parentNoteGroupStrId;
    co_return item;
  }
  if (*args.strId == QLatin1String("dailyMemo")) {
    NoteItem::Ptr item = co_await dailyOpen();
    co_return item;
  }
  QString strId = *args.strId;
  NoteItem::Ptr item = co_await storedOpen(strId);
  co_return item;
}

NoteData::NoteData(NoteItem::Ptr item) : item(std::move(item)) {
  Q_ASSERT(this->item);
  initTimer_.setSingleShot(true);
  initTimer_.setInterval(1000);
  connect(&initTimer_, &QTimer::timeout, this, [this] {
    if (joint) joint->firstBuildSet();
    firstBuildDone = true;
  });
  idleSave_.setSingleShot(true);
  connect(&idleSave_, &CoTimer::timeout, this, &NoteData::idleSave);
}

bool NoteData::unsaved() const {
  return (noteDoc && !noteDoc->eventNoti.value().isEmpty()) ||
         (titleDoc && !titleDoc->eventNoti.value().isEmpty());
}

void NoteData::saveStateWatch(MyNoteDoc &doc) {
  connect(&doc.eventNoti, &TextValueNotifier::changed, this, &NoteData::saveStateChanged);
  emit saveStateChanged();
}

void NoteData::edited() {
  idleSave_.start(kIdleSaveMs);
}

void NoteData::idleSave() {
  // Loads and reloads mark nothing; a pause after them has nothing to store.
  bool changed = noteDoc && noteDoc->rootSubDoc()->changeTime.has_value();
  if (noteDoc)
    for (VxeSubDoc *sd : noteDoc->subDocs) changed = changed || sd->changeTime.has_value();
  if (changed) saveDetached();
}

void NoteData::seenReset() {
  lastSeen = item->isNew() ? NoteSeen{} : NoteSeen::of(*item);
  base_.keep(item->data);
  dailySeen_.clear();
  if (item->dailyItems)
    for (const NoteItem::Ptr &memo : *item->dailyItems) dailySeen_[memo->rec.id] = NoteSeen::of(*memo);
}

NoteData::~NoteData() {
  joint.reset();  // its batch points at the body document
  // The controllers point at the documents: they go first.
  titleController_.reset();
  controller_.reset();
  retiredDrop();
}

void NoteData::retiredDrop() {
  for (const QPointer<NoteController> &c : retired_) delete c.data();
  retired_.clear();
}

MyLuaNote NoteData::luaNote() const {
  return MyLuaNote{noteDoc.get(), controller_.get()};
}

QCoro::Task<> NoteData::initNoteData(std::optional<qint64> caretLine) {
  firstBuildDone = false;
  placeCaretLineId = caretLine;
  if (!item->isNew() && item->attrGetInt(FieldDefInt::ver) > 5)
    throw ErrorMsg(
        QStringLiteral("This document[") + item->getName() +
        QStringLiteral("] is new document format.\nPlease upgrade the app to open this document."));
  if (isForeign(*item) && carriesCode(*item)) {
    QString name = item->getName();
    scriptsAllowed = co_await NoteHost::g().confirmForeignScripts(name);
  }
  noteDoc = std::make_unique<MyNoteDoc>(this);
  saveStateWatch(*noteDoc);
  if (!isDaily(*item)) {
    noteDoc->initMyNoteDoc(*item, item->pubKey);
    if (!item->isNew()) {
      item->qnaLoad();
      item->qnaPrepare(*noteDoc->rootSubDoc());
    }
  } else {
    dailyInit();
  }
  seenReset();
  if (!isDaily(*item) && Note::g() && JointEdit::wanted(JointGate::current(), *item)) {
    joint = std::make_unique<JointEdit>(*this, Note::g()->env(), JointEdit::defaultFrames());
    co_await joint->join();
  }
  titleInit();
  // After the title's font-size mark, which the load puts into the root line without a record.
  testInitDev();
  const bool popup = NoteHost::g().isPopup();
  int scroll = item->isNew()
                   ? 0
                   : int(item->extraGetIntSafe(popup ? ExtraType::popupScrollV : ExtraType::stScrollV, 0));
  controllerInit(scroll, 0);
  if (!item->isLocked()) scriptInit();
  initTimer_.start();
}

void NoteData::titleInit() {
  VxeLine *root = noteDoc->rootSubDoc()->root;
  Json source;
  bool locked = item->isLocked();
  if (locked) {
    source = {{"u", 1},
              {"a", {{"i", 0}, {"p", 1}}},
              {"c", Json::array({Json{{"ty", "fs"}, {"v", "11"}}, item->getName().toStdString()})}};
  } else {
    titleSizeDefault();
    source = root->jsonGet();
    source.erase("l");
  }
  qint64 u = source.value("u", qint64(1));
  Json map = {{"u", u + 1}, {"a", {{"p", 1}}}, {"c", Json::array()}, {"l", {source}}};
  titleDoc = std::make_unique<MyNoteTitle>(this);
  titleDoc->initRoot(map, false);
  saveStateWatch(*titleDoc);
  if (!locked) {
    // The title edits the note's name: every local change is copied into the body's root
    // line, whose sub-document then counts as changed.
    titleDoc->onEdited = [this] {
      VxeLine *titleLine = titleDoc->root()->first();
      VxeSubDoc *main = noteDoc->rootSubDoc();
      if (!titleLine) return;
      main->root->contentReplace(titleLine->content());
      main->changeMark();
    };
  }
  titleController_ = std::make_unique<NoteTitleController>(
      this, titleDoc.get(), Setting::g() ? Setting::g()->interfaceMode : InterfaceMode::mouse,
      Setting::g() ? Setting::g()->useVx : false);
}

void NoteData::titleSizeDefault() {
  VxeLine *root = noteDoc->rootSubDoc()->root;
  if (!root->styleGet(0, "fs").empty()) return;
  // The title's size is a display default, not an edit of the note.
  std::optional<QDateTime> mark = noteDoc->rootSubDoc()->changeTime;
  root->styleInsert(0, "fs", "11", false);
  noteDoc->rootSubDoc()->changeTime = mark;
}

void NoteData::titleFollowBody() {
  if (!titleDoc || item->isLocked() || titleDoc->rootSubDoc()->changeTime) return;
  VxeLine *title = titleDoc->root()->first();
  if (!title) return;
  titleSizeDefault();
  const Content &name = noteDoc->rootSubDoc()->root->content();
  if (title->content() == name) return;
  title->contentReplace(name);
  // The title's steps were made on the text it no longer holds.
  titleDoc->undoList.clear();
  titleDoc->redoList.clear();
  if (titleController_)
    titleController_->updateSelection(TextSelection::collapsed(title->docOffset() + title->length()));
  titleDoc->notiLineEvent(title, LineEvent::lineChanged);
  titleDoc->notiLineEvent(nullptr, LineEvent::refresh);
  if (titleKey.current()) titleKey.current()->uiRefresh();
  NoteHost::g().titleRefresh();
}

std::unique_ptr<NoteController> NoteData::controllerGen(int scrollOffset, int caretOffset) {
  return std::make_unique<NoteController>(this, noteDoc.get(), controllerOpt(scrollOffset, caretOffset));
}

ControllerOpt NoteData::controllerOpt(int scrollOffset, int caretOffset) const {
  ControllerOpt opt;
  opt.caretOffset = caretOffset;
  opt.initScrollOffset = scrollOffset;
  if (!item->isNew()) opt.gsId = item->gsId();
  Setting *s = Setting::g();
  opt.useVx = s ? s->useVx : false;
  return opt;
}

NoteController *NoteData::controllerInit(int scrollOffset, int caretOffset) {
  std::unique_ptr<NoteController> old = std::move(controller_);
  controller_ = controllerGen(scrollOffset, caretOffset);
  Setting *s = Setting::g();
  NoteController *c = controller_.get();
  if (!item->isNew() && s && s->dynamicDisplay)
    c->dynamicMode = item->attrGetInt(FieldDefInt::chCnt) > kLazyDisplayLines;
  if (item->isNew()) {
    if (s) {
      c->docPadding = s->notePadding;
      c->docWidth = s->noteWidth;
    }
    c->docEditMode = DocEditMode::edit;
  } else {
    c->docPadding = DocPadding::fromStr(item->docPaddingGet());
    c->docWidth = DocWidth::fromStr(item->docWidthGet());
    c->docEditMode = DocEditMode::fromStr(item->docEditMode());
  }
  // The editor's save command.
  c->eventNoti.addListener([this](const QString &event) {
    if (event == QLatin1String("save")) saveDetached();
  });
  // The daily view loads more day memos when it is scrolled to its very top; after the scroll
  // has returned, since the load replaces the view that scrolled.
  connect(
      &c->scrollController, &VxeScrollController::changed, this,
      [this, c] {
        if (isDaily(*item) && c == controller_.get() && c->scrollController.offset() == 0)
          appSpawn(onScroll());
      },
      Qt::QueuedConnection);
  c->isWebPage = item->isWebPage;
  c->editToolAbove = toolbarAbove;
  if (old) {
    // The call that replaced it may have come from it (its "save" event merging a version made
    // elsewhere): it goes when control is back in the event loop, which is after every call
    // that used it, and at the latest before its document.
    old->cleanup();
    std::erase_if(retired_, [](const QPointer<NoteController> &r) { return r.isNull(); });
    retired_.emplace_back(old.get());
    old.release()->deleteLater();
  }
  return c;
}

void NoteData::dailyInit() {
  VxeSubDoc *main = noteDoc->rootSubDoc();
  main->useEndLine = false;
  const NoteItem::List &memos = *item->dailyItems;
  for (size_t i = 0; i < memos.size(); ++i) {
    NoteItem &memo = *memos[i];
    Json root;
    if (memo.attrGetInt(FieldDefInt::ver) > 2) {
      if (memo.data && memo.data->contains("root")) root = (*memo.data)["root"];
    } else if (memo.data && memo.data->contains("lines")) {
      root = lines2root((*memo.data)["lines"]);
    }
    if (!root.is_object()) root = Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", {memo.getName().toStdString()}}};
    VxeSubDoc *sd = noteDoc->subDocAdd(main->root, root, i + 1 == memos.size());
    static_cast<MyNoteSubDoc *>(sd)->noteItem = memo.self();
    noteDoc->expressionsInit(sd);
  }
  try {
    main->postRoot();
  } catch (const std::exception &e) {
    cuDevE(QStringLiteral("noteData.dailyInit"), QStringLiteral("postRoot is failed"), e);
  }
}

void NoteData::testInitDev() {
  Setting *s = Setting::g();
  if (s && s->isDevDebug()) noteDoc->testInit();
}

QCoro::Task<> NoteData::onScroll() {
  if (!isDaily(*item) || !controller_ || controller_->scrollController.offset() != 0 || loadingMore_)
    co_return;
  loadingMore_ = true;
  struct Done {
    QPointer<NoteData> data;
    ~Done() {
      if (data) data->loadingMore_ = false;
    }
  } done{this};
  // Rebuilding drops the sub-documents: unsaved day memos are saved first, and a rebuild that
  // would still lose an edit does not happen.
  bool dirty = false;
  for (VxeSubDoc *sd : noteDoc->subDocs) dirty = dirty || sd->changeTime.has_value();
  if (dirty) co_await whileAlive(this, doSaveSyncFinish(false));
  for (VxeSubDoc *sd : noteDoc->subDocs)
    if (sd->changeTime) co_return;
  if (!NoteHelper::g()) co_return;
  // The line the user looks at: the first line of the first memo shown so far.
  std::optional<qint64> keptMemo, keptLine;
  if (!noteDoc->subDocs.empty()) {
    auto *first = static_cast<MyNoteSubDoc *>(noteDoc->subDocs.front());
    if (first->noteItem) keptMemo = first->noteItem->rec.id;
    if (VxeLine *line = first->root->first()) keptLine = line->uid;
  }
  int count = int(item->dailyItems->size()) + kDailyStep;
  NoteItem::List memos = co_await whileAlive(this, NoteHelper::g()->dailyMemoGet(count));
  item->dailyItems = memos;
  emit itemsReplaced();
  if (edit) edit->editorDrop();
  // The old controller goes before the old document it points at.
  std::unique_ptr<MyNoteDoc> oldDoc = std::move(noteDoc);
  std::unique_ptr<NoteController> oldController = std::move(controller_);
  retiredDrop();
  if (oldController) oldController->cleanup();
  noteDoc = std::make_unique<MyNoteDoc>(this);
  saveStateWatch(*noteDoc);
  dailyInit();
  seenReset();
  testInitDev();
  controllerInit(0, 0);
  noteDoc->markingLastUpdate();
  if (editWrapKey.current()) editWrapKey.current()->uiRefresh();
  if (edit) edit->uiRefresh();
  if (keptMemo && keptLine) {
    // Named by memo and uid: the document may change again before the frame.
    const qint64 memoId = *keptMemo, lineUid = *keptLine;
    vxeAfterFrame(this, [this, memoId, lineUid] {
      if (!edit || !edit->editor()) return;
      for (VxeSubDoc *sd : noteDoc->subDocs) {
        auto *memo = static_cast<MyNoteSubDoc *>(sd);
        VxeLine *line =
            memo->noteItem && memo->noteItem->rec.id == memoId ? memo->lineByUid(lineUid) : nullptr;
        if (!line) continue;
        const int margin = std::max(0, edit->editor()->height() - 100);
        edit->editor()->textView()->bringIntoView(line, line->docOffset(), margin);
        return;
      }
    });
  }
}

VxeLine *NoteData::focusTocLine() {
  if (!controller_) return nullptr;
  VxeLine *focus = controller_->focus().line;
  std::optional<QDateTime> time = noteDoc->rootSubDoc()->changeTime;
  if (tocCacheValid_ && focus == tocCacheLine_ && time == tocCacheTime_) return tocCacheResult_;
  tocCacheValid_ = true;
  tocCacheLine_ = focus;
  tocCacheTime_ = time;
  VxeLine *result = nullptr;
  if (!focus) {
    result = noteDoc->rootSubDoc()->root->first();
  } else {
    for (VxeLine *l = focus; l && !l->isSubDocRoot(); l = l->parent()) {
      const Json *toc = l->attrFind("toc");
      if ((toc && toc->is_number() && toc->get<qint64>() >= 0) || l->attrGetInt(LineAttr::lc) == 2) {
        result = l;
        break;
      }
    }
  }
  tocCacheResult_ = result;
  return result;
}

void NoteData::cleanup() {
  initTimer_.stop();
  idleSave_.stop();
  if (joint) joint->leave();
  if (controller_) controller_->cleanup();
  if (titleController_) titleController_->cleanup();
}
