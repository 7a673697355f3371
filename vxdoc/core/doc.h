#pragma once
// A note document: the main sub-document, any extra sub-documents, the id counters, and the
// arena that owns every line and sub-document it ever made.
//
// Subclasses choose their own line and sub-document classes by overriding the factories
// `lineAlloc` and `subDocGen`; every creation path goes through them. Because a constructor
// cannot dispatch to an override, the main sub-document is made on first use (`rootSubDoc`).
#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cobase/json.h"
#include "vxdoc/core/group_type.h"
#include "vxdoc/core/line_arena.h"
#include "vxdoc/core/line_event.h"
#include "vxdoc/core/line_pos.h"
#include "vxdoc/items/script_item.h"
#include "vxdoc/ops/doc_replace.h"
#include "vxdoc/records/replay_check.h"
#include "vxdoc/records/undo_history.h"
#include "vxdoc/records/undo_item.h"

class VxeLine;
class VxeSubDoc;
struct LongIdLists;

class VxeDoc {
 public:
  explicit VxeDoc(std::optional<QString> clubUid = {});
  virtual ~VxeDoc();
  VxeDoc(const VxeDoc &) = delete;
  VxeDoc &operator=(const VxeDoc &) = delete;

  std::optional<QString> pubKey;
  UndoHistory history;
  std::deque<UndoItem> &undoList = history.undo;  // newest last
  std::deque<UndoItem> &redoList = history.redo;  // newest last
  qint64 &undoUidCnt = history.idCnt;
  qint64 charIdCnt = 1;  // last character id handed out, shared by all sub-documents
  bool jointOn = false;
  qint64 subDocIdCnt = 1;
  std::optional<QString> clubUid;
  std::vector<VxeSubDoc *> subDocs;  // the extra sub-documents, in order

  /// The main sub-document (id 0), made on first use.
  VxeSubDoc *rootSubDoc() const;
  VxeLine *root() const;

  // ---- factories
  /// A new, empty line object of the document's kind (no uid, no content yet), made in
  /// `lineArena()`, which owns it: an override returns `lineArena().make<ItsLine>(subDoc)`.
  virtual VxeLine *lineAlloc(VxeSubDoc *subDoc);
  /// A new sub-document of the document's kind.
  virtual std::unique_ptr<VxeSubDoc> subDocGen(qint64 id);
  /// Makes a line of the document's kind and reads it from `map` (null: a new empty line with
  /// uid `lineId` or a fresh one). The document owns it. A malformed map throws DocReadError
  /// and every line made on the way is dropped again.
  /// A map whose uid names a line a record took out (VxeSubDoc::lineKeep) re-reads that line.
  VxeLine *lineNew(VxeSubDoc *subDoc, const Json *map, std::optional<qint64> lineId = {},
                   bool initChild = true);

  // ---- sub-documents
  /// Adds an extra sub-document loaded from `rootMap`, its root hung under `parent`.
  VxeSubDoc *subDocAdd(VxeLine *parent, const Json &rootMap, bool useEndLine, std::optional<int> pos = {},
                       std::optional<int> childrenPos = {});
  /// 0 gives the main sub-document. Throws std::runtime_error "invalid subDoc ID[id]".
  VxeSubDoc *subDocGet(qint64 id) const;
  /// Replaces an extra sub-document in both of its places; returns the new one (or `old` when
  /// its root does not hang under the main root).
  virtual VxeSubDoc *subDocReplace(VxeSubDoc *old, const Json &rootMap);

  // ---- whole document
  /// Replaces the main sub-document by one loaded from `rootMap`, with an empty undo and redo
  /// history and (without extra sub-documents) character ids counted afresh from the note's
  /// own. On a malformed map it throws DocReadError and the document keeps its previous tree,
  /// history and counters.
  void initRoot(const Json &rootMap, bool useEndLine = true);
  /// The same from a stored note's text, parsed with simdjson straight into the lines. Throws
  /// DocReadError (also for text that is not JSON), the document then unchanged (line_read.cpp).
  void loadStored(std::string_view text, bool useEndLine = true);
  /// The same for the line tree under `key` of a stored content map (a note item's content
  /// text, {"root": {...}, "scripts": [...]}), read from the text in the one parse, with the
  /// map's other keys put into `others` (a map). False, the document and `others` unchanged,
  /// when the text is a map whose `key` is missing or no map; throws as loadStored otherwise.
  bool loadStoredMember(std::string_view text, std::string_view key, Json &others, bool useEndLine = true);
  /// The stored text of the whole note: `jsonGetRoot(withCharId).dump()`, written straight into
  /// one buffer (line_write.cpp).
  std::string storedText(bool withCharId = false);
  /// Replaces the main sub-document by one whose root is the given ready-made line.
  void setRoot(VxeLine *root);
  /// The root's map with children, after `correctUnique` on the main sub-document.
  Json jsonGetRoot(bool withCharId = false);

