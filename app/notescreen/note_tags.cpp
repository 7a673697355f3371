#include "app/notescreen/note_tags.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/guarded.h"
#include "app/notetab/header_icon.h"
#include "app/notetab/item_action.h"
#include "app/notetab/panel_dialogs.h"
#include "cobase/ml.h"
#include "coui/cu_dialog.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting_theme.h"

namespace {

QStringList tagIds(const NoteItem &memo) {
  QStringList out;
  const Json *list = const_cast<NoteItem &>(memo).flagTagGet(false);
  if (list && list->is_array())
    for (const Json &id : *list)
      if (id.is_string()) out << QString::fromStdString(id.get<std::string>());
  return out;
}

// The buttons' icons in their text colour, which the dialog's style gives them once they are in it.
void buttonIconsSet(CuTextButton *add, CuTextButton *close) {
  for (const auto &[button, glyph] : {std::pair{add, "edit"}, std::pair{close, "close"}}) {
    button->ensurePolished();
    button->setIcon(headerIcon(QLatin1String(glyph), button->palette().color(QPalette::ButtonText)));
  }
}

}  // namespace

NoteTagsState::NoteTagsState(NoteItem::Ptr memo_) : memo(std::move(memo_)), idsAtOpening(tagIds(*memo)) {}

QCoro::Task<> NoteTagsState::load(Txn txn) {
  tags.clear();
  NoteRoot *root = Note::g()->env().root(0);
  NoteItem *folder = root ? root->memoTag : nullptr;
  if (!folder) co_return;
  co_await folder->childLoad(txn);
  for (size_t i = 0; folder->children && i < folder->children->size(); ++i)
    if (!folder->childAt(i)->isSeparator()) tags.push_back(folder->childAt(i)->self());
  const QStringList own = idsAtOpening;
  std::stable_partition(tags.begin(), tags.end(),
                        [&own](const NoteItem::Ptr &t) { return own.contains(t->strId()); });
}

NoteItem::List NoteTagsState::shown(const QString &filter) const {
  NoteItem::List out;
  for (const NoteItem::Ptr &t : tags)
    if (filter.isEmpty() || t->getName().contains(filter, Qt::CaseSensitive)) out.push_back(t);
  return out;
}

bool NoteTagsState::carries(const NoteItem &tag) const {
  return memo->flagTagHas(tag.strId());
}

void NoteTagsState::toggle(const NoteItem &tag) {
  ++changes;
  if (carries(tag))
    memo->flagTagRemove(tag.strId());
  else
    memo->flagTagAdd(tag.strId());
}

QCoro::Task<bool> NoteTagsState::rename(NoteItem::Ptr tag, QString name) {
  tag->attrSetStr(FieldDefStr::name, name);
  auto work = [&tag](Txn txn) -> QCoro::Task<> { co_await tag->doUpdate(txn); };
  const std::optional<QString> noTitle;
  const std::optional<qint64> personal = 0;
  const bool ok = co_await itemAction(noTitle, personal, work);
  co_return ok;
}

QCoro::Task<> NoteTagsState::create(QString name) {
  if (name.isEmpty()) co_return;
  co_await NoteHelper::g()->memoTagCreate(name);
  auto reload = [this](Txn txn) -> QCoro::Task<> { co_await load(txn); };
  co_await Db::g()->trans(reload);
}

QCoro::Task<bool> NoteTagsState::closed() {
  if (changes <= 0) co_return false;
  changes = 0;
  auto work = [this](Txn txn) -> QCoro::Task<> { co_await memo->doUpdate(txn); };
  const std::optional<QString> noTitle;
  const bool ok = co_await itemActionOn(noTitle, *memo, work);
  co_return ok;
}

