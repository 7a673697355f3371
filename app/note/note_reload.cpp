// An open note changed behind the editor's back: reloaded when it has no local edits, else the
// user is warned once per newer version and the local edits stay for the next save.
#include <QPointer>

#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "cobase/ml.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/interchange/note_merge.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {
const ClLogger logger{QStringLiteral("noteEdit")};
}

QCoro::Task<> NoteEditState::handleNoteUpdate(NoteItem *item) {
  NoteSeen now = NoteSeen::of(*item);
  NoteSeen &known = seenOf(*item);
  logger.d(QStringLiteral("handleNoteUpdate - seen rev:%1, recv rev:%2 updatedNote:%3")
               .arg(known.srev)
               .arg(now.srev)
               .arg(item->rec.id));
  if (!known.olderThan(now)) co_return;
  // This device's upload of what the editor shows: undo history, selection and typing stay.
  if (known.uploadedAs(*item)) {
    known = now;
    co_return;
  }
  NoteData *data = config_.noteData;
  const bool daily = bool(data->item->dailyItems);
  MyNoteSubDoc *sd = noteDoc()->subDocGetByDocId(item->rec.id);
  if (!sd->changeTime) {
    if (daily) {
      Json root = item->data ? item->data->value("root", Json()) : Json();
      if (root.is_object()) {
        editorDrop();
        auto *fresh = static_cast<MyNoteSubDoc *>(noteDoc()->subDocReplace(sd, root));
        fresh->noteItem = item->self();
      }
      noteDoc()->markingLastUpdate();
    } else {
      updateDoc(*data->item, data->item->pubKey);
    }
    seenOf(*item) = now;
    uiRefresh();
    co_return;
  }
  Setting *s = Setting::g();
  if (s && s->isDevDebug() && !daily) {
    QPointer<NoteEditState> self(this);
    qint64 base = item->attrGetInt(FieldDefInt::srev2), remote = item->attrGetInt(FieldDefInt::srev);
    qint64 dataId = item->rec.id;
    auto work =
        [&](Txn t) -> QCoro::Task<std::pair<std::optional<RecordComOld>, std::optional<RecordComOld>>> {
      co_return std::make_pair(Db::g()->old1(t, dataId, base), Db::g()->old1(t, dataId, remote));
    };
    auto olds = co_await Db::g()->trans(work);
    if (!self || !olds.first || !olds.second) co_return;
    Json local = {{"root", noteDoc()->rootSubDoc()->jsonGetRoot()}};
    Json baseData = Json::parse(olds.first->data.toStdString()).value("data", Json::object());
    Json remoteData = Json::parse(olds.second->data.toStdString()).value("data", Json::object());
    item->data = noteMerge3ways(baseData, local, remoteData);
    updateDoc(*item);
    seenOf(*item) = now;
    co_return;
  }
  // One warning per newer version; the edit stays and is written by the next save.
  if (warnedFor_ && !warnedFor_->olderThan(now)) co_return;
  warnedFor_ = now;
  QString title = ml("Warning");
  QString text = ml("This note is modified on other device. You can see the changed note on history dialog.");
  NoteHost::g().warning(title, text);
}

void NoteEditState::updateDoc(NoteItem &item, std::optional<QString> pubKey) {
  NoteData *data = config_.noteData;
  NoteController *old = data->controller();
  int scroll = 0;
  std::optional<qint64> lineUid;
  int inLine = 0;
  if (old) {
    scroll = int(old->scrollController.offset());
    const LinePos &focus = old->focus();
    if (focus.line) {
      lineUid = focus.line->uid;
      inLine = int(focus.offset);
    }
  }
  lastSeen = NoteSeen::of(item);
  editorDrop();
  noteDoc()->initMyNoteDoc(item, std::move(pubKey));
  data->testInitDev();
  if (data->tocKey.current()) data->tocKey.current()->refreshAll();
  int caret = 0;
  if (lineUid) {
    if (VxeLine *line = noteDoc()->rootSubDoc()->lineByUid(*lineUid))
      caret = line->docOffset() + std::min(inLine, line->length());
  }
  data->controllerInit(scroll, caret);
  editorBuild();
}
