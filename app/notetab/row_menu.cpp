#include "app/notetab/row_menu.h"

#include <QColor>

#include "app/notetab/item_action.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetab/panel_dialogs.h"
#include "app/publish/publish_open.h"
#include "app/share/share_note_dlg.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "vxedit/lines/color.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxproto/msg_util.h"

namespace {

MenuEntry entry(const char *value, const char *text, bool bar = false) {
  return MenuEntry{QString::fromLatin1(value), ml(QString::fromLatin1(text)), bar};
}

QCoro::Task<bool> storeAndSync(NoteItem::Ptr item, std::optional<QString> title) {
  auto work = [&item](Txn txn) -> QCoro::Task<> { co_await item->doUpdate(txn); };
  const bool ok = co_await itemActionOn(title, *item, work);
  co_return ok;
}

// A separator after `item` in its parent, a folder separator for a folder; the parent's order stored.
QCoro::Task<bool> insertDivider(NoteItem::Ptr item, QString title) {
  NoteItem *parent = item->parentItem();
  if (!parent) co_return false;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    const int index = item->parentIndex() + 1;
    co_await parent->sepAdd(txn, index, item->noteIsGroup());
    parent->childOrderSave();
    co_await parent->doUpdate(txn);
  };
  const std::optional<QString> shown = title;
  const bool ok = co_await itemActionOn(shown, *parent, work);
  co_return ok;
}

QCoro::Task<bool> deleteDivider(NoteItem::Ptr sep) {
  const QString title = ml("Delete");
  const QString text = ml("Do you want to delete the divider completely?");
  const bool yes = co_await PanelDialogs::g().question(title, text);
  if (!yes) co_return false;
  NoteItem *parent = sep->parentItem();
  if (!parent) co_return false;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    parent->childRemove(sep.get());
    parent->childOrderSave();
    co_await parent->doUpdate(txn);
  };
  const std::optional<QString> failTitle = QStringLiteral("Deleting the note error.");
  const bool ok = co_await itemActionOn(failTitle, *parent, work);
  co_return ok;
}

QCoro::Task<bool> changeParentAsk(NoteItem::Ptr item) {
  NoteItem *folder = co_await PanelDialogs::g().pickFolder(item);
  if (!folder) co_return false;
  auto work = [&](Txn txn) -> QCoro::Task<> { co_await item->changeParentCross(txn, folder, -1); };
  const std::optional<QString> title = QStringLiteral("Setting parent group");
  const bool ok = co_await itemActionOn(title, *item, work);
  co_return ok;
}

QCoro::Task<bool> renameAsk(NoteItem::Ptr item, QString title, QString failTitle) {
  CuInputOptions options;
  options.firstVal = item->getName();
  options.okText = ml("Change");
  const QString header;
  std::optional<QString> name = co_await PanelDialogs::g().input(title, header, options);
  if (!name || *name == item->getName()) co_return false;
  item->logger.w(QStringLiteral("rename - %1 -> %2").arg(item->getName(), *name));
  item->attrSetStr(FieldDefStr::name, *name);
  const std::optional<QString> shown = failTitle;
  const bool ok = co_await storeAndSync(item, shown);
  co_return ok;
}

// The icon picker on the item's "icon" and "iconCr"; a pick stores both ("iconCr" empty
// without a colour). True when something was stored.
QCoro::Task<bool> changeIcon(NoteItem::Ptr item) {
  const QString title = ml("Change icon");
  const QString cr = item->attrGetStr(FieldDefStr::iconCr).value_or(QString());
  const std::optional<QString> id = item->attrGetStr(FieldDefStr::icon);
  std::optional<IconChoice> picked = co_await PanelDialogs::g().pickIcon(title, cr, id);
  if (!picked) co_return false;
  item->attrSetStr(FieldDefStr::icon, picked->id);
  item->attrSetStr(FieldDefStr::iconCr, picked->color ? color2hex(*picked->color) : QString());
  const std::optional<QString> noTitle;
  const bool ok = co_await storeAndSync(item, noTitle);
  co_return ok;
}

