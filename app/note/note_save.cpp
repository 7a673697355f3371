// Saving an open note into its item, the database, the main window or the server, then
// synchronising its group. `NoteData::doSaveSyncFinish` is the only way in: the editor, the save
// buttons and the openers all reach the one save of the note's data.

#include <QPointer>
#include <QThreadPool>
#include <utility>

#include "app/guarded.h"
#include "app/note/incoming_files.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "cobase/ml.h"
#include "cobase/single.h"
#include "cobase/while_alive.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxnet/data.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxproto/msg_club.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

const ClLogger logger{QStringLiteral("noteEdit")};
constexpr qint64 kFormatVersion = 5;

}  // namespace

// Marks one save of a note as running for as long as it lives.
class NoteSaveGuard {
 public:
  explicit NoteSaveGuard(NoteData *data) : data_(data) { data_->saving_ = true; }
  ~NoteSaveGuard() {
    if (!data_) return;
    data_->saving_ = false;
    emit data_->saveEnded();
  }

 private:
  QPointer<NoteData> data_;
};

namespace {

// The plain text of the first line below the root whose content is not empty; "" without one.
QString firstText(VxeSubDoc *sd) {
  QString found;
  sd->root->lineVisit([&](VxeLine *line) {
    if (line == sd->root || line->isEmpty()) return true;
    found = line->text();
    return false;
  });
  return found;
}

bool anyQnaLine(VxeSubDoc *sd) {
  bool found = false;
  sd->root->lineVisit([&](VxeLine *line) {
    found = line->attrGetBool(LineAttr::qna);
    return !found;
  });
  return found;
}

// Asks the item's writes while it lives for the plain content text they make.
class ContentKept {
 public:
  explicit ContentKept(NoteItem::Ptr item) : item_(std::move(item)) { item_->contentKeep = true; }
  ~ContentKept() {
    item_->contentKeep = false;
    item_->contentKept = QString();
  }
  ContentKept(const ContentKept &) = delete;
  ContentKept &operator=(const ContentKept &) = delete;
  QString take() { return std::exchange(item_->contentKept, QString()); }

 private:
  NoteItem::Ptr item_;
};

// The document padding and width the new note takes from its controller.
struct DocDisplay {
  QString padding, width;
};

QCoro::Task<NoteItem::Ptr> newNoteStore(Txn t, NoteItem &placeholder, Json data, QString name,
                                        std::optional<DocDisplay> display) {
  logger.w("doSave - new normal note");
  NoteItem *parent = nullptr;
  std::optional<NoteClass> cls;
  if (!placeholder.parentNoteGroupStrId) {
    NoteRoot *root = Note::g()->env().root(0);
    if (!root) throw std::runtime_error("the personal group is not loaded");
    QDate today = nowLocal().date();
    parent = co_await root->memoMonthForce(t, today);
    cls = NoteClass::m;
  } else {
    QString parentId = *placeholder.parentNoteGroupStrId;
    NoteItem::Ptr p = co_await Note::g()->loadSafeByStrId(t, parentId);
    if (!p) throw std::runtime_error("the folder of the new note is gone");
    parent = p.get();
    cls = NoteClass::n;
  }
  NoteItem::Ptr child = co_await parent->noteAdd(t, NoteType::kn, cls, name, std::move(data));
  logger.w("  - new note id: " + QString::number(child->rec.id));
  if (display) {
    child->docPaddingSet(display->padding);
    child->docWidthSet(display->width);
  }
  co_return child;
}

// A note deleted on another device while it was open here goes back as a new note holding what
// the editor shows: in its folder when that is still there, else among today's memos. It has
// no server version any more, so nothing is compared or merged with the deleted one's.
QCoro::Task<> storeAgain(Txn t, NoteItem &gone) {
  logger.w("doSave - deleted elsewhere, stored again as a new note - " + gone.strId());
  gone.parent = nullptr;  // the folder may have gone with it
  NoteItem *parent = co_await gone.retrieveParent(t);
  if (!parent) {
    parent = co_await gone.getRoom().memoMonthForce(t, nowLocal().date());
    gone.attrSetStr(FieldDefStr::mcls, NoteClass::m.code());
    gone.parent = parent;
    gone.rec.pid = parent->rec.id;
    gone.rec.puid = parent->rec.uid;
  }
  gone.attrSetInt(FieldDefInt::srev, 0);
  gone.attrSetInt(FieldDefInt::srev2, 0);
  gone.lastUpload.reset();
  co_await gone.doAdd(t);
}

}  // namespace

