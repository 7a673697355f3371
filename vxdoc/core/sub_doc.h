#pragma once
// One tree of lines under a root line, with the per-tree lists the editor keeps.
#include <QDateTime>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <string>

#include "cobase/json.h"
#include "vxdoc/core/attr_map.h"
#include "vxdoc/core/uid_table.h"

class BlockPrepareBatch;
class VxeDoc;
class VxeLine;

/// A sticky note pinned to a line: drawn `offsetX` right of and `offsetY` below the line's
/// top-left corner. Kept in memory only; the stored document has no post-its.
struct PostitItem {
  VxeLine *line = nullptr;
  int offsetX = 50;
  int offsetY = -50;
  bool operator==(const PostitItem &) const = default;
};

/// Study counts of the question lines of a sub-document.
struct QnaStat {
  int total = 0;
  int remain = 0;   // not answered
  int known = 0;    // known or no longer studied
  int unknown = 0;  // not known
};

/// What the reader of a whole tree learnt on its way, so that the repairs after it need not walk
/// the tree again for it.
struct TreeReadFacts {
  // Every line read, the top one first, in the order the reader made them (their order in
  // memory), none of them in a tree yet.
  std::vector<VxeLine *> lines;
  qint64 highestUid = 0;  // over every line read
  // Each line's stored character ids lie above every id read before them, so none repeats.
  bool idsAscend = true;
  bool formulaMarkers = false;  // a content map of the older "formula" kind was read
};

class VxeSubDoc {
 public:
  /// Creates the root line {"u": 1, "a": {"p": 1}, "c": [""]} in the document's line kind.
  VxeSubDoc(qint64 id, VxeDoc *doc);
  virtual ~VxeSubDoc();
  VxeSubDoc(const VxeSubDoc &) = delete;
  VxeSubDoc &operator=(const VxeSubDoc &) = delete;

  VxeDoc *doc;
  qint64 id;                // 0 for the main sub-document
  VxeLine *root = nullptr;  // never visible; its content is not counted
  qint64 uidCnt = 0;        // highest line uid handed out or met at load
  std::optional<QDateTime> changeTime;
  bool useEndLine = true;
  VxeLine *endLine = nullptr;
  std::vector<VxeLine *> commentLines;  // lines that carry comments, each once
  std::vector<VxeLine *> clsLines;      // lines with a non-empty tag list
  std::vector<VxeLine *> tocLines;
  std::vector<PostitItem> postits;          // in the order added
  BlockPrepareBatch *blockBatch = nullptr;  // the open batch of block preparations, block_prepare.h

  /// A fresh line uid of this sub-document.
  /// Throws std::runtime_error when the reader's range is used up.
  qint64 genUid();
  /// A new line of the document's kind read from `map` (null: a new empty line).
  VxeLine *lineGen(const Json *map);

  /// Loads the tree from a root map and repairs it (`postRoot`). Throws DocReadError on a
  /// malformed map; this sub-document is then left as it was.
  void initRoot(const Json &rootMap, bool useEndLine);
  /// The same with a root line already read: it becomes the root and the tree is repaired.
  /// With `facts` (its reader's), the repairs take from them what they would walk for.
  void initRootLine(VxeLine *root, bool useEndLine, const TreeReadFacts *facts = nullptr);
  /// The root's map with children, after `correctUnique`.
  Json jsonGetRoot();
  /// Gives every line whose uid an earlier line holds a fresh uid. Earlier: the lines of the
  /// tree in visiting order, the comment and floating-object lines of a line after the lines
  /// below it. The uids changed, old and new, in that order.
  std::vector<std::pair<qint64, qint64>> correctUnique();
  /// Makes `root` the root of this sub-document: not counted, and its tree in the uid map.
  void rootTake(VxeLine *root);
  /// After a tree was read: rebuilds the heading, comment and tag lists and raises `uidCnt` to the
  /// highest uid of the tree (taken from `facts` when given).
  void postRoot(const TreeReadFacts *facts = nullptr);

