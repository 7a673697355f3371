// An open note changed behind the editor's back: reloaded when it has no local edits, else the
// user is warned once per newer version and the local edits stay for the next save.

#include <utility>

#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "cobase/ml.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/interchange/note_merge.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"

namespace {
const ClLogger noteReloadLog{QStringLiteral("noteEdit")};

bool deletedElsewhere(const NoteItem &item) {
  // A note window's copy and a publication are never the store's.
  if (item.isNew() || item.isPopup || item.isPubItem()) return false;
  NoteRoot *room = Note::g()->env().root(item.rec.groupUid);
  return room && !room->registered(item.rec.id);
}

}  // namespace

QCoro::Task<> NoteData::handleNoteUpdate(NoteItem *changed) {
  // Deleted on another device: the editor keeps what it shows, which its next save stores as a
  // new note; the user is told once.
  if (deletedElsewhere(*changed)) {
    if (!std::exchange(deletedTold_, true))
      NoteHost::g().warning(
          ml("Warning"),
          ml("This note was deleted on another device. Saving it keeps your text as a new note."));
    co_return;
  }
  NoteSeen now = NoteSeen::of(*changed);
  NoteSeen &known = seenOf(*changed);
  noteReloadLog.d(QStringLiteral("handleNoteUpdate - seen rev:%1, recv rev:%2 updatedNote:%3")
                      .arg(known.srev)
                      .arg(now.srev)
                      .arg(changed->rec.id));
  if (!known.olderThan(now)) co_return;
  // This device's upload of what the editor shows: undo history, selection and typing stay.
  if (known.uploadedAs(*changed)) {
    known = now;
    co_return;
  }
  const bool daily = bool(item->dailyItems);
  MyNoteSubDoc *sd = noteDoc->subDocGetByDocId(changed->rec.id);
  if (!sd->changeTime) {
    if (daily) {
      Json root = changed->data ? changed->data->value("root", Json()) : Json();
      if (root.is_object()) {
        if (edit) edit->editorDrop();
        auto *fresh = static_cast<MyNoteSubDoc *>(noteDoc->subDocReplace(sd, root));
        fresh->noteItem = changed->self();
      }
      noteDoc->markingLastUpdate();
    } else {
      updateDoc(*item, item->pubKey);
    }
    seenOf(*changed) = now;
    if (edit) edit->uiRefresh();
    co_return;
  }
  // Both sides changed the note: merged three ways, the edits here placed into the other
  // version; the merge is this editor's to save. Where both changed the same text nothing is
  // merged: the edits here stay and the other version waits in the history.
  if (!daily && mergeFromElsewhere(*item)) {
    seenOf(*changed) = now;
    co_return;
  }
  // One warning per newer version; the edit stays and is written by the next save.
  if (warnedFor_ && !warnedFor_->olderThan(now)) co_return;
  warnedFor_ = now;
  QString title = ml("Warning");
  QString text = ml("This note is modified on other device. You can see the changed note on history dialog.");
  NoteHost::g().warning(title, text);
}

bool NoteData::mergeFromElsewhere(NoteItem &changed) {
  const Json remote = changed.data.value_or(Json::object());
  Json merged;
  try {
    const Json local = {{"root", noteDoc->rootSubDoc()->jsonGetRoot()}};
    merged = noteMerge3ways(base_.map(), local, remote);
  } catch (const std::exception &e) {
    noteReloadLog.w(
        QStringLiteral("3 ways merge - %1: %2").arg(changed.strId(), QString::fromUtf8(e.what())));
    return false;
  }
  changed.data = std::move(merged);
  updateDoc(changed, changed.pubKey);
  changed.data = remote;
  base_.keep(remote);
  // The merge holds edits the store has not seen: the next save writes it.
  noteDoc->rootSubDocMy()->changeMark();
  return true;
}

void NoteData::updateDoc(NoteItem &from, std::optional<QString> pubKey) {
  NoteController *old = controller();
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
  lastSeen = NoteSeen::of(from);
  base_.keep(from.data);
  if (edit) edit->editorDrop();
  noteDoc->initMyNoteDoc(from, std::move(pubKey));
  titleFollowBody();
  // The scripts are those of the content now shown; they run again only on the next refresh
  // (a run writes their results: a reload that ran them would be an edit to save).
  if (from.isLocked())
    noteDoc->scripts.clear();
  else
    scriptsRead(from);
  testInitDev();
  if (tocKey.current()) tocKey.current()->refreshAll();
  int caret = 0;
  if (lineUid) {
    if (VxeLine *line = noteDoc->rootSubDoc()->lineByUid(*lineUid))
      caret = line->docOffset() + std::min(inLine, line->length());
  }
  controllerInit(scroll, caret);
  if (edit) edit->uiRefresh();
}
