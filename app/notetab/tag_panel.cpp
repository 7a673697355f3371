#include "app/notetab/tag_panel.h"

#include <QFont>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/notetab/header_icon.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetab/panel_dialogs.h"
#include "app/notetab/tree_group.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/con_utils.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting_theme.h"

namespace {

QString nameOf(const NoteItem &item) {
  const auto it = item.attr.find("name");
  return it != item.attr.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                  : QString();
}

// Memo tags live in the personal group.
QCoro::Task<> syncPersonal() {
  co_await Note::g()->env().syncGroup(0);
}

}  // namespace

NoteTags::NoteTags(NoteTabState &tab, QWidget *parent)
    : QWidget(parent),
      tab_(tab),
      list_(new QListWidget(this)),
      progress_(new QProgressBar(this)),
      new_(new QPushButton(ml("New"), this)) {
  setObjectName(QStringLiteral("noteTags"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  progress_->setObjectName(QStringLiteral("noteTags/progress"));
  progress_->setRange(0, 0);
  list_->setObjectName(QStringLiteral("noteTab/tagScroll"));
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  QFont font = list_->font();
  font.setPixelSize(17);
  list_->setFont(font);
  new_->setObjectName(QStringLiteral("noteTags/new"));
  new_->setIcon(headerIcon(QStringLiteral("edit"), new_->palette().color(QPalette::ButtonText)));
  layout->addWidget(progress_);
  layout->addWidget(list_, 1);
  layout->addWidget(new_);
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { appSpawn(tap(list_->row(item))); });
  connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    const int row = list_->row(list_->itemAt(pos));
    if (row < 0) return;
    const QPoint corner = list_->viewport()->mapToGlobal(list_->visualItemRect(list_->item(row)).topLeft());
    appSpawn(rowMenu(row, corner + QPoint(80, 0)));
  });
  connect(new_, &QPushButton::clicked, this, [this] { appSpawn(newTag()); });
  NoteHelper::g()->tagNoti.regUi(this);
  uiRefresh();
}

NoteTags::~NoteTags() {
  if (NoteHelper *helper = NoteHelper::g()) helper->tagNoti.unreg(this);
}

void NoteTags::uiRefresh() {
  const NoteHelper &helper = *NoteHelper::g();
  const bool loaded = helper.tagItems.has_value();
  progress_->setVisible(!loaded);
  list_->setVisible(loaded);
  new_->setVisible(loaded);
  list_->clear();
  if (!loaded) return;
  for (const MyTagItem &entry : *helper.tagItems) {
    const bool star = entry.type == &MemoFilterType::st;
    const QString name = star ? ml("Star") : entry.item ? nameOf(*entry.item) : QString();
    auto *row = new QListWidgetItem(name, list_);
    row->setData(Qt::UserRole, star ? QStringLiteral("tag.star") : QStringLiteral("tag.") + name);
    const bool current =
        star ? helper.filterType == &MemoFilterType::st : entry.item && entry.item.get() == helper.filterItem;
    if (current)
      row->setForeground(AppTheme::g().markColor());
    else if (entry.item.get() == NoteHelper::tagNo())
      row->setForeground(QColor(Qt::gray));
  }
}

QCoro::Task<> NoteTags::tap(int index) {
  NoteHelper &helper = *NoteHelper::g();
  if (!helper.tagItems || index < 0 || index >= int(helper.tagItems->size())) co_return;
  const MyTagItem entry = (*helper.tagItems)[index];
  helper.memoSetFilter(*entry.type, entry.item.get());
  co_await whileAlive(this, helper.noteListQuery());
  helper.memoFilterList();
  tab_.setCurGroup(TreeGroup::change());
  // The state outlives its panels; the transaction may start after this panel went.
  QPointer<NoteTabState> tab(&tab_);
  auto work = [tab](Txn txn) -> QCoro::Task<> {
    if (tab) co_await tab->listBuild(txn);
  };
  co_await whileAlive(this, Db::g()->trans(work));
  uiRefresh();
}

