#pragma once
// One line of a document: uid, attributes, content list, character ids and its attached lines.
//
// Lines are created only by their document (VxeDoc::lineNew) and owned by it: every pointer to
// a line elsewhere (children, parent, undo entries) is a plain non-owning pointer that stays
// valid until the document is destroyed, also after the line has left the tree.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cobase/json.h"
#include "vxdoc/core/attr_map.h"
#include "vxdoc/core/char_ids.h"
#include "vxdoc/core/child_index.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/heap_optional.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/opt_int.h"
#include "vxdoc/items/line_items.h"
#include "vxdoc/items/qna.h"

class VxeDoc;
class VxeSubDoc;
struct PostitItem;
template <class In>
class LineReader;
template <class Out>
class LineWriter;

/// Where an evaluated expression was written into a line (filled by the note layer).
struct ExpressionSave {
  int senPt = 0;  // character position of the opening marker
  int start = 0;  // length of the expression text
  int size = 0;   // length of the result text
};

class VxeLine;

/// The members of a line that few lines use, held apart behind one pointer so that an ordinary
/// line does not carry their empty forms.
struct LineSide {
  VxeLine *desc = nullptr;                    // the description line (caption) of a table
  HeapOptional<std::vector<VxeLine *>> cmts;  // comment lines; written when present, even empty
  HeapOptional<VxeQnaSt> qna;
  HeapOptional<std::vector<std::pair<std::string, VxeQnaSt>>> clubQna;  // club uid -> state, in read order
  HeapOptional<std::vector<VxeLine *>> widgets;                         // floating-object lines
  HeapOptional<QString> enc;  // enciphered content when attribute "enc" is true
  Json extraKeys;             // keys of the read map the reader does not know (null: none)
  std::unique_ptr<std::vector<ExpressionSave>> expressionSaves;
};

/// A line and a list of lines (its children at some moment), as line operations record them.
struct LineChildren {
  VxeLine *line = nullptr;
  std::vector<VxeLine *> children;
};

/// Where a line hangs from its parent: a child, the description line (caption) of a table, or
/// a floating object in the parent's `widgets` (records only; `lineAdd` makes the first two).
enum class LineType { normal, desc, widget };
/// "" for a child, "desc", "widget": the "lineType" of a record.
constexpr std::string_view lineTypeKey(LineType type) {
  return type == LineType::desc ? "desc" : type == LineType::widget ? "widget" : "";
}

/// Where the caret goes after a line was deleted or cleared (a document position).
struct DelLineResult {
  int caretOffset = 0;
};

struct CharOpResult;
class GroupType;

/// Options of VxeLine::jsonGet.
struct JsonGetOpt {
  std::optional<int> start = std::nullopt;  // cut the content from here (none: 0)
  std::optional<int> end = std::nullopt;    // up to here (none: the end); 0 gives the short form
  bool withCharId = false;                  // write "ids" (this line, its description line and children)
  bool withChildren = false;
};

/// Options of VxeLine::lineVisit.
struct VisitOpt {
  bool foldingSkip = false;  // do not enter folded lines
  bool includeRoot = false;  // call the visitor for a sub-document root the walk starts at
  bool includeSelf = true;   // call the visitor for the line the walk starts at
  bool visitAll = false;     // a visitor's false skips the subtree instead of ending the walk
};

class VxeLine {
 public:
  explicit VxeLine(VxeSubDoc *subDoc);
  virtual ~VxeLine();
  VxeLine(const VxeLine &) = delete;
  VxeLine &operator=(const VxeLine &) = delete;

  // uid, subDoc, isFloating and isRemoved are declared among the private fields, where they pack.

  /// What few lines carry (see LineSide); all empty when the line has none of it.
  const LineSide &side() const { return side_ ? *side_ : kNoSide; }
  /// The same to change; makes the record on first use, so reads go through `side`.
  LineSide &sideEdit();

