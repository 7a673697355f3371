#include "app/notescreen/note_actions.h"

#include <QUrl>

#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/note_enc.h"
#include "app/notescreen/note_lang.h"
#include "app/notescreen/note_setting.h"
#include "app/notescreen/pdf_preview.h"
#include "app/notescreen/vmx_export.h"
#include "app/notetab/item_action.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetab/panel_dialogs.h"
#include "app/notetab/row_menu.h"
#include "app/share/share_note_dlg.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "vxnote/note.h"
#include "vxstore/db.h"

namespace {

MenuEntry act(const char *value, const QString &text) {
  return MenuEntry{QString::fromLatin1(value), ml(text), false};
}
MenuEntry divider() {
  return MenuEntry{QString(), QString(), true};
}

}  // namespace

std::vector<MenuEntry> noteActionEntries(const NoteItem &note, bool isDev, bool isDevOrPreview) {
  const bool pub = note.isPubItem();
  const bool hasPubKey = note.pubKey.has_value();
  std::vector<MenuEntry> out;
  out.push_back(act("find", QStringLiteral("Find in note(Ctrl+F)")));
  if (!pub && !note.isNew())
    out.push_back(act("archive", note.flagHas() ? QStringLiteral("Unarchive") : QStringLiteral("Archive")));
  if (!pub)
    out.push_back(act(
        "trash", note.isBinItem() ? QStringLiteral("Restore from trash") : QStringLiteral("Move to trash")));
  if (!pub) out.push_back(act("changeParent", QStringLiteral("Change the parent group")));
  out.push_back(divider());
  if (isDevOrPreview && !hasPubKey) {
    out.push_back(act("split", QStringLiteral("Split editor(alpha)")));
    out.push_back(act("popup", QStringLiteral("Popup this note(alpha)")));
  }
  out.push_back(act("export", QStringLiteral("Export to PDF(Printing)")));
  if (!pub && isDev) out.push_back(act("save", QStringLiteral("Save as file")));
  if (!pub && isDevOrPreview) out.push_back(act("publish", QStringLiteral("Publish to the web")));
  if (!pub && isDevOrPreview && !note.isNew() && !note.isMemoSafe())
    out.push_back(act("share", QStringLiteral("Share the note")));
  if (!pub && isDevOrPreview && !note.attrGetBool(FieldDefBool::daymemo))
    out.push_back(act("enc", note.attrGetBool(FieldDefBool::enc) ? QStringLiteral("Decrypt this note")
                                                                 : QStringLiteral("Encrypt this note")));
  if (!pub && isDev) out.push_back(act("multilingual", QStringLiteral("Multilingual")));
  if (!pub) out.push_back(divider());
  if (!pub && isDev) out.push_back(act("comment", QStringLiteral("Show Comment View")));
  if (!pub && isDevOrPreview) out.push_back(act("setting", QStringLiteral("Note Setting")));
  return out;
}

QCoro::Task<QString> noteExportVmx(NoteScreenHost &host, QString downloads) {
  NoteItem::Ptr note = host.item();
  const Json document = host.documentRoot();
  const VmxContent content = vmxContent(*note, document);
  const QDateTime now = nowLocal();
  const QString path = vmxWrite(downloads, note->getName(), content.json, now);
  if (content.decrypted)
    PanelDialogs::g().information(
        ml("Save as file"),
        ml("The exported file is not encrypted: it holds the note's content in plain text."));
  PanelDialogs::g().showFile(path, false);
  co_return path;
}