  /// The line of this sub-document with that uid: the root, the lines of the tree, their
  /// description, comment and floating-object lines; null when none. From the uid map; while
  /// two lines share a uid, the first in visiting order.
  VxeLine *lineByUid(qint64 uid) const;
  /// Where the uid map and the lines of the tree disagree; empty when they agree.
  std::string uidMapCheck() const;
  /// The end line: the root's last child when an end line is kept and that child is one (an
  /// empty, childless line after at least one other); null otherwise, so that a note loaded
  /// without one never takes its last real line for it.
  VxeLine *endLineGet() const;
  /// Makes sure the end line exists: adds an empty paragraph line at the end of the root (a
  /// record without undo entry) unless the last line already is one. The added line, or null.
  /// Nothing when no end line is kept or the root has no children.
  VxeLine *endLineCorrect();
  /// Takes an empty end line out of the tree again, without a record.
  void endLineRemove();
  /// No line of the tree that is not a paragraph has children (a consistency aid).
  bool check1() const;
  /// 0 when every line's plain text is blank, else the root's line count.
  int lineCountEmpty() const;
  /// Adds a line that carries comments, once.
  void commentLineAdd(VxeLine *line);
  /// Whether the line belongs in the table of contents; changes nothing (the load makes a
  /// stored "toc" of 0 a 1).
  bool tocCheck(const VxeLine *line) const;
  /// Whether an attribute map may put a line in the table of contents at all.
  static bool mayBeInToc(const AttrMap &attr);
  /// The heading, comment and tag lists made again from the whole tree.
  void listsRebuild();
  /// Appends the line to each of those lists it belongs in; `listsRebuild` calls it for every
  /// line in visiting order, from empty lists.
  void listsAdd(VxeLine *line);
  /// Rebuilds the lists and compares them with the lists as they were kept: the first
  /// difference, empty when none (the lists are the rebuilt ones afterwards).
  std::string listsCheck();

  // ---- lines a record took out of the tree, kept by uid so that the record that puts them back
  // (an undo, a redo) re-attaches the same objects: nothing new is made and no two line
  // objects hold one uid
  /// Keeps the line and every line below it.
  void lineKeep(VxeLine *line);
  /// The kept line with that uid, no longer kept; null when none.
  VxeLine *lineKept(qint64 uid);

  // ---- the uid map, kept by the tree primitives (VxeLine::treeAttach, treeDetach)
  void uidMapAdd(VxeLine *line);
  void uidMapRemove(VxeLine *line);
  /// After uids changed in place: the map is made again from the tree.
  void uidMapRebuild();

  // ---- line_study.cpp
  QnaStat qnaStat() const;
  /// The comment list made again from the tree.
  void commentLinesRefresh();
  /// Appends a sticky note for `line`, 50 right of its start and `offsetY` below its top.
  PostitItem &postitAdd(VxeLine *line, int offsetY);
  /// The heading list (with the comment and tag lists) made again from the tree.
  void tocRebuild();
  /// Puts the line in or out of the heading list after its to-do state changed; whether it is in.
  bool tocPlaceSelf(VxeLine *line);

  /// Stamps the change time with `nowMs` (a CoClock reading the caller made for the same
  /// change); true when no change was pending before.
  virtual bool changeMark(qint64 nowMs);
  /// As above, reading the clock.
  bool changeMark();
  /// The name of the note a secondary sub-document shows; the application's sub-documents
  /// answer theirs ("null ---" without a note), the editor's own kinds "unknown".
  virtual QString title() const { return QStringLiteral("unknown"); }
  void changeClear() { changeTime.reset(); }

 private:
  // endLineCorrect; at load the line is added directly (the sub-document is not yet the one
  // records address, and nothing is recorded at load anyway).
  VxeLine *endLineEnsure(bool byRecord);
  // rootTake's end, for a root whose tree of `lines` lines is in no tree yet.
  void rootAttach(VxeLine *root, size_t lines);
  // The same for the tree one reader made of `lines`, every line of it.
  void rootAttachRead(VxeLine *root, const std::vector<VxeLine *> &lines);
  // What rootAttach and rootAttachRead make ready before the tree enters the uid map.
  void rootReset(VxeLine *root, size_t lines);
  UidTable uidMap_;
  std::unordered_map<qint64, VxeLine *> kept_;
  int uidDups_ = 0;                // lines in the tree whose uid another line holds
  mutable bool uidStale_ = false;  // a line holding a repeated uid left: count again
};