  // ---- the fields that hold invariants, read-only; the primitives below change them
  /// Only values that differ from their attribute's default: a copy of the map, made on each
  /// call (the line holds it compactly, see AttrMap); `attrFind` reads one value without one.
  Json attr() const { return attr_.toJson(); }
  /// The value of attribute `key`; null when the line has none.
  const Json *attrFind(std::string_view key) const { return attr_.find(key); }
  /// The map itself, read-only: for a walk of every line that asks which keys it holds.
  const AttrMap &attrMap() const { return attr_; }
  const Content &content() const { return content_; }
  /// One character id per character position of `content`.
  const CharIds &ids() const { return ids_; }
  /// Empty stands for "no children". A reference stays valid while the line lives; iterators
  /// go stale when the children change. `toVector()` copies it for a walk that changes them.
  const ChildList &children() const { return kids_.list(); }
  VxeLine *parent() const { return parent_; }
  /// The description line (caption); its parent is this line.
  VxeLine *desc() const { return side_ ? side_->desc : nullptr; }
  /// The line's own content takes document positions.
  bool textCounted() const { return textCounted_; }
  void setTextCounted(bool v);

  VxeDoc *doc() const;

  // ---- paragraph flag (kept equal to attribute "p" being 1)
  bool isPara() const { return isPara_; }
  void setIsPara(bool v);

  // ---- character ids
  /// A fresh character id of the document (ids increase and are never reused).
  qint64 charIdGen();
  /// Inserts `count` fresh ids at `index`, in increasing order.
  void charIdListFill(int index, int count);
  /// Cuts or extends `ids` to `length` entries, new entries fresh.
  void charIdListAutoFill(int length);

  // ---- children
  /// Appends (pos -1, the count, or the count plus one) or inserts at `pos`; sets the child's
  /// parent and sub-document. Throws std::out_of_range beyond the count plus one.
  void childrenAdd(VxeLine *child, int pos = -1);
  /// Removes from the children; the removed line keeps its `parent`.
  void childrenRemove(VxeLine *child);
  /// Throws std::out_of_range for an index outside the children.
  void childrenRemoveAt(int index);
  int childrenCount() const { return int(kids_.list().size()); }
  /// All descendants through children.
  int childrenCountAll() const;
  /// The children's uids; nullopt without children.
  std::optional<std::vector<qint64>> childrenIds() const;
  VxeLine *first() const { return children().empty() ? nullptr : children().front(); }
  VxeLine *last() const { return children().empty() ? nullptr : children().back(); }
  /// Creates an empty line of the document's kind (uid `lineId` or fresh) as a child at `pos`,
  /// or as this line's description line; no undo is recorded.
  VxeLine *lineAdd(bool isPara, std::optional<qint64> lineId = {}, LineType type = LineType::normal,
                   int pos = -1);

  // ---- attributes (getters throw std::runtime_error on a value of the wrong kind)
  QString attrGetStr(const LineAttr &a) const;
  qint64 attrGetInt(const LineAttr &a) const;
  bool attrGetBool(const LineAttr &a) const;
  /// Attribute "blockBdWidth" as a real number.
  double attrGetDouble() const;
  /// The block kind of "blk"; nullopt when not a block.
  std::optional<BlockType> attrGetBlock() const;
  /// "cls" as a list of maps / of texts; nullopt when absent. Throws "attr nodecls is not array".
  std::optional<Json> attrGetArray() const;
  std::optional<QStringList> attrGetStrList() const;
  /// The type of the legacy attribute "list" ({"type": key}); nullopt when absent.
  std::optional<std::string> attrGetListType() const;
  qint64 indent() const { return attrGetInt(LineAttr::i); }
  void setIndent(qint64 v) { attrSetInt(LineAttr::i, v); }
  /// Store the value, or remove the key when it equals the default. Nothing is recorded.
  void attrSetInt(const LineAttr &a, qint64 v);
  void attrSetBool(const LineAttr &a, bool v);
  /// As above; a stored (non-default) value also stamps the line (`updateMts`).
  void attrSetStr(const LineAttr &a, const QString &v);
  /// Any value: stored, or the key removed when the value is its default (also "p").
  void attrSetValue(const LineAttr &a, Json v);
  /// Removes a key, known or not.
  void attrErase(const std::string &key);
  /// The whole map replaced; the paragraph flag follows its "p".
  void attrReplace(Json attr);
  bool isFolded() const { return folded_; }