  // ---- lookup and positions
  VxeLine *lineByUid(qint64 uid) const;
  VxeLine *lineLast() const;
  /// The one of `a` and `b` with the smaller indent level (b on a tie).
  static VxeLine *topLine(VxeLine *a, VxeLine *b);
  /// Sorts lines into document order (`lineNum`).
  static void linesSort(std::vector<VxeLine *> &lines);
  /// Positions of the whole document.
  int totalLength() const;
  /// The line holding `pos`; nullopt past the last counted line.
  std::optional<LinePos> lineByPos(int pos) const;

  // ---- inline items
  std::vector<VxeLine *> linesByFileId(const std::string &fileId) const;
  bool lineExistsByFileId(const std::string &fileId) const;

  // ---- text forms (plain_text.cpp)
  QString toPlainText() const;
  /// Debug dump: one line per line with level, paragraph mark, text, uid and character ids.
  QString toIndentText(bool withAttr = false) const;

  // ---- edit records, undo and the replay twin (char_op_do.cpp, undo.cpp, replay_check.cpp)
  /// Observers of the records the document applies (the replay twin is one); the document
  /// owns them.
  void observerAdd(std::unique_ptr<DocObserver> observer);
  /// One step of the user's: the records applied while one is open belong together (nested
  /// ones count as part of the outermost), and the observers hear `stepEnded` when the
  /// outermost closes. charOpDo opens one around every record, so a record applied alone is a
  /// step of its own; typing, range deletes, group moves and undo open one for all they apply.
  class Step {
   public:
    explicit Step(VxeDoc &doc);
    ~Step();
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

   private:
    VxeDoc &doc_;
  };
  /// Whether a step is open.
  bool stepOpen() const { return stepDepth_ > 0; }
  /// Whether an undo or redo is replaying a step (its records come from the lists, not from an
  /// edit the user is making).
  bool stepReplaying() const { return stepReplaying_; }
  /// The replay twin's document while the self-check runs; null otherwise.
  VxeDoc *replayTwin() const;

  /// Applies one record to sub-document `op.sid` and, for a local record with an undo id
  /// other than 0 (none: a fresh one), records its inverse on the undo list (with `leaveRedo`,
  /// the redo list). addLine and sepLine write the new line's uid into `op.lid`, add the fresh
  /// character ids into `op.charIds`. A local record is handed to `notiCharOp`; a peer's is
  /// not, and leaves no undo entry. The record is checked whole first: on a missing line, a uid
  /// that exists already or a value out of range it throws std::runtime_error and the document
  /// is left as it was. An add or del on a missing line is only logged.
  virtual CharOpResult charOpDo(OpFrom from, CharOp &op, OptInt caret, OptInt undoUid,
                                bool leaveRedo = false);
  /// Every local record applied (and those it issued), every script record and the caret
  /// records of the editor. The base does nothing; overrides call it.
  virtual void notiCharOp(const CharOp &op);
  /// A notice about a line (none for the whole document). The base keeps the tag and heading
  /// lists in step; overrides call it.
  virtual void notiLineEvent(VxeLine *line, LineEvent event);
  /// The line a record addresses: `lineByUid` of the sub-document, a line of that one.
  VxeLine *opLineByUid(VxeSubDoc *sd, qint64 uid);

  /// The next undo id; the first of a document is 2.
  qint64 genUndoUid();
  /// Appends to the undo list (logged); never touches the redo list.
  UndoItem &undoAdd(UndoItem item);
  /// Appends to the redo list (logged).
  UndoItem &redoAdd(UndoItem item);
  /// Snapshot entries for changes made without records; each is appended and returned.
  UndoItem &undoLine(VxeLine *line, OptInt caret, OptInt undoUid);
  UndoItem &undoNewLine(VxeLine *line, OptInt caret);
  UndoItem &undoWidgetAdd(VxeLine *host, OptInt caret, VxeLine *floating, OptInt undoUid);
  UndoItem &undoWidgetRemove(VxeLine *host, OptInt caret, VxeLine *floating);
  /// Undoes the newest entry and every entry below it with the same undo id (an entry without
  /// one, or with -1, alone), then refreshes the comment and heading lists and runs the replay
  /// check. The caret to restore; none when the list was empty.
  std::optional<ActionResult> actUndoCont(OptInt caret);
  /// The same on the redo list.
  std::optional<ActionResult> actRedoCont(OptInt caret);
  /// Undoes or redoes one entry; throws "unknown undo type" / "unknown action type for actRedo"
  /// on a kind they do not restore.
  std::optional<ActionResult> actUndo(OptInt caret);
  std::optional<ActionResult> actRedo(OptInt caret);

  /// Starts the replay twin from the present state, extra sub-documents included.
  void testInit();
  /// Replays the recorded records on the twin and compares the dumps; the first difference is
  /// logged, passed to `ReplayCheck::onDiff` and returned.
  std::optional<ReplayDiff> testCheck();
  /// What is kept alongside the tree (position index, uid maps, heading, comment and tag lists)
  /// checked against a fresh computation: the first disagreement, empty when none.
  QString derivedCheck();
  /// A line whose place in the heading, comment or tag lists may have changed (`moved`: also
  /// its place in the tree); `listsUpdate` settles every line marked so far.
  void listsTouch(VxeLine *line, bool moved);
  void listsUpdate();
  /// The lists of `sd` were just made from its whole tree: its marks are dropped.
  void listsSettled(VxeSubDoc *sd);
  /// The main sub-document and the extra ones.
  std::vector<VxeSubDoc *> allSubDocs() const;
  /// Prints the dump with attributes and both undo lists.
  void print1(const QString &label) const;