void itemContentReplace(NoteItem &item, Json map) {
  auto old = std::make_shared<ItemContent>(std::move(item.data));
  item.data = std::move(map);
  QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.reset(); });
}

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

NoteSeen &NoteData::seenOf(const NoteItem &of) {
  return item->dailyItems ? dailySeen_[of.rec.id] : lastSeen;
}

VxeEditMode NoteData::editRights() const {
  if (edit) return edit->config().fullView ? VxeEditMode::locked() : edit->config().editMode;
  return controller_ ? controller_->bodyEditMode() : VxeEditMode::locked();
}

void NoteData::saveDetached() {
  appSpawn(saveUnawaited());
}

QCoro::Task<> NoteData::saveUnawaited() {
  co_await doSaveSyncFinish(false);
}

QCoro::Task<NoteItem *> NoteData::doSaveSyncFinish(bool finish) {
  // The callers go on when the note was closed meanwhile (a route push, a tab change): for them
  // such a save stored nothing more.
  try {
    NoteItem *stored = co_await saveRun(finish);
    co_return stored;
  } catch (const DisposedError &) {
    co_return nullptr;
  }
}

QCoro::Task<NoteItem *> NoteData::saveRun(bool finish) {
  // One save in flight per note: a later trigger waits for it, then looks again, and so finds
  // only what changed since.
  while (saving()) co_await whileAlive(this, this, &NoteData::saveEnded);
  NoteSaveGuard run(this);
  NoteItem *stored = co_await whileAlive(this, doSave());
  if (!stored) {
    if (!item->isNew() && editRights().canEdit) co_await whileAlive(this, saveScrollInfo());
    if (finish) NoteHost::g().routeClose(std::nullopt);
    co_return nullptr;
  }
  co_await whileAlive(this, saveScrollInfo());
  QString message = ml("Succeed to save memo");
  co_await whileAlive(this, syncAndFinish(message, finish));
  emit saved();
  co_return stored;
}

QCoro::Task<NoteItem *> NoteData::doSave() {
  NoteItem::Ptr item = this->item;
  if (!editRights().canFormat || !noteDoc || item->isReadOnly() || noteDoc->jointOn) co_return nullptr;
  // A demo publication without edit rights is shown, never written back.
  if (item->isPubItem() && !item->isEdit) co_return nullptr;
  if (!item->dailyItems) {
    if (!noteDoc->rootSubDocMy()->changeTime) {
      logger.w("doSave - skip");
      co_return nullptr;
    }
    // Changed elsewhere since this editor last looked, and not yet merged: merged now, or the
    // user is told that this version replaces it (the other one stays in the history).
    NoteSeen &known = seenOf(*item);
    if (!item->isNew() && known.olderThan(NoteSeen::of(*item)) && !known.uploadedAs(*item) &&
        !mergeFromElsewhere(*item))
      NoteHost::g().warning(
          ml("Warning"),
          ml("This note is modified on other device. You can see the changed note on history dialog."));
    MyNoteSubDoc *main = noteDoc->rootSubDocMy();
    VxeLine *root = main->root;
    // An untitled note is named from its first line, except an encrypted one: its name is
    // stored in the clear.
    if (root->text().isEmpty() && !item->attrGetBool(FieldDefBool::enc)) {
      QString name = firstText(main);
      if (!name.isEmpty()) {
        root->addObjs(-1, Content{CNode(name)}, true);
        root->contentArrange();
        if (titleDoc && titleDoc->root()->first()) titleDoc->root()->first()->contentReplace(root->content());
      }
    }
    NoteItem::Ptr stored = co_await whileAlive(this, saveSubDoc(main, item));
    const bool replaced = stored != this->item;
    this->item = stored;
    main->noteItem = stored;
    if (replaced) emit itemsReplaced();
    if (Single::runType != RunType::unittest) NoteHost::g().titleRefresh();
  } else {
    int count = 0;
    std::vector<MyNoteSubDoc *> changed;
    for (VxeSubDoc *sd : noteDoc->subDocs)
      if (sd->changeTime) changed.push_back(static_cast<MyNoteSubDoc *>(sd));
    for (MyNoteSubDoc *sd : changed) {
      NoteItem::Ptr memo = sd->noteItem;
      co_await whileAlive(this, saveSubDoc(sd, memo));
      ++count;
    }
    logger.w(QStringLiteral("doSave - %1 daily notes...").arg(count));
  }
  co_return this->item.get();
}

