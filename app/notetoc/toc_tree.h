#pragma once
// The tree of an open note's table of contents: its heading lines nested as in the document,
// then (for a stored note) its sub notes and its other child items, then the line tags used in
// the note with the lines that carry them, and last the note's scripts.
#include <qcoro/qcorotask.h>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "vxdoc/items/script_item.h"
#include "vxnote/note_item.h"

class NoteData;
class VxeLine;

enum class TocType { root, sep, toc, sub, file, lineTag, lineTagItem, script };
/// "TocType." and the kind's name.
QString toString(TocType type);

class TocNode {
 public:
  explicit TocNode(TocType type, TocNode *parent = nullptr) : type(type), parent(parent) {}
  TocType type;
  TocNode *parent;
  std::vector<std::unique_ptr<TocNode>> children;
  VxeLine *line = nullptr;  // toc, lineTagItem
  NoteItem::Ptr child;      // sub: the sub note; file: the child item; lineTag: the tag
  int cnt = 0;              // lineTag: lines listed under it
  QString tagId;            // lineTagItem: the tag's strId
  std::optional<ScriptItem> script;

  TocNode &add(TocType kind);
  /// Every node below this one in depth-first order, with its depth (0 for the children).
  std::vector<std::pair<TocNode *, int>> rows();
};

/// What a rebuild reads from the database: the note's children (none for a new note) and the
/// line tags of the personal group.
struct TocLoads {
  NoteItem::List children;
  NoteItem::List tags;
};
QCoro::Task<TocLoads> tocLoad(NoteItem::Ptr item);
/// Rebuilds `root`'s children from the open note and the loads, at once (no wait, so the panel
/// and the note are still there and overlapping rebuilds never mix their nodes). A tag line
/// whose "cls" is no list fails with "attr nodecls is not array"; the nodes added before it stay.
void tocFill(TocNode &root, NoteData &data, const TocLoads &loads);
