#include "app/note_changed.h"

#include <QPointer>

#include "app/guarded.h"
#include "app/pi_win_mng.h"
#include "vxnote/note.h"

namespace {
ProviderNoteChanged *&notifierSlot() {
  static ProviderNoteChanged *notifier = nullptr;
  return notifier;
}
}  // namespace

ProviderNoteChanged::ProviderNoteChanged(QObject *parent) : QObject(parent) {
  notifierSlot() = this;
  if (Note *store = Note::g())
    store->onNoteChanged = [](const NoteItem::List &items) {
      if (ProviderNoteChanged *n = ProviderNoteChanged::g())
        appSpawn(n->update(std::optional<NoteItem::List>(items)));
    };
}

ProviderNoteChanged::~ProviderNoteChanged() {
  if (notifierSlot() == this) notifierSlot() = nullptr;
}

ProviderNoteChanged *ProviderNoteChanged::g() {
  return notifierSlot();
}

QCoro::Task<> ProviderNoteChanged::update(std::optional<NoteItem::List> items) {
  emit changed();
  PiWinMng *winMng = PiWinMng::g();
  if (!items || !winMng) co_return;
  NoteItem::List list = *items;
  co_await notiToPopup(*winMng, std::move(list));
}

QCoro::Task<> ProviderNoteChanged::notiToPopup(PiWinMng &winMng, NoteItem::List items) {
  // The items belong to the note store of this core; the text is taken before the first wait.
  for (const PiWinMng::Popup &popup : winMng.popups())
    for (const NoteItem::Ptr &item : items)
      if (item && item->strId() == popup.noteId) {
        const QString name = popup.name;
        const QString json = item->jsonGet();
        co_await winMng.popupUpdate(name, json);
        co_return;
      }
}
