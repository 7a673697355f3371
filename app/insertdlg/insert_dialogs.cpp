#include "app/insertdlg/insert_dialogs.h"

#include "app/insertdlg/alarm_dlg.h"
#include "app/insertdlg/doc_link_dlg.h"
#include "app/insertdlg/image_paste_dlg.h"
#include "app/insertdlg/line_item_index.h"
#include "app/insertdlg/line_tag_dlg.h"
#include "app/insertdlg/script_dlg.h"
#include "app/insertdlg/url_link_dlg.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_host.h"
#include "app/note/share.h"
#include "cobase/ml.h"
#include "coui/cu_dialog.h"
#include "vxdoc/core/line.h"
#include "vxedit/editor/insert_object.h"
#include "vxnote/note_item.h"

namespace {

constexpr bool kAdd = true, kModify = false;

NoteItem *noteOf(VxeController &c) {
  auto *note = dynamic_cast<NoteController *>(&c);
  return note && note->noteData ? note->noteData->item.get() : nullptr;
}

}  // namespace

void insertDialogsInstall() {
  NoteDialogs &d = NoteDialogs::g();
  d.insertLink = [](VxeController &, NoteLineRef line, int offset, int caret, QString initUrl,
                    int delPt) -> QCoro::Task<bool> {
    QWidget *context = NoteHost::g().context();
    if (!context) co_return false;
    const bool changed = co_await popupInsertLink(context, line, offset, caret, kAdd, delPt, initUrl);
    co_return changed;
  };
  d.urlLinkModify = [](NoteLineRef line, int itemIndex, int caret) -> QCoro::Task<bool> {
    QWidget *context = NoteHost::g().context();
    if (!context) co_return false;
    const bool changed = co_await popupInsertLink(context, line, itemIndex, caret, kModify);
    co_return changed;
  };
  d.insertDoc = [](VxeController &c, NoteLineRef line, int caret, int offset) -> QCoro::Task<> {
    QWidget *context = NoteHost::g().context();
    if (!context) co_return;
    InsertDocLink::Args args;
    NoteItem *editing = noteOf(c);
    args.editing = editing ? editing->self() : nullptr;
    args.line = line;
    args.caret = caret;
    args.offset = offset;
    const bool changed = co_await popupInsertDoc(context, std::move(args));
    (void)changed;  // the controller redraws the line either way
  };
  d.docLinkModify = [](NoteLineRef line, int caret, NoteItem *holder, Json item) -> QCoro::Task<bool> {
    QWidget *context = NoteHost::g().context();
    // The editor hands a copy of the item: the dialog changes the line's own, found by its map.
    const VxeLine *at = line.line();
    const int index = at ? lineItemIndex(*at, item) : -1;
    if (!context || index < 0) co_return false;
    InsertDocLink::Args args;
    args.add = false;
    args.editing = holder ? holder->self() : nullptr;
    args.line = line;
    args.caret = caret;
    args.itemIndex = index;
    args.node = std::move(item);
    const bool changed = co_await popupInsertDoc(context, std::move(args));
    co_return changed;
  };
  d.insertAlarm = [](VxeController &c, NoteLineRef line, int caret, int offset) -> QCoro::Task<> {
    QWidget *context = NoteHost::g().context();
    NoteItem *note = noteOf(c);
    if (!context || !note) co_return;
    InsertAlarm::Args args;
    args.gsId = note->gsId();
    args.line = line;
    args.extentOffset = caret;
    args.offset = offset;
    const bool done = co_await popupInsertAlarm(context, std::move(args));
    (void)done;
  };
  d.alarmModify = [](QString gsId, NoteLineRef line, int itemIndex, Json item, int caret) -> QCoro::Task<> {
    QWidget *context = NoteHost::g().context();
    if (!context) co_return;
    InsertAlarm::Args args;
    args.gsId = gsId;
    args.line = line;
    args.extentOffset = caret;
    args.add = false;
    args.idx = itemIndex;
    args.node = std::move(item);
    const bool done = co_await popupInsertAlarm(context, std::move(args));
    (void)done;
  };
  d.imagePaste = [](VxeController &c, QByteArray data, QString, QString path) -> QCoro::Task<> {
    QWidget *context = NoteHost::g().context();
    if (!context) co_return;
    const bool inserted = co_await doImagePaste(context, c, std::move(data), std::move(path));
    (void)inserted;
  };
  d.insertScript = [](NoteData &data, NoteLineRef line) -> QCoro::Task<> {
    QWidget *context = NoteHost::g().context();
    if (!context) co_return;
    auto *my = dynamic_cast<MyNoteLine *>(line.line());
    std::optional<QString> bound;
    if (my && my->boundScript) bound = my->boundScript->uid;
    const bool changed = co_await popupInsertScript(context, data, bound, line);
    (void)changed;  // the controller refreshes the line either way
  };
  d.scriptModify = [](NoteData &data, QString uid) -> QCoro::Task<> {
    QWidget *context = NoteHost::g().context();
    if (!context) co_return;
    const std::optional<QString> existing = uid;
    const bool changed = co_await popupInsertScript(context, data, existing);
    (void)changed;
  };
  d.insertIcon = []() -> QCoro::Task<std::optional<std::pair<QString, std::optional<QColor>>>> {
    std::optional<std::pair<QString, std::optional<QColor>>> choice;
    QWidget *context = NoteHost::g().context();
    if (!context) co_return choice;
    // A pick closes the picker at once: the controller inserts the choice when it closed.
    InsertObject::OnSelect onSelect = [&choice, context](const EmojiIcon &icon, std::optional<QColor> color) {
      choice.emplace(icon.id, color);
      cuCloseTop(context);
    };
    co_await popupInsertObject(context, ml("Insert Emoji"), onSelect);
    co_return choice;
  };
  d.lineTag = [](NoteData &) -> QCoro::Task<> {
    QWidget *context = NoteHost::g().context();
    Share *share = Share::g();
    if (!context || !share || !share->tagLine.line()) co_return;
    const NoteLineRef target = share->tagLine;
    const bool closed = co_await popupLineTag(context, target);
    (void)closed;  // the controller redraws the note screen
  };
}