QCoro::Task<NoteItem::Ptr> NoteData::saveSubDoc(MyNoteSubDoc *sd, NoteItem::Ptr item) {
  // The snapshot: what is written, and the change count it stands for.
  const quint64 counted = sd->changeCount();
  Json root = sd->jsonGetRoot();
  Setting *setting = Setting::g();
  logger.d(QStringLiteral("save: target ver: %1 new:%2 dev:%3")
               .arg(kFormatVersion)
               .arg(item->isNew())
               .arg(setting && setting->isDev()));
  if (item->attrGetBool(FieldDefBool::qna) && !anyQnaLine(noteDoc->rootSubDoc()))
    item->attrSetBool(FieldDefBool::qna, false);
  item->qnaSave();
  // The other keys of the item's data are kept; its old root is not copied only to be replaced.
  Json newData = item->data ? item->data.keysExcept({"root", "lines"}) : Json::object();
  newData["root"] = std::move(root);
  newData["scripts"] = noteDoc->scriptGet();
  // What this editor's later merges with a version made elsewhere start from: the text the
  // write makes of the content, or, for a publication (sent, not written), the map.
  const bool keepsBase = !this->item->dailyItems;
  std::optional<Json> sentMap;
  if (keepsBase && item->isPubItem()) sentMap = newData;
  QString written;
  const QString name = sd->root->text();
  const qint64 lines = sd->lineCountEmpty();

  NoteItem::Ptr stored = item;
  if (item->isPopup) {
    logger.w("doSave(json) - update");
    itemContentReplace(*item, std::move(newData));
    item->attrUpdate(name, lines, kFormatVersion);
    {
      ContentKept kept(item);
      item->recSave();
      written = kept.take();
    }
    QString record = QString::fromStdString(item->rec.toJson().dump());
    item->recSaveCleanup();
    co_await whileAlive(this, NoteHost::g().mainKnowUpdate(record));
  } else if (item->isPubItem()) {
    item->attrUpdate(name, lines, kFormatVersion);
    item->rec.mts = nowLocal();
    CmdPubPut cmd;
    cmd.key = *item->pubKey;
    // A publication opened with a password is written back with it.
    cmd.pw = item->pubPw.value_or(QString());
    cmd.cts = item->rec.mts;
    cmd.mts = item->rec.mts;
    cmd.attr = item->attr;
    cmd.attr["type"] = item->rec.type.toStdString();
    cmd.content = newData;
    co_await whileAlive(this, sendCmdR(Note::g()->env(), cmd));
  } else {
    // Taken now: the transaction may start after the note was closed.
    std::optional<DocDisplay> display;
    if (controller_) display = DocDisplay{controller_->docPadding.code(), controller_->docWidth.code()};
    const QString first = sd->root->first() ? sd->root->first()->text() : QString();
    struct Written {
      NoteItem::Ptr item;
      QString content;
      bool storedAgain = false;
    };
    auto work = [&](Txn t) -> QCoro::Task<Written> {
      NoteItem::Ptr target = item;
      if (item->isNew()) {
        target = co_await newNoteStore(t, *item, std::move(newData), first, display);
      } else {
        logger.w("doSave - update - " + QString::number(item->rec.id));
        itemContentReplace(*item, std::move(newData));
      }
      target->attrUpdate(name, lines, kFormatVersion);
      ContentKept kept(target);
      bool again = false;
      if (item->isNew()) {
        co_await target->doAdd(t);
      } else if (!co_await Note::g()->load(t, item->rec.groupUid, item->rec.id)) {
        co_await storeAgain(t, *target);
        again = true;
      } else {
        co_await target->doUpdate(t);
      }
      co_return Written{target, kept.take(), again};
    };
    Written done = co_await whileAlive(this, Db::g()->trans(work));
    stored = std::move(done.item);
    written = std::move(done.content);
    if (done.storedAgain) {
      deletedTold_ = false;  // a later deletion of the new note is news again
      NoteHost::g().warning(ml("Warning"),
                            ml("This note was deleted on another device. Your text is saved as a new note."));
    }
  }
  seenOf(*stored) = NoteSeen::of(*stored);
  if (keepsBase) {
    if (sentMap)
      base_.keep(std::move(*sentMap));
    else if (!written.isNull())
      base_.keepWritten(std::move(written));
    else
      base_.keep(stored->data);  // an encrypted note is written sealed: its plain map
  }
  // Edits made while the write waited keep their mark, so the next save stores them.
  if (sd->changeCount() == counted) {
    sd->changeClear();
    noteDoc->eventNoti.setValue(QString());
    if (titleDoc) {
      titleDoc->rootSubDoc()->changeClear();
      titleDoc->eventNoti.setValue(QString());
    }
  }
  co_return stored;
}