  // ---- stored form (line_read.cpp, line_write.cpp)
  /// Fills the line and the lines below it from a line map (null: a new empty line with uid
  /// `lineId` or a fresh one), children only with `initChild`. Throws DocReadError when the map
  /// is malformed. Reads without recursion, so any depth the reader accepts fits on the stack.
  void initJson(const Json *map, std::optional<qint64> lineId = {}, bool initChild = true);
  /// Appends a line of the document's kind for each entry of the map's "l".
  void initChildren(const Json &map);
  /// The line map of this line. Written without recursion.
  Json jsonGet(const JsonGetOpt &opt = {}) const;
  /// Attribute "enc" is true: the content is stored enciphered under "enc". Read leniently.
  bool enciphered() const;

  // ---- content (line_content.cpp)
  /// Kept by the content primitives, so it costs nothing.
  int length() const { return ownLen_; }
  bool isEmpty() const { return cnodeIsEmpty(content_); }
  int contentIndex(int pos) const { return cnodeIndex(content_, pos); }
  QString text() const { return cnode2str(content_); }
  bool containsAscii() const { return cnodeContainsAscii(content_); }
  const CNode *styleNode(int pos, const std::string &kind) const {
    return cnodeStyleNode(content_, pos, kind);
  }
  std::string styleGet(int pos, const std::string &kind) const { return cnodeStyleGet(content_, pos, kind); }
  int styleNextIdx(int idx, const std::string &kind) const { return cnodeStyleNextIdx(content_, idx, kind); }
  /// Inserts a style marker (see `cnodeStyleInsert`); the width of the content is unchanged.
  int styleInsert(int pos, const std::string &kind, const std::string &value, bool replace) {
    return cnodeStyleInsert(content_, pos, kind, value, replace);
  }
  Content styleGetAll(int pos) const { return cnodeStyleGetAll(content_, pos); }
  /// Character position of the element at `idx`, counting only inline items among the maps.
  int posFromNodeIdx(int idx) const;
  /// The text runs among the elements [from, to), joined.
  QString contentStr(int from, int to) const;
  /// Position of a character id: -1 gives the length, an unknown id the number of ids.
  int charPosById(qint64 charId) const;
  /// The one value of `kind` over [pos, pos + len), or nullopt when it changes inside.
  std::optional<std::string> styleGetRange(int pos, int len, const std::string &kind) const;
  Content contentCut(int start, int end) const { return cnodeCut(content_, start, end); }
  /// Normalising keeps every width.
  void contentArrange(bool isRemoveDupStyle = true) { cnodeArrange(content_, isRemoveDupStyle); }
  /// Empties the text: the first run becomes "" and what follows it goes.
  void clearText();

  // ---- inline items (line_content.cpp)
  /// The first attachment item with that id; null when none.
  const Json *fileNode(const std::string &fileId) const;
  /// `fileNode`, else the "img" map of the first floating-object line whose "id" matches.
  const Json *fileGet(const std::string &fileId) const;
  std::vector<LineItemAlarm> alarmList() const { return alarmsOf(content_); }
  /// Every alarm item of `c`, read; throws std::runtime_error at one that does not read.
  static std::vector<LineItemAlarm> alarmsOf(const Content &c);