const MyTagItem *NoteTags::storedTag(int index) const {
  const NoteHelper &helper = *NoteHelper::g();
  if (!helper.tagItems || index < 0 || index >= int(helper.tagItems->size())) return nullptr;
  const MyTagItem &entry = (*helper.tagItems)[index];
  // The star and no-tag entries are not stored tags: they are never renamed or deleted.
  if (entry.type == &MemoFilterType::st || !entry.item || entry.item.get() == NoteHelper::tagNo())
    return nullptr;
  return &entry;
}

QCoro::Task<> NoteTags::rowMenu(int index, QPoint pos) {
  const NoteHelper &helper = *NoteHelper::g();
  if (helper.tagItems && index == 0 && (*helper.tagItems)[0].type == &MemoFilterType::st) {
    PanelDialogs::g().toast(ml("Star tag can not be deleted"));
    co_return;
  }
  if (!storedTag(index)) co_return;  // the no-tag entry has no menu
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("noteTags/menu"));
  const QColor ink = menu->palette().color(QPalette::WindowText);
  menu->addAction(headerIcon(QStringLiteral("edit"), ink), ml("Rename"))->setData(QStringLiteral("rename"));
  menu->addAction(headerIcon(QStringLiteral("delete"), ink), ml("Delete"))->setData(QStringLiteral("delete"));
  const std::optional<QVariant> chosen = popupMenuRun(menu, pos);
  if (chosen && chosen->toString() == u"rename") co_await rename(index);
  if (chosen && chosen->toString() == u"delete") co_await remove(index);
}

QCoro::Task<> NoteTags::rename(int index) {
  const MyTagItem *entry = storedTag(index);
  if (!entry) co_return;
  NoteItem::Ptr tag = entry->item;
  CuInputOptions options;
  options.firstVal = nameOf(*tag);
  const QString title = ml("Modify the tag name");
  const std::optional<QString> name = co_await PanelDialogs::g().input(title, QString(), options);
  if (!name) co_return;
  tag->attr["name"] = name->toStdString();
  auto work = [&tag](Txn txn) -> QCoro::Task<> { co_await tag->doUpdate(txn); };
  co_await Db::g()->trans(work);
  co_await syncPersonal();
  // The change stands whether or not the panel is still there to show it.
  co_await whileAlive(this, NoteHelper::g()->noteListQuery());
  uiRefresh();
}

QCoro::Task<> NoteTags::remove(int index) {
  const MyTagItem *entry = storedTag(index);
  if (!entry) co_return;
  NoteItem::Ptr tag = entry->item;
  const QString title = ml("Delete tag");
  const QString question = ml("Do you want to delete tag?") + QStringLiteral("\n[") + nameOf(*tag) + u']';
  const bool yes = co_await PanelDialogs::g().question(title, question);
  if (!yes) co_return;
  auto work = [&tag](Txn txn) -> QCoro::Task<> {
    NoteRoot &root = Note::g()->rootOf(0);
    co_await root.memoTagDelete(txn, *tag);
  };
  co_await Db::g()->trans(work);
  co_await syncPersonal();
  // The change stands whether or not the panel is still there to show it.
  co_await whileAlive(this, NoteHelper::g()->noteListQuery());
  uiRefresh();
}

QCoro::Task<> NoteTags::newTag() {
  CuInputOptions options;
  options.okText = ml("Create");
  options.cancelText = ml("Cancel");
  const QString title = ml("New Tag");
  const QString header = ml("Input new tag name");
  const std::optional<QString> name = co_await PanelDialogs::g().input(title, header, options);
  if (!name || name->isEmpty()) co_return;
  const QString tagName = *name;
  co_await NoteHelper::g()->memoTagCreate(tagName);
  co_await whileAlive(this, NoteHelper::g()->memoQueryTags());
  uiRefresh();
}