QCoro::Task<> NoteData::syncAndFinish(QString message, bool finish) {
  if (NoteHost::g().isPopup()) co_return;
  qint64 groupUid = item->rec.groupUid;
  try {
    co_await Note::g()->env().syncGroup(groupUid);
  } catch (const std::exception &e) {
    QString title = ml("Synchronization"), text = ml("Server synchronization failed");
    NoteHost::g().failure(title, text, e);
  }
  if (finish) NoteHost::g().routeClose(message);
}

QCoro::Task<> NoteData::saveScrollInfo() {
  NoteController *c = controller_.get();
  if (!c || !c->scrollController.hasClients()) co_return;
  NoteItem::Ptr item = this->item;
  const bool popup = NoteHost::g().isPopup();
  item->extraSetInt(popup ? ExtraType::popupScrollV : ExtraType::stScrollV,
                    qint64(c->scrollController.offset()));
  item->extraSetInt(popup ? ExtraType::popupCaretPos : ExtraType::stCaretPos, c->selection().extent);
  if (popup) {
    QString extra = QString::fromStdString(item->extra ? item->extra->dump() : std::string("{}"));
    co_await NoteHost::g().mainUpdateExtra(extra);
    co_return;
  }
  auto work = [&](Txn t) -> QCoro::Task<> {
    item->extraUpdate(t);
    co_return;
  };
  co_await Db::g()->trans(work);
}

QCoro::Task<NoteItem::Ptr> NoteEditState::doUpload(QString path) {
  if (uploadRefused(path)) co_return NoteItem::Ptr();
  NoteItem::Ptr item = config_.noteData->item;
  NoteItem::Ptr attached = co_await item->doAttachAdd(path);
  qint64 groupUid = item->rec.groupUid;
  co_await Note::g()->env().syncGroup(groupUid);
  co_return attached;
}