  // ---- walking and positions (line_nav.cpp)
  /// Pre-order walk, a description line after the children; see VisitOpt.
  bool lineVisit(const std::function<bool(VxeLine *)> &visitor, const VisitOpt &opt = {});
  /// The same walk with the visitor called directly, for walks of every line that run often.
  template <class Visitor>
  bool lineVisitWith(Visitor &visitor, const VisitOpt &opt = {});
  /// Calls `fn` for `top` and every line hanging below it (children, description, comment and
  /// floating-object lines), each before what hangs below it; a false from `fn` skips that.
  /// A line's comment and floating-object lines come after its children and description.
  template <class Fn>
  static void subtreeEach(VxeLine *top, Fn &&fn);
  VxeLine *lineNext(bool skipFolding = false, bool skipPrintLine = false) const;
  VxeLine *linePrevious(bool skipFolding = false, bool skipPrintLine = false) const;
  VxeLine *lineLast();
  VxeLine *siblingPrev() const;
  VxeLine *siblingNext() const;
  /// The nearest previous sibling whose uid is not among the uids of `except`.
  VxeLine *siblingPrevSpList(const std::vector<VxeLine *> &except) const;
  int parentIndex() const;
  int levelRaw() const;
  int levelIndent() const;
  /// `other` is this line or below it.
  bool checkDescendant(const VxeLine *other) const;
  int lineCount() const;
  bool lineSame(const VxeLine &other) const;
  bool linePosSameSp(const VxeLine &other, const std::vector<VxeLine *> &except) const;
  bool isEndLine() const;
  bool isLastLine() const;
  int trailingCnt() const;
  /// Ordinal in document order within the sub-document (the root not counted).
  int lineNum() const;
  bool isSubDocRoot() const;
  /// Positions taken by the line and everything below it.
  int totalLength() const;
  /// Document position where the line's content starts.
  int docOffset() const;

  // ---- plain text (plain_text.cpp)
  void vxPlainText(QString &buf, bool skipFolding = false) const;
  QString toPlainText() const;

  // ---- content primitives (line_edit.cpp): content and ids change together; nothing is
  // recorded and no notice sent
  /// Inserts `items` at `pos` (-1 or past the end: the end), joining the run before it with
  /// `pre`, with `charIds` (one per position) or fresh ids; then normalises (unless not
  /// `arrange`: the caller puts the markers right itself) and stamps.
  void addObjs(int pos, const Content &items, bool pre, const CharIds *charIds = nullptr,
               bool arrange = true);
  /// The content becomes `items` as they are, with `charIds` (one per position) or fresh ids.
  void contentReplace(Content items, const std::vector<qint64> *charIds = nullptr);
  /// The content becomes `items`, which hold the same characters (`cnodeSameChars`) with
  /// other markers or runs; the ids stay. No normalising: the list is taken as it is. No stamp
  /// either: it completes an edit that stamped what it changed.
  void contentRestyle(Content items);
  /// `cnodeSplice` on the content: a window of positions takes back the markers and runs it
  /// had. The ids stay; no normalising and no stamp, as for `contentRestyle`.
  bool contentSplice(int from, const Content &items, bool joinLeft, bool joinRight);
  /// Removes `count` positions from `pos`; returns the style markers in force at `pos`
  /// followed by the removed items, which inserted again at `pos` restore the text.
  /// Without `arrange` the content is left as the removal leaves it, for a caller that puts
  /// the markers right itself.
  Content delMany(int pos, int count, bool arrange = true);
  /// Removes the character or inline item at `pos` (inside the line) and returns it.
  CNode del(int pos);
  /// Appends the content of `other` with `ids` (none: fresh ones), closing every style open at
  /// the end of this line first where `other` does not start with it, then normalises (unless
  /// not `arrange`). An empty line first takes the attributes of `other`.
  void appendLine(const VxeLine *other, const CharIds *ids, bool arrange = true);
  /// Puts a new paragraph line of the document's kind (uid `uid` or fresh) right after this
  /// one and moves the content from `pos` on, with its ids and the markers in force, into it.
  VxeLine *separateLine(int pos, OptInt uid);
  /// The child list becomes `list`, each line's parent this line.
  void childrenSet(const std::vector<VxeLine *> &list);
  void childrenSetSafe(const std::optional<std::vector<VxeLine *>> &list);
  /// The description line becomes `line` (null: none); its parent this line.
  void descSet(VxeLine *line);
  /// Inserts a zero-width map at `pos` (as `cnodeInsert`) and normalises.
  void nodeInsertAt(int pos, const CNode &node);
  /// Removes the zero-width map at content index `index` and normalises.
  void nodeRemoveAt(int index);
  /// Replaces everything the stored form holds by what `map` holds; the children stay. Throws
  /// DocReadError on a malformed map, the line then unchanged.
  void snapshotRestore(const Json &map);
  /// Appends a comment line, which hangs on this line and is found by its uid from then on.
  void commentAppend(VxeLine *comment);
  /// Floating-object lines: appended, or taken out (returns whether it was there).
  void widgetAppend(VxeLine *floating);
  bool widgetTake(VxeLine *floating);