QCoro::Task<> customColor(NoteItem::Ptr item) {
  const QString current = item->attrGetStr(FieldDefStr::ntcr).value_or(QString());
  QColor start = current.startsWith('#') ? QColor(current) : QColor(Qt::blue);
  if (!start.isValid()) start = QColor(Qt::blue);
  std::optional<QColor> picked = co_await PanelDialogs::g().pickColor(start);
  if (!picked) co_return;
  item->attrSetStr(FieldDefStr::ntcr, color2hex(*picked));
  const std::optional<QString> noTitle;
  co_await storeAndSync(item, noTitle);
}

QCoro::Task<> duplicate(NoteItem::Ptr item) {
  item->logger.w(QStringLiteral("menu.duplicate - %1").arg(item->rec.id));
  item->recSave();
  RecordNote copy;
  try {
    copy = RecordNote::fromJson(item->rec.toJson());
  } catch (...) {
    item->recSaveCleanup();
    throw;
  }
  item->recSaveCleanup();
  copy.uid = dataUidGen();
  NoteItem::Ptr dup = Note::g()->genItem(copy);
  dup->recLoad();
  dup->parent = item->parent;
  dup->attrSetStr(FieldDefStr::shareGsId, QString());
  dup->attrSetStr(FieldDefStr::ownerEmail, QString());
  dup->attrSetStr(FieldDefStr::pub, QString());
  const QString name = dup->getName() + QStringLiteral("(D)");
  if (dup->data) {
    Json title = Json::array();
    title.push_back(name.toStdString());
    Json &content = *dup->data;
    if (dup->attrGetInt(FieldDefInt::ver) > 2) {
      if (content.contains("root")) content["root"]["c"] = title;
    } else if (content.contains("lines") && content["lines"].is_array() && !content["lines"].empty()) {
      content["lines"][0]["c"] = title;
    }
  }
  dup->attrSetStr(FieldDefStr::name, name);
  dup->attrSetBool(FieldDefBool::non, false);
  auto work = [&dup](Txn txn) -> QCoro::Task<> { co_await dup->doAdd(txn); };
  const std::optional<QString> noTitle;
  co_await itemActionOn(noTitle, *dup, work);
}

QCoro::Task<> deleteComplete(NoteItem::Ptr item) {
  const QString title = ml("Delete");
  const QString text = ml("Do you want to delete it completely?");
  const bool yes = co_await PanelDialogs::g().question(title, text);
  if (!yes) co_return;
  const qint64 uid = item->rec.groupUid;
  auto work = [&item](Txn txn) -> QCoro::Task<> { co_await item->doDelete(txn); };
  const std::optional<QString> failTitle = QStringLiteral("Deleting error");
  const std::optional<qint64> group = uid;
  co_await itemAction(failTitle, group, work);
}

QCoro::Task<> pinToggle(NoteItem::Ptr item) {
  const bool pinned = !item->attrGetBool(FieldDefBool::pin);
  item->attrSetBool(FieldDefBool::pin, pinned);
  auto work = [&item, &pinned](Txn txn) -> QCoro::Task<> {
    co_await item->doUpdate(txn);
    if (pinned)
      Note::g()->pinAdd(*item);
    else
      Note::g()->pinRemove(*item);
    co_await Note::g()->pinSave(txn);
  };
  const std::optional<QString> noTitle;
  co_await itemActionOn(noTitle, *item, work);
}

}  // namespace

QCoro::Task<> noteBinToggle(NoteItem::Ptr item) {
  const bool inBin = item->isBinItem();
  const QString title = inBin ? ml("Restore") : ml("Trash");
  const QString text = inBin ? ml("Do you want to recover this note from the trash?")
                             : ml("Do you want to move this note to the trash?");
  const bool yes = co_await PanelDialogs::g().question(title, text);
  if (!yes) co_return;
  const bool toBin = !inBin;
  auto work = [&item, &toBin](Txn txn) -> QCoro::Task<> { co_await item->moveToBin(txn, toBin); };
  const std::optional<QString> failTitle =
      inBin ? QStringLiteral("Restoring error") : QStringLiteral("Moving error");
  const bool ok = co_await itemActionOn(failTitle, *item, work);
  if (ok) PanelDialogs::g().toast(inBin ? ml("Recovered") : ml("Moved"));
}

