#pragma once
// One tree of lines under a root line, with the per-tree lists the editor keeps.
#include <QDateTime>
#include <optional>
#include <vector>

#include "cobase/json.h"

class VxeDoc;
class VxeLine;

/// A sticky note tied to a line; not stored with the document.
struct PostitItem {
  VxeLine *line = nullptr;
  int offsetX = 50;
  int offsetY = -50;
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
  std::vector<PostitItem> postits;

  /// A fresh line uid of this sub-document.
  qint64 genUid() { return ++uidCnt; }
  /// A new line of the document's kind read from `map` (null: a new empty line).
  VxeLine *lineGen(const Json *map);

  /// Loads the tree from a root map and repairs it (`postRoot`). Throws DocReadError on a
  /// malformed map; this sub-document is then left as it was.
  void initRoot(const Json &rootMap, bool useEndLine);
  /// The root's map with children, after `correctUnique`.
  Json jsonGetRoot();
  /// Gives every line whose uid was already met in visiting order a fresh uid.
  void correctUnique();
  /// After a tree was read: rebuilds the tag and heading lists and raises `uidCnt` to the
  /// highest uid of the tree.
  void postRoot();

  /// The root, or the first line in visiting order with that uid; null when none.
  VxeLine *lineByUid(qint64 uid) const;
  /// The root's last child when an end line is kept; null otherwise.
  VxeLine *endLineGet() const;
  /// 0 when every line's plain text is blank, else the root's line count.
  int lineCountEmpty() const;
  /// Adds a line that carries comments, once.
  void commentLineAdd(VxeLine *line);
  /// Whether the line belongs in the table of contents (a "toc" of 0 is written back as 1).
  bool tocCheck(VxeLine *line);

  /// Stamps the change time; true when no change was pending before.
  virtual bool changeMark();
  void changeClear() { changeTime.reset(); }
};