  // ---- position index (line_index.cpp): what each line keeps about its subtree, kept true by
  // the primitives above
  /// Where the index disagrees with a fresh computation somewhere below this line; empty when
  /// nowhere.
  std::string indexCheck() const;
  /// The child holding position `rel`, counted from where the children start, with the
  /// positions and visited lines of the children before it; no child when `rel` lies past them.
  struct ChildAt {
    VxeLine *child = nullptr;
    int before = 0;
    int linesBefore = 0;
  };
  ChildAt childAt(int rel) const;
  /// Positions and visited lines the children before `index` take.
  std::pair<int, int> childrenBefore(int index) const;
  /// Positions and visited lines of all children.
  int childrenLength() const { return kids_.len(); }
  int childrenVisitCount() const { return kids_.cnt(); }
  /// Lines `lineByPos` visits in the subtree (folded lines not entered).
  int visitCount() const { return cnt_; }
  /// Whether the line hangs in its sub-document's tree (and so in its uid map).
  bool inTree() const { return inTree_; }
  /// In the tree through children and description lines only: the lines the heading, comment
  /// and tag lists are made of (line_lists.cpp).
  bool inListedTree() const;
  /// It carries comments, tags or a heading attribute, so it may stand in one of the lists.
  bool mayBeListed() const;
  /// Asks the memory for what an edit of this line reads (the line itself, its content list and
  /// texts, and every ancestor's part the index climb reads and writes) all at once, so that
  /// the misses of a line not touched for a while overlap instead of following one another.
  /// Changes nothing.
  void prefetchForEdit() const;

  // ---- line operations (line_ops.cpp): each applies edit records through VxeDoc::charOpDo as
  // the local user, under `undoUid` (none: a fresh id for the whole operation), with `caret` as
  // the position undo restores
  /// The character id at `offset`; -1 for the end of the line (-1 or the length).
  qint64 charIdAt(int offset) const;
  /// The first character id; -1 when the line has no content.
  qint64 firstCharId() const;
  CharOpResult opDel(int offset, int count, OptInt caret, OptInt undoUid);
  /// Without `ids`, one fresh id per position is drawn first, so the record carries them.
  void opAddObjs(int offset, const Content &items, OptInt caret, OptInt undoUid,
                 std::optional<std::vector<qint64>> ids = {}, bool pre = true);
  void opAttrSet(const LineAttr &a, Json value, OptInt undoUid);
  void opAttrSetFull(Json attrMap, OptInt caret, OptInt undoUid);
  /// A new child at `pos` (-1 appends), or the description line; returns it.
  VxeLine *opAddLine(bool addPara, OptInt caret, OptInt undoUid, LineType lineType = LineType::normal,
                     std::optional<Json> node = {}, int pos = -1);
  /// Splits at `offset`; returns the new line, right after this one.
  VxeLine *opSeparateLine(int offset, OptInt caret, OptInt undoUid);
  /// Joins this line into `targetUid` (none: the line before it).
  CharOpResult opUpLine(OptInt caret, OptInt undoUid, OptInt targetUid);
  /// Moves the children [start, start + len) (len none: to the end) to `target` at `pos` (none
  /// appends); the number moved.
  int opGiveChildren(VxeLine *target, OptInt undoUid, int start = 0, std::optional<int> len = {},
                     OptInt pos = {});
  void opChangeParent(VxeLine *parent, OptInt undoUid, OptInt pos = {});
  /// Deletes the line (with its children when `full`); the last line of a cell is emptied
  /// instead. Nothing when refused: the only line of the document, the end line, a folded line
  /// without `full`, the answer of a question line without `deleteA`.
  std::optional<DelLineResult> opDelLine(OptInt caret, OptInt undoUid, bool deleteA = false,
                                         bool full = false, LineType lineType = LineType::normal);
  DelLineResult opDoClearLine(OptInt caret, OptInt undoUid);
  /// Deletes the line with its children, keeping the cell it empties; the caret offset.
  std::optional<int> opDoDeleteGroup(OptInt caret, OptInt undoUid);
  // Tree changes without records, for record application and block operations.
  /// Takes the line out of its parent.
  void remove();
  /// Moves the line under `parent` at `pos` (-1 appends).
  void changeParent(VxeLine *parent, int pos = -1);
  /// Moves all children to `target` at `pos`; the number moved.
  int giveChildren(VxeLine *target, int pos);