void toggleBold(NoteItem &item) {
  if (item.attrGetStr(FieldDefStr::ntstyle))
    item.attrSetStr(FieldDefStr::ntstyle, std::nullopt);
  else
    item.attrSetStr(FieldDefStr::ntstyle, QStringLiteral("b"));
}

void toggleColor(NoteItem &item, const QString &code) {
  if (item.attrGetStr(FieldDefStr::ntcr).value_or(QString()) == code)
    item.attrSetStr(FieldDefStr::ntcr, std::nullopt);
  else
    item.attrSetStr(FieldDefStr::ntcr, code);
}

std::vector<MenuEntry> popupEntry(const NoteItem &item, bool isDev, bool isDevOrPreview) {
  if (item.isSeparator()) return {entry("dividerDelete", "Delete divider")};
  if (item.isBinItem())
    return {entry("del", "Restore from the trash"), entry("deleteComplete", "Delete completely", true)};
  if (item.noteIsGroup())
    return {entry("rename", "Rename"),           entry("emoji", "Change Icon"),
            entry("divider", "Insert divider"),  entry("changeParent", "Change the parent group"),
            entry("del", "Move to trash", true), entry("deleteComplete", "Delete completely")};
  if (&item == NoteHelper::todayItem()) return {entry("ignore", "Nothing to do for it")};
  std::vector<MenuEntry> out{
      item.flagHas() ? entry("archive", "Unarchive") : entry("archive", "Archive"),
      item.attrGetBool(FieldDefBool::pin) ? entry("pin", "Unpin") : entry("pin", "Pin"),
      entry("emoji", "Change icon"),
      entry("bold", "Bold"),
      entry("red", "Red"),
      entry("blue", "Blue"),
      entry("grey", "Grey"),
      entry("custom", "Custom Color"),
      entry("divider", "Insert divider")};
  bool bar = true;
  if (isDevOrPreview) {
    out.push_back(entry("popup", "Popup", bar));
    bar = false;
  }
  if (isDev) {
    out.push_back(entry("duplicate", "Duplicate", bar));
    bar = true;
  }
  out.push_back(entry("changeParent", "Change the parent group", bar));
  out.push_back(entry("publish", "Publish to the web"));
  out.push_back(entry("share", "Share the note"));
  out.push_back(entry("del", "Move to trash", true));
  out.push_back(entry("deleteComplete", "Delete completely"));
  return out;
}

std::vector<MenuEntry> groupMenuEntry(const NoteItem &item) {
  if (item.isSeparator()) return {entry("dividerDelete", "Delete divider")};
  std::vector<MenuEntry> out{entry("emoji", "Change icon"),
                             entry("bold", "Bold"),
                             entry("red", "Red"),
                             entry("blue", "Blue"),
                             entry("grey", "Grey"),
                             entry("createFolder", "Add new folder", true),
                             entry("divider", "Insert divider")};
  if (item.rec.pid == 0) return out;
  out.push_back(entry("rename", "Rename"));
  out.push_back(entry("changeParent", "Change the parent group"));
  out.push_back(entry("delete", "Move to trash", true));
  return out;
}

