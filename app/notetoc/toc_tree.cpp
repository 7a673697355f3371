#include "app/notetoc/toc_tree.h"

#include <stdexcept>

#include "app/note/note_data.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"

namespace {

bool isAncestor(const VxeLine *ancestor, const VxeLine *line) {
  for (const VxeLine *p = line ? line->parent() : nullptr; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

QCoro::Task<NoteItem::List> childItems(NoteItem &item) {
  auto work = [&](Txn t) -> QCoro::Task<NoteItem::List> {
    co_await item.childLoad(t);
    NoteItem::List out;
    if (item.children)
      for (const auto &child : *item.children) out.push_back(std::static_pointer_cast<NoteItem>(child));
    co_return out;
  };
  NoteItem::List items = co_await Db::g()->trans(work);
  co_return items;
}

QCoro::Task<NoteItem::List> lineTags() {
  // Signed out (a publication opened from the sign-in page) there is no personal group, and so
  // no line tags.
  NoteRoot *personal = Note::g()->env().root(0);
  NoteItem *tagRoot = personal ? personal->memoLineTag : nullptr;
  if (!tagRoot) co_return NoteItem::List{};
  NoteItem::List tags = co_await childItems(*tagRoot);
  co_return tags;
}

}  // namespace

QString toString(TocType type) {
  static const char *const names[] = {"root", "sep",     "toc",         "sub",
                                      "file", "lineTag", "lineTagItem", "script"};
  return QStringLiteral("TocType.") + QLatin1String(names[int(type)]);
}

TocNode &TocNode::add(TocType kind) {
  children.push_back(std::make_unique<TocNode>(kind, this));
  return *children.back();
}

std::vector<std::pair<TocNode *, int>> TocNode::rows() {
  std::vector<std::pair<TocNode *, int>> out;
  std::vector<std::pair<TocNode *, int>> stack;
  for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(it->get(), 0);
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    out.emplace_back(node, depth);
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
      stack.emplace_back(it->get(), depth + 1);
  }
  return out;
}

QCoro::Task<TocLoads> tocLoad(NoteItem::Ptr item) {
  TocLoads loads;
  if (!item->isNew()) loads.children = co_await childItems(*item);
  loads.tags = co_await lineTags();
  co_return loads;
}

void tocFill(TocNode &root, NoteData &data, const TocLoads &loads) {
  const NoteItem::List &childList = loads.children;
  const NoteItem::List &tags = loads.tags;
  root.children.clear();
  VxeSubDoc *main = data.noteDoc->rootSubDoc();
  TocNode *last = &root;
  for (VxeLine *line : main->tocLines) {
    while (last != &root && !isAncestor(last->line, line)) last = last->parent;
    TocNode &node = last->add(TocType::toc);
    node.line = line;
    last = &node;
  }

  NoteItem::List subs, others;
  for (const NoteItem::Ptr &child : childList) {
    const bool sub = child->rec.ktype == NoteType::memoSub || child->rec.ktype == NoteType::noteSub;
    (sub ? subs : others).push_back(child);
  }
  for (const NoteItem::List *group : {&subs, &others}) {
    if (group->empty()) continue;
    root.add(TocType::sep);
    for (const NoteItem::Ptr &child : *group)
      root.add(group == &subs ? TocType::sub : TocType::file).child = child;
  }

  if (!main->clsLines.empty()) {
    root.add(TocType::sep);
    // Tags in the order first met; a line naming a tag twice is listed twice.
    std::vector<std::pair<NoteItem::Ptr, std::vector<VxeLine *>>> grouped;
    for (VxeLine *line : main->clsLines) {
      std::optional<Json> cls = line->attrGetArray();
      if (!cls || !cls->is_array()) throw std::runtime_error("attr nodecls is not array");
      for (const Json &entry : *cls) {
        auto idAt = entry.is_object() ? entry.find("id") : entry.end();
        if (!entry.is_object() || idAt == entry.end() || !idAt->is_string()) continue;
        const QString id = QString::fromStdString(idAt->get<std::string>());
        auto tag =
            std::find_if(tags.begin(), tags.end(), [&](const NoteItem::Ptr &t) { return t->strId() == id; });
        if (tag == tags.end()) continue;  // a tag deleted meanwhile
        auto at =
            std::find_if(grouped.begin(), grouped.end(), [&](const auto &g) { return g.first == *tag; });
        if (at == grouped.end()) at = grouped.insert(grouped.end(), {*tag, {}});
        at->second.push_back(line);
      }
    }
    for (auto &[tag, lines] : grouped) {
      TocNode &tagNode = root.add(TocType::lineTag);
      tagNode.child = tag;
      tagNode.cnt = int(lines.size());
      for (VxeLine *line : lines) {
        TocNode &lineNode = tagNode.add(TocType::lineTagItem);
        lineNode.line = line;
        lineNode.tagId = tag->strId();
      }
    }
  }

  for (const ScriptItem &script : data.noteDoc->scripts) root.add(TocType::script).script = script;
}