  // ---- groups, numbering and gaps (line_groups.cpp); no side effects but `docSetRaw`
  GroupType groupTypeGet() const;
  /// Attribute "doc" is set: a group parent whose children are laid out as a document.
  bool docGet() const;
  /// The heading kind of a group parent: General for "doc", else the kind of its key.
  GroupType docType() const;
  /// "doc" becomes "num" without a record (for the reader's repairs).
  void docSetRaw();
  /// How deep the line sits in nested group parents; 0 as soon as one ancestor is none.
  int docLevel() const;
  /// The line shows a number or bullet.
  bool numberIs() const;
  /// Ordinal among the numbered paragraph siblings before it; -1 when it takes no number.
  int numberIndex() const;
  int tocNumberIndex() const;
  int numberDepth() const;
  int bulletDepth() const;
  /// Consecutive ancestors, from the parent up, whose group type is `kind`.
  int groupDepth(const GroupType &kind) const;
  VxeLine *siblingNextGroup() const;
  VxeLine *siblingPrevGroup() const;
  VxeLine *childGroupFirst() const;
  /// Gaps above the line, in logical pixels.
  double lineGapG() const;
  double lineGap() const;
  double paraLineGap() const;
  double docLineGap() const;
  bool tocGet() const;

  // ---- group and heading operations (group_ops.cpp, group_moves.cpp); records under
  // `undoUid`, a fresh id for the whole operation when none. `undoing`: a replay, which keeps
  // the redo list
  void opSetPara(bool on, OptInt undoUid);
  void opDocSet(bool on, OptInt undoUid);
  void opGroupTypeSet(const GroupType &type, OptInt undoUid);
  /// A plain line becomes a paragraph; a paragraph goes under its previous sibling.
  bool opGroupLevelDown(OptInt undoUid = {}, bool undoing = false);
  /// The line becomes a group of the siblings that follow it.
  bool opGroupMake(OptInt undoUid = {}, bool undoing = false);
  /// The line becomes plain; its plain children follow it.
  bool opGroupClear(OptInt undoUid = {}, bool undoing = false);
  /// The Enter split with the group rules; returns the new line.
  VxeLine *doSeparateLine(int offset, OptInt caret, bool followLine = true, bool giveChildren = true,
                          std::optional<bool> groupLine = {}, OptInt undoUid = {});
  /// A new paragraph takes an unchecked box when the paragraph before it has a box.
  void checkBoxFollow(OptInt undoUid);
  /// Splits a description line; the text after `offset` continues below the table.
  VxeLine *descSeparate(int offset, OptInt caret);
  void opTocToggle(OptInt undoUid = {});
  /// Makes the line a heading or not; in a numbered document group the lines up to the next
  /// heading become its children, or leave them.
  void opTocSet(bool on, OptInt undoUid = {});
  /// Toggles "doc"; the new flag.
  bool docToggle(OptInt undoUid);
  void opGroupTypeToggleParent(const GroupType &type);
  void docTypeToggleParent(const GroupType &type);
  /// "doc" becomes the kind's key ("doc" for General); applied as a record that makes no undo
  /// entry, so peers get it.
  void docTypeSet(const GroupType &type);
  bool opGroupMoveDown(int move = 1, OptInt undoUid = {});
  bool opGroupMoveUp(OptInt undoUid, int move = 1);
  /// Indents the line with the siblings that follow it up to the next heading.
  bool opGroupLevelDownSibling(OptInt undoUid = {}, bool undoing = false);
  /// Outdents the line with the siblings that follow it.
  bool opGroupLevelUpSibling(OptInt caret, bool undoing = false);
  /// Outdents the line; the siblings that follow it become its children.
  bool opGroupLevelUpBottom(OptInt undoUid = {}, bool undoing = false);