QCoro::Task<> rowMenuDo(NoteTabState &tab, NoteItem::Ptr item, QString value) {
  tab.logger.d(QStringLiteral("menu - %1 - %2[%3]").arg(value, item->getName()).arg(item->rec.id));
  const std::optional<QString> noTitle;
  if (value == u"duplicate") {
    co_await duplicate(item);
  } else if (value == u"pin") {
    co_await pinToggle(item);
  } else if (value == u"archive") {
    const bool archived = co_await item->archiveToggle();
    PanelDialogs::g().information(ml("Archive"), archived
                                                     ? ml("Your note has been successfully archived.")
                                                     : ml("Your note has been successfully unarchived."));
  } else if (value == u"rename") {
    const QString title = ml("Input a new folder name.");
    QString failTitle = QStringLiteral("Renaming the folder error.");
    co_await renameAsk(item, title, std::move(failTitle));
  } else if (value == u"changeParent") {
    co_await changeParentAsk(item);
  } else if (value == u"divider") {
    QString failTitle = QStringLiteral("Error to delete the folder");
    co_await insertDivider(item, std::move(failTitle));
  } else if (value == u"dividerDelete") {
    co_await deleteDivider(item);
  } else if (value == u"bold") {
    toggleBold(*item);
    co_await storeAndSync(item, noTitle);
  } else if (value == u"red" || value == u"blue" || value == u"grey") {
    toggleColor(*item, value.left(1));
    co_await storeAndSync(item, noTitle);
  } else if (value == u"custom") {
    co_await customColor(item);
  } else if (value == u"emoji") {
    co_await changeIcon(item);
  } else if (value == u"popup") {
    if (tab.opener()) co_await tab.opener()->popupNote(item);
  } else if (value == u"del") {
    co_await noteBinToggle(item);
  } else if (value == u"deleteComplete") {
    co_await deleteComplete(item);
  } else if (value == u"share") {
    QWidget *context = PanelDialogs::context();
    const QString strId = item->strId();
    co_await popupShareNote(context, strId);
  } else if (value == u"publish") {
    QWidget *context = PanelDialogs::context();
    co_await notePublishSetting(context, item);
  }
  // "ignore" does nothing.
}

QCoro::Task<> notePublishSetting(QWidget *context, NoteItem::Ptr item) {
  try {
    co_await popupPublishSetting(context, item);
  } catch (const std::exception &e) {
    PanelDialogs::g().failure(ml("Publish"), QString(), e);
  }
}

QCoro::Task<> groupMenuDo(QPointer<NoteTabState> tab, NoteItem::Ptr item, QString value) {
  static const ClLogger logger(QStringLiteral("noteTreeItem"));
  logger.d(QStringLiteral("group menu - %1 - %2[%3]").arg(value, item->getName()).arg(item->rec.id));
  const std::optional<QString> noTitle;
  bool changedTree = false;
  if (value == u"dividerDelete") {
    changedTree = co_await deleteDivider(item);
  } else if (value == u"createFolder") {
    if (tab)
      co_await tab->addGroup(item);
    else
      co_await folderAddAsk(item);
  } else if (value == u"rename") {
    const QString title = ml("Input a new folder name");
    QString failTitle = QStringLiteral("Error to rename the folder");
    changedTree = co_await renameAsk(item, title, std::move(failTitle));
  } else if (value == u"delete") {
    const QString title = ml("Delete the folder");
    const QString text = ml("Do you want to move this folder to the trash?");
    const bool yes = co_await PanelDialogs::g().question(title, text);
    if (yes) {
      auto work = [&item](Txn txn) -> QCoro::Task<> {
        co_await item->moveToBin(txn, true);
        co_await item->doUpdate(txn);
      };
      const std::optional<QString> failTitle = QStringLiteral("Error to delete the folder");
      changedTree = co_await itemActionOn(failTitle, *item, work);
    }
  } else if (value == u"changeParent") {
    changedTree = co_await changeParentAsk(item);
  } else if (value == u"divider") {
    QString failTitle = QStringLiteral("Error to delete the folder");
    changedTree = co_await insertDivider(item, std::move(failTitle));
  } else if (value == u"emoji") {
    co_await changeIcon(item);
  } else if (value == u"bold") {
    toggleBold(*item);
    co_await storeAndSync(item, noTitle);
  } else if (value == u"red" || value == u"blue" || value == u"grey") {
    toggleColor(*item, value.left(1));
    co_await storeAndSync(item, noTitle);
  }
  if (changedTree && tab) co_await tab->rebuildAll();
}
