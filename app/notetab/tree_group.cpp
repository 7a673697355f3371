#include "app/notetab/tree_group.h"

#include "cobase/ml.h"

TreeGroup::TreeGroup(QString name_, TreeGroupType type_, NoteItem::Ptr item_, int level_)
    : name(std::move(name_)), type(type_), level(level_), item(std::move(item_)) {}

QString TreeGroup::valueKey() const {
  switch (type) {
    case TreeGroupType::all:
      return QStringLiteral("noteTree/changeList");
    case TreeGroupType::trash:
      return QStringLiteral("noteTree/trash");
    case TreeGroupType::sharedList:
      return QStringLiteral("noteTree/sharedList");
    case TreeGroupType::root:
      return QStringLiteral("noteTree/root");
    case TreeGroupType::group:
      break;
  }
  return QStringLiteral("noteTree/") + (item ? item->gsId() : QString());
}

TreeGroup::Ptr TreeGroup::change() {
  static const Ptr group = std::make_shared<TreeGroup>(ml("All notes"), TreeGroupType::all);
  return group;
}

TreeGroup::Ptr TreeGroup::shared() {
  static const Ptr group = std::make_shared<TreeGroup>(ml("Shared list"), TreeGroupType::sharedList);
  return group;
}

QCoro::Task<> treeFillGroup(Txn txn, const ClLogger &logger, std::vector<TreeGroup::Ptr> &list, int depth,
                            NoteItem *item) {
  co_await item->childLoad(txn);
  if (!item->children) {
    logger.e(QStringLiteral("_fillGroup item children is null!!!"));
    co_await item->childLoad(txn, true);
  }
  if (!item->children) co_return;
  const size_t count = item->children->size();
  for (size_t i = 0; i < count; ++i) {
    NoteItem *child = item->childAt(i);
    if (!child->attrGetBool(FieldDefBool::grp)) continue;
    const QString name = child->attrGetStr(FieldDefStr::name).value_or(QString());
    list.push_back(std::make_shared<TreeGroup>(name, TreeGroupType::group, child->self(), depth));
    const int below = depth + 1;
    if (child->isSeparator()) continue;
    co_await treeFillGroup(txn, logger, list, below, child);
  }
}