QCoro::Task<> noteActionDo(NoteScreenHostRef host, NoteTabState *tabAtStart, QString value, QString downloads,
                           QPointer<NoteEditWrap> frame) {
  // Dialogs and saves wait; the host and the tab may go meanwhile (the note closed, another one
  // opened in its place), so after every wait they are looked up again, never kept.
  QPointer<NoteTabState> tab(tabAtStart);
  NoteItem::Ptr note = host.note();
  if (NoteScreenHost *h = host.get()) co_await h->save();
  NoteScreenHost *h = host.get();
  if (!h) co_return;
  if (value == u"find") {
    h->findBarShow();
  } else if (value == u"archive") {
    const bool archived = co_await note->archiveToggle();
    PanelDialogs::g().information(ml("Archive"), archived
                                                     ? ml("Your note has been successfully archived.")
                                                     : ml("Your note has been successfully unarchived."));
  } else if (value == u"trash") {
    co_await noteBinToggle(note);
  } else if (value == u"changeParent") {
    NoteItem *folder = co_await PanelDialogs::g().pickFolder(note);
    if (!folder) co_return;
    auto work = [&](Txn txn) -> QCoro::Task<> {
      co_await note->changeParentCross(txn, folder, -1);
      if (tab) co_await tab->treeBuild(txn);
      if (tab) co_await tab->listBuild(txn);
    };
    co_await Db::g()->trans(work);
    NoteItem *changed = note.get();
    Note::g()->itemNotifier.noti(changed);
  } else if (value == u"save") {
    co_await noteExportVmx(*h, downloads);
  } else if (value == u"export") {
    std::unique_ptr<CaptureSource> copy = h->captureCopy();
    if (!copy) co_return;
    const DocWidth width = h->docWidth();
    const DocPadding padding = h->docPadding();
    h->docDisplaySet(DocWidth::infinite, DocPadding::compact);
    auto restore = [host, width, padding] {
      if (NoteScreenHost *still = host.get()) still->docDisplaySet(width, padding);
    };
    // "Exporting..." stands in the frame until the preview is closed, also after a failure.
    if (frame) frame->setCapturing(true);
    std::exception_ptr failure;
    try {
      // The preview paints every page again whenever it is laid out or printed, so it keeps them.
      QList<QImage> pages;
      co_await capturePages(*copy, restore, [&pages](const QImage &page) { pages << page; });
      copy.reset();
      note->logger.w(QStringLiteral("pdf: create pdf"));
      const QString fileName = plainFileName(note->getName() + QStringLiteral(".pdf"));
      NoteScreenHost *still = host.get();
      QWidget *over = frame ? static_cast<QWidget *>(frame.data()) : still ? still->editor() : nullptr;
      if (!over) throw DisposedError("the note went while its pages were taken");
      co_await pdfPreviewShow(over, std::move(pages), fileName, downloads);
    } catch (...) {
      failure = std::current_exception();
    }
    if (frame) frame->setCapturing(false);
    if (failure) std::rethrow_exception(failure);
  } else if (value == u"setting") {
    const QStringList facts =
        noteSettingFacts(h->plainText(), note->attrGetInt(FieldDefInt::srev),
                         note->attrGetInt(FieldDefInt::ver), note->rec.uid, h->dynamicMode());
    const DocPadding padding = h->docPadding();
    const DocWidth width = h->docWidth();
    QWidget *context = nullptr;
    std::optional<ResultNoteSetting> chosen = co_await popupNoteSetting(context, facts, padding, width);
    if (!chosen) co_return;
    note->docPaddingSet(chosen->padding.code());
    note->docWidthSet(chosen->width.code());
    // The note keeps its choice; an editor shows it only while it still shows this note.
    if (NoteScreenHost *still = host.get()) still->docDisplaySet(chosen->width, chosen->padding);
    auto work = [&note](Txn txn) -> QCoro::Task<> { co_await note->doUpdate(txn); };
    co_await Db::g()->trans(work);
  } else if (value == u"enc") {
    std::optional<QString> password;
    if (!note->attrGetBool(FieldDefBool::enc)) {
      CuInputOptions options;
      options.pw = true;
      options.twice = true;
      options.minLength = 4;
      options.firstDesc = ml("Password");
      options.secondDesc = ml("Confirm password");
      const QString title = ml("Input encryption password");
      const QString header = ml("If you forget the password, your note cannot be decrypted.");
      password = co_await PanelDialogs::g().input(title, header, options);
      if (!password) co_return;
    }
    co_await encSet(note, password);
  } else if (value == u"share") {
    QWidget *context = h->editor();
    const QString strId = note->strId();
    co_await popupShareNote(context, strId);
  } else if (value == u"publish") {
    QWidget *context = h->editor();
    co_await notePublishSetting(context, note);
  } else if (value == u"multilingual") {
    QWidget *context = PanelDialogs::context();
    co_await popupMultilingual(context, note->gsId());
  } else if (value == u"popup") {
    // Only the main window opens note windows; its note tab knows how.
    if (tab && tab->opener()) co_await tab->opener()->popupNote(note);
  } else if (value == u"comment") {
    h->commentViewToggle();
  }
  // "split" does nothing.
}