  // ---- study state, comments and post-its (line_study.cpp)
  /// The study state, made on first use; in a document with a club uid, the club's own.
  VxeQnaSt &qnaSafe();
  /// A study button was pressed: the state takes the status and shows the answer. Overrides
  /// call the base.
  virtual void qnaUpdated(const QnaStatus &status);
  /// Exchanges the question's content with its answer's as one step; nothing without an answer.
  void qnaSwap(OptInt caret, OptInt undoUid = {});
  /// Appends a comment line "comment" with one child line "comment" to `cmts`.
  VxeLine *commentAdd();
  /// A sticky note for this line, 50 right of its start and 50 above its top.
  PostitItem &postitAdd();

  // ---- inline items (line_item_ops.cpp): one item inserted at `position` as one step
  void contentInsertFile(OptInt caret, int position, const std::string &fileId, qint64 width, qint64 height,
                         OptInt undoUid);
  /// The file, then the prefix hidden, in one step.
  void inlineInsertOnLine(int position, OptInt caret, const std::string &fileId, qint64 width, qint64 height);
  void contentInsertFileKey(OptInt caret, int position, const std::string &fileKeyJson, qint64 width,
                            qint64 height);
  void contentInsertDoc(OptInt caret, int position, const QString &name, const std::string &gsId,
                        std::optional<qint64> lineUid, const QString &highlight);
  void contentInsertLink(OptInt caret, int position, const QString &name, const QString &url, bool preview,
                         OptInt undoUid = {});
  void contentInsertIcon(OptInt caret, int position, const std::string &iconId, const std::string &colour,
                         OptInt undoUid = {});
  void contentInsertCheckBox(OptInt caret, int position);
  /// An alarm with a fresh random id; the item inserted.
  LineItemAlarm contentInsertAlarm(OptInt caret, int position, const QString &name, const QDateTime &at,
                                   AlarmMode mode, WeekInt week);

  // ---- floating objects (widget_ops.cpp): direct tree changes with their own undo entries
  /// A new floating-object line appended to `widgets`, made from `attrs` (its attribute map) in
  /// the one record that adds it, so that peers and redo get the object whole.
  VxeLine *widgetGen(OptInt caret, OptInt undoUid, Json attrs = Json::object());
  void widgetRemove(OptInt caret, VxeLine *floating);
  /// Called on a floating-object line: a copy 15 pixels right and down.
  VxeLine *widgetDuplicate(OptInt caret);

  /// Asks for the line's scripts to run again (a record that makes no undo entry).
  void opScriptRun();

  // ---- hooks
  /// Called for each line by the load repair and after operations that create lines.
  virtual void initLine() {}
  /// Called for each line the reader filled (also a new empty one), once the lines below it
  /// are read too.
  virtual void readDone() {}
  /// Stamps attribute "m" with the current epoch second and marks the sub-document changed.
  virtual void updateMts();

 private:
  friend class VxeSubDoc;
  template <class In>
  friend class LineReader;
  template <class Out>
  friend class LineWriter;
  friend class ChildList;  // its tree nodes set a child's place_
  friend class ChildIndex;
  // After a field the index depends on changed: recomputes this line and its ancestors.
  void indexRefresh();
  // The lines below this one through children changed by `d`: its ancestors' counts follow,
  // folded or not, up to a line that is no child (a description line or a top).
  void allClimb(int d);
  // After the content or the attributes changed.
  void ownLenRefresh();
  // After the content alone changed (the typing primitives): the fold flag is not read again.
  void contentLenRefresh();
  int lenCompute() const;
  int cntCompute() const;
  // The line and its subtree enter or leave the uid maps of their sub-documents.
  void treeAttach();
  void treeDetach();