QCoro::Task<> tagOpenDlg(QWidget *context, NoteItem::Ptr memo, std::function<void()> onSaved) {
  // Shared with the "Add new tag" task, which may outlive the dialog.
  auto state = std::make_shared<NoteTagsState>(memo);
  auto load = [&state](Txn txn) -> QCoro::Task<> { co_await state->load(txn); };
  co_await Db::g()->trans(load);

  auto *body = new QWidget;
  body->setFixedSize(200, 500);
  auto *filter = new QLineEdit(body);
  filter->setObjectName(QStringLiteral("tagFilter"));
  auto *list = new QListWidget(body);
  list->setObjectName(QStringLiteral("noteEditTagDlg"));
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(filter);
  column->addSpacing(30);
  column->addWidget(list, 1);
  auto rows = std::make_shared<NoteItem::List>();
  const QPointer<QListWidget> listGuard(list);
  const QPointer<QLineEdit> filterGuard(filter);
  const QIcon pencil = headerIcon(QStringLiteral("edit"), list->palette().color(QPalette::Text));
  auto refill = std::make_shared<std::function<void()>>([state, rows, listGuard, filterGuard, pencil] {
    if (!listGuard || !filterGuard) return;
    *rows = state->shown(filterGuard->text());
    listGuard->clear();
    for (const NoteItem::Ptr &t : *rows) {
      auto *row = new QListWidgetItem(pencil, t->getName(), listGuard);
      if (state->carries(*t)) row->setForeground(AppTheme::g().markColor());
    }
  });
  (*refill)();
  QObject::connect(filter, &QLineEdit::textChanged, body, [refill] { (*refill)(); });
  QObject::connect(list, &QListWidget::itemClicked, body, [state, rows, refill, list](QListWidgetItem *row) {
    const int i = list->row(row);
    if (i < 0 || i >= int(rows->size())) return;
    state->toggle(*(*rows)[i]);
    (*refill)();
  });
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(
      list, &QListWidget::customContextMenuRequested, body, [rows, refill, list](const QPoint &pos) {
        const int i = list->row(list->itemAt(pos));
        if (i < 0 || i >= int(rows->size())) return;
        auto ask = [](NoteItem::Ptr tag, std::shared_ptr<std::function<void()>> refill) -> QCoro::Task<> {
          CuInputOptions options;
          options.firstVal = tag->getName();
          const QString title = ml("Modify tag");
          const QString header;
          std::optional<QString> name = co_await PanelDialogs::g().input(title, header, options);
          if (!name || name->isEmpty()) co_return;  // a tag without a name could not be told apart
          const QString text = *name;
          co_await NoteTagsState::rename(tag, text);
          (*refill)();
        };
        appSpawn(ask((*rows)[i], refill));
      });
  auto *add = new CuTextButton(QStringLiteral("btnAdd"), ml("Add new tag"));
  auto *close = new CuTextButton(QStringLiteral("btnClose"), ml("Close"), [body] {
    if (CuDialog *d = CuDialog::of(body)) d->closeWith(true);
  });
  add->setOnPressed([state, refill] {
    auto ask = [](std::shared_ptr<NoteTagsState> state,
                  std::shared_ptr<std::function<void()>> refill) -> QCoro::Task<> {
      CuInputOptions options;
      options.okText = ml("Create");
      options.cancelText = ml("Cancel");
      const QString title = ml("New Tag");
      const QString header = ml("Input new tag name");
      std::optional<QString> name = co_await PanelDialogs::g().input(title, header, options);
      if (!name) co_return;
      const QString text = *name;
      co_await state->create(text);
      (*refill)();
    };
    appSpawn(ask(state, refill));
  });
  const QString title = ml("Note Tags");
  const QList<QWidget *> actions{add, close};
  CuDialogOptions options;
  options.contentPadding = QMargins(24, 0, 24, 24);
  auto *dialog = new CuDialog(context, title, body, actions, options);
  buttonIconsSet(add, close);
  dialog->present();
  co_await cuAwait(dialog);
  // Whatever closed the dialog, the clicks are saved.
  const bool saved = co_await state->closed();
  if (saved && onSaved) onSaved();
}
