#include "app/notetab/note_tree_select.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/notetab/note_tab_tree.h"
#include "cobase/ml.h"
#include "coui/cu_dialog.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"

NoteTreeSelectState::NoteTreeSelectState(NoteItem::Ptr item_)
    : item(std::move(item_)), noParent(item->isMemoSafe()) {}

QCoro::Task<> NoteTreeSelectState::buildTree(Txn txn) {
  NoteRoot *root = Note::g()->env().root(0);
  std::vector<TreeGroup::Ptr> rows;
  if (root) {
    NoteItem *package = co_await root->packageNote(txn);
    if (package) {
      rows.push_back(std::make_shared<TreeGroup>(ml("Note"), TreeGroupType::group, package->self(), 0));
      co_await treeFillGroup(txn, logger, rows, 1, package);
    }
  }
  treeList = std::move(rows);
}

void NoteTreeSelectState::select(TreeGroup::Ptr group) {
  selected = std::move(group);
  noParent = false;
}

void NoteTreeSelectState::setNoParent(bool value) {
  noParent = value;
  selected.reset();
}

NoteItem *NoteTreeSelectState::answer() const {
  if (noParent) return NoteItem::noParent();
  if (selected && selected->item) return selected->item.get();
  return nullptr;
}

NoteTreeSelect::NoteTreeSelect(NoteItem::Ptr item, QWidget *parent)
    : QWidget(parent),
      state_(std::move(item)),
      noParentBox_(new QCheckBox(ml("No parent"), this)),
      change_(new QPushButton(ml("Change"), this)),
      cancel_(new QPushButton(ml("Cancel"), this)) {
  setFixedSize(500, 500);
  NoteTreeView::Source source;
  source.rows = [this]() -> const std::vector<TreeGroup::Ptr> & {
    static const std::vector<TreeGroup::Ptr> none;
    return state_.treeList ? *state_.treeList : none;
  };
  source.current = [this] { return state_.selected; };
  source.tap = [this](TreeGroup::Ptr group) {
    if (group->item && group->item->isSeparator()) return;  // a divider holds no notes
    state_.select(std::move(group));
    refresh();
  };
  tree_ = new NoteTreeView(std::move(source), this);
  tree_->setObjectName(QStringLiteral("noteTreeSelect/scroll"));
  change_->setObjectName(QStringLiteral("btnChange"));
  cancel_->setObjectName(QStringLiteral("btnCancel"));
  auto *column = new QVBoxLayout(this);
  column->addSpacing(10);
  column->addWidget(tree_, 1);
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(noParentBox_);
  noParentBox_->setVisible(state_.noParentOffered());
  bottom->addStretch(1);
  bottom->addWidget(change_);
  bottom->addWidget(cancel_);
  column->addLayout(bottom);
  connect(noParentBox_, &QCheckBox::toggled, this, [this](bool on) {
    state_.setNoParent(on);
    refresh();
  });
  connect(change_, &QPushButton::clicked, this, [this] {
    if (NoteItem *answer = state_.answer()) emit chosen(answer);
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { emit chosen(nullptr); });
  refresh();
}

void NoteTreeSelect::refresh() {
  const QSignalBlocker blockBox(noParentBox_);
  noParentBox_->setChecked(state_.noParent);
  tree_->rowsChanged();
  change_->setEnabled(state_.answer() != nullptr);
}

QCoro::Task<NoteItem *> popupNoteTreeSelect(QWidget *context, NoteItem::Ptr item) {
  auto *body = new NoteTreeSelect(item);
  NoteTreeSelectState *state = &body->state();
  auto build = [&state](Txn txn) -> QCoro::Task<> { co_await state->buildTree(txn); };
  co_await Db::g()->trans(build);
  body->refresh();
  // The answer travels as the item's address: the dialog's value is a plain variant.
  QObject::connect(body, &NoteTreeSelect::chosen, body, [body](NoteItem *chosen) {
    if (CuDialog *dialog = CuDialog::of(body)) dialog->closeWith(QVariant::fromValue(quintptr(chosen)));
  });
  const QString title = ml("Change the parent group");
  const QList<QWidget *> noActions;
  const QVariant value = co_await cuDialog(context, title, body, noActions);
  co_return value.isValid() ? reinterpret_cast<NoteItem *>(value.value<quintptr>()) : nullptr;
}