  static const LineSide kNoSide;

  // The order packs the flags and ints into padding: [[no_unique_address]] lets the member
  // after the content list, the attribute map or the id list sit in its unused tail (4 bytes
  // each; the map's holds the flags and the subtree length). `lineByPos` reads a child's len_
  // while it scans a short child list, and then, of the child it enters, the flags, the content
  // length, the sub-document and the child index: these lie together from the flags to kids_
  // (45 bytes), so that entering a child mostly costs the cache line the scan brought in.
  [[no_unique_address]] Content content_;
  int cnt_ = 1;  // lines of the subtree lineByPos visits

 public:
  qint64 uid = 0;

 private:
  [[no_unique_address]] AttrMap attr_;
  bool textCounted_ : 1 = true;
  bool isPara_ : 1 = true;
  bool folded_ : 1 = false;
  bool inTree_ : 1 = false;

 public:
  bool isFloating : 1 = false;  // a floating-object line (in its host's `widgets`)
  bool isRemoved : 1 = false;

 private:
  int len_ = 0;  // positions of the subtree, as totalLength
  [[no_unique_address]] CharIds ids_;
  int ownLen_ = 0;  // positions of the content

 public:
  VxeSubDoc *subDoc;

 private:
  VxeLine *parent_ = nullptr;
  ChildIndex kids_;                    // the children with their prefix sums
  ChildIndex::Node *place_ = nullptr;  // the leaf of the parent's kids_ holding this line; null when no child
  std::unique_ptr<LineSide> side_;
};

/// Attribute "f" is 1, read leniently: the walks ask it of every line.
bool isFoldedValue(const AttrMap &attr);
/// Attribute "p" is 1, read leniently.
bool isParaValue(const AttrMap &attr);

template <class Visitor>
bool VxeLine::lineVisitWith(Visitor &visitor, const VisitOpt &opt) {
  if (opt.includeSelf && (opt.includeRoot || !isSubDocRoot())) {
    if (!visitor(this)) return opt.visitAll;
  }
  auto entered = [&](const VxeLine *l) {
    return !l->children().empty() && !(opt.foldingSkip && l->isFolded());
  };
  if (!entered(this)) return true;
  // The lines whose children are being walked, each with its next child; a line's description
  // line comes after its children (and is entered only under a line with children). A stack,
  // not recursion: a note nests as deep as the reader accepts.
  struct Level {
    VxeLine *line;
    size_t next;
  };
  std::vector<Level> levels{{this, 0}};
  while (!levels.empty()) {
    Level &top = levels.back();
    VxeLine *l = top.line, *v;
    if (top.next < l->children().size()) {
      v = l->children()[top.next++];
    } else {
      levels.pop_back();
      if (!(v = l->desc())) continue;
    }
    if (!v->isSubDocRoot() && !visitor(v)) {
      if (!opt.visitAll) return false;
      continue;
    }
    if (entered(v)) levels.push_back({v, 0});
  }
  return true;
}

template <class Fn>
void VxeLine::subtreeEach(VxeLine *top, Fn &&fn) {
  std::vector<VxeLine *> todo{top};
  while (!todo.empty()) {
    VxeLine *l = todo.back();
    todo.pop_back();
    if (!fn(l)) continue;
    // Pushed in reverse, so taken as the recursive walk took them.
    if (l->side_)
      for (const auto *list : {&l->side_->widgets, &l->side_->cmts})
        if (*list) todo.insert(todo.end(), (*list)->rbegin(), (*list)->rend());
    if (l->desc()) todo.push_back(l->desc());
    todo.insert(todo.end(), l->children().rbegin(), l->children().rend());
  }
}
