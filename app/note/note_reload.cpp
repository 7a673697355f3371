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
  // Both sides changed the note: merged three ways, the edits here placed into the other
  // version; the merge is this editor's to save. Where both changed the same text nothing is
  // merged: the edits here stay and the other version waits in the history.
  if (!daily && mergeFromElsewhere(*data->item)) {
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

bool NoteEditState::mergeFromElsewhere(NoteItem &item) {
  const Json remote = item.data.value_or(Json::object());
  Json merged;
  try {
    const Json local = {{"root", noteDoc()->rootSubDoc()->jsonGetRoot()}};
    merged = noteMerge3ways(*base_, local, remote);
  } catch (const std::exception &e) {
    logger.w(QStringLiteral("3 ways merge - %1: %2").arg(item.strId(), QString::fromUtf8(e.what())));
    return false;
  }
  item.data = std::move(merged);
  updateDoc(item, item.pubKey);
  item.data = remote;
  base_ = remote;
  // The merge holds edits the store has not seen: the next save writes it.
  noteDoc()->rootSubDocMy()->changeMark();
  return true;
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
  base_ = item.data ? item.data : ItemContent(Json::object());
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