  /// Line objects the document has made (it keeps them all while it lives).
  size_t lineArenaSize() const { return lines_.size(); }

  // ---- scripts (script_item.cpp)
  std::vector<ScriptItem> scripts;  // in the order added; a changed script moves to the end
  /// {"lst": [script map, ...]}.
  Json scriptGet() const;
  /// Adds or changes a script through a "script" record, which makes no undo entry.
  void opScriptAdd(const ScriptItem &script);
  void opScriptModify(const ScriptItem &script);
  /// What a "script" record does to the list, whoever sent it.
  void scriptApply(const CharOp &op);
  /// Every heading list made again, then one tocChanged.
  void tocRebuildAll();

  // ---- group operations over a selection (group_moves.cpp): nothing when both ends lie on
  // one line or the lines cannot be collected
  std::optional<VxeTextRange> opGroupLevelDownLines(int start, int end, OptInt undoUid);
  std::optional<VxeTextRange> opGroupLevelUpBottomLines(int start, int end, OptInt undoUid);

  // ---- typing (doc_replace.cpp, range_delete.cpp)
  /// The one entry of typed text: deletes `delCount` positions at document position `pos` and
  /// inserts `text` there ("\n" Enter, "\t" Tab), with the line rules of typing (joins at the
  /// line end, splits, the line-start shortcuts). Every change is a record under `undoUid` (none:
  /// one fresh id for the call), `caret` the position undo restores. A refused edit changes
  /// nothing (the redo list is cleared unless `opt.undoing`) and answers syncInput without
  /// applySelection.
  DocReplaceResult doReplace(int pos, int delCount, const QString &text, OptInt caret, OptInt undoUid,
                             const DocReplaceOpt &opt = {});
  /// Removes the empty line whose content is being joined away, keeping its children.
  DocReplaceResult opDoUpLineEmpty(VxeLine *line, OptInt caret, OptInt undoUid);
  /// Deletes the content between two document positions (start before end), which may lie in
  /// different lines, depths and sub-documents; a range across two grid cells deletes nothing.
  /// One step under `undoUid` (none: a fresh id).
  void rangeDelete(int start, int end, OptInt caret, OptInt undoUid, bool undoing = false);

  // ---- hooks
  /// Reports an exception caught by the load repair.
  virtual void exceptionReport(const std::exception &e, const QString &stack);
  /// The programming language of `text` (the text of a code box being pasted), or none. The
  /// base answers none; the editor's document detects it.
  virtual std::optional<QString> ovrCodeDetect(const QString &text);

 protected:
  /// Where `lineAlloc` makes the lines.
  LineArena &lineArena() { return lines_; }

 private:
  std::optional<ActionResult> entryReplay(bool undo, OptInt caret);
  std::optional<ActionResult> stepReplay(bool undo, OptInt caret);
  bool isReplayTwin_ = false;
  std::vector<std::unique_ptr<DocObserver>> observers_;
  int stepDepth_ = 0;
  bool stepReplaying_ = false;
  std::vector<VxeLine *> listTouched_;
  bool listOrderDirty_ = false;
  friend class VxeSubDoc;
  template <class In>
  friend class LineReader;
  class Rollback;
  // A new line filled by `fill`; what a failure made is undone and the failure is a DocReadError.
  VxeLine *lineRead(VxeSubDoc *subDoc, const std::function<void(VxeLine *)> &fill);
  // The main sub-document replaced by a new one that `load` fills; unchanged on a failure.
  void initRootWith(const std::function<void(VxeSubDoc *)> &load);
  // loadStored's read of `text` by simdjson; false when simdjson does not parse it. `lists`:
  // the long lists of ids taken out of the text.
  // With `member`, the line tree under one key of the text's map (loadStoredMember).
  struct StoredMember;
  bool loadParsed(std::string_view text, LongIdLists *lists, bool useEndLine, StoredMember *member = nullptr);
  bool loadStoredText(std::string_view text, bool useEndLine, StoredMember *member);
  std::unique_ptr<VxeSubDoc> makeSubDoc(qint64 id);
  void replaceRootSubDoc(std::unique_ptr<VxeSubDoc> sd);
  void subDocFree(VxeSubDoc *old);

  mutable VxeSubDoc *rootSubDoc_ = nullptr;
  VxeLine *lineReuse(VxeLine *kept, const Json &map, bool initChild);  // lineNew of a kept line
  LineArena lines_;                                                    // every line made, in creation order
  std::vector<std::unique_ptr<VxeSubDoc>> subDocArena_;                // every sub-document made
  int readDepth_ = 0;
};
