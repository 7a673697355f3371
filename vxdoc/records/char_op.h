#pragma once
// Edit records: every change to a document as one addressed record.
//
// A record never addresses content by document offset: it names a sub-document by id, a line
// by uid and a character by its character id, so it replays on another copy of the document
// (a joint-editing peer, the replay twin) and stays valid while other lines change. Applying a
// record (`VxeDoc::charOpDo`, char_op_do.cpp) yields its inverse, which is what undo holds.
//
// The fields that typing uses sit in the record itself; the fields of the line-level,
// attribute, style and script kinds live in `CharOpExt`, allocated only by records that set
// one, so that the undo list of a long typing session stays small.
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cobase/json.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/opt_int.h"
#include "vxdoc/stored/json_deep.h"

class LineAttr;
class TxtStyle;

/// The kind of a record; `unknown` stands for any key outside the table (kept for writing).
enum class CharOpType : quint8 {
  caret,
  add,
  del,
  addLine,
  delLine,
  sepLine,
  upLine,
  giveChildren,
  attrSet,
  attrSetFull,
  styleApply,
  nodeRemove,
  nodeInsert,
  script,
  lineSet,
  childrenSet,
  scriptRun,
  unknown,
};

/// The kind of a "type" key. Only the sixteen kinds that travel between peers are read;
/// every other key, "scriptRun" included, gives `unknown`.
CharOpType charOpTypeFromStr(std::string_view key);
/// The key of a built-in kind ("" for `unknown`).
std::string_view charOpTypeKey(CharOpType type);

/// What a script record does with the script it carries.
enum class ScriptAction : quint8 { add, del, modify };
/// Throws std::runtime_error "Unknown ScriptAction[key]" for any key but "add", "del", "modify".
ScriptAction scriptActionFromStr(std::string_view key);
std::string_view scriptActionKey(ScriptAction action);

/// The fields of the line-level, attribute, style and script kinds.
struct CharOpExt {
  OptInt targetLineId;               // parent for addLine, line for delLine and sepLine, receiver for upLine
  OptInt sepParentId;                // sepLine: parent to move the new line under
  OptInt sepPos;                     // sepLine: child position under sepParentId
  OptInt parentLineId;               // giveChildren: the new parent
  OptInt childrenPos;                // giveChildren: insert position; none appends
  OptInt delLineId;                  // carried through the JSON form unchanged
  OptInt addPos;                     // addLine: child position; -1 appends
  std::optional<bool> fullDel;       // delLine: the children go with the line
  std::optional<bool> addPara;       // addLine: paragraph flag of the new line
  std::optional<bool> styleReplace;  // styleApply: markers of the style inside are replaced
  std::optional<std::vector<qint64>> childrenIds;  // giveChildren: the lines moved, in order
  std::optional<std::string> attrSet;              // attrSet: attribute key
  DeepOptionalJson attrVal;                        // attrSet: new value
  std::optional<std::string> style;                // styleApply: style key
  std::optional<std::string> styleVal;             // styleApply: value ("" closes)
  std::optional<std::string> scriptAct;            // script: "add", "modify" or "del"
  // addLine: line map (the map of a deleted subtree nests as deep as its lines did); sepLine,
  // attrSetFull: attribute map; nodeInsert, nodeRemove: content map; script: script map
  DeepOptionalJson node;
  // add, del, styleApply, upLine, sepLine: the content the line that keeps the text (the split
  // line for sepLine) is to have once the record has applied, when it then holds the same
  // characters. An inverse carries the content the line had before the record it undoes, so
  // that undo gives back markers and runs exactly as they were, whatever normalising did.
  // With `restoreLead` (add, del, styleApply) it is a window of that content only
  // (restore_window.h): its positions start `restoreLead` before the record's change, and
  // `restoreJoin` says whether a run crosses its start (1) and its end (2). The record then
  // leaves the normalising to the window, which takes back what the change touched.
  std::optional<Content> restore;
  std::optional<Content> restoreNew;  // sepLine: the same for the new line
  OptInt restoreLead;
  OptInt restoreJoin;
  // add, del with a window: the record undoes the typing of the text it deletes (one run, by an
  // add without a window), which typing it again from the line the window gives back redoes
  // exactly. Kept in memory only: a record read without it takes a window for its redo.
  bool undoesTyping = false;
  // upLine with a window: the record undoes a split that put back no window of its own, so
  // splitting the line its window gives back at the same place again redoes it exactly. Kept
  // in memory only, as `undoesTyping`.
  bool undoesSplit = false;
  std::string unknownKey;  // the "type" of a record of an unknown kind
};

class CharOp {
 public:
  CharOpType type = CharOpType::caret;
  LineType lineType = LineType::normal;  // addLine, delLine: a child, description or floating line
  std::optional<bool> pre;               // inserted text joins the run that ends at the position
  qint64 sid = 0;                        // sub-document id, 0 the main one
  OptInt lid;                            // line addressed
  OptInt cid;                            // character addressed; -1 the end of the line
  OptInt delCnt;                         // positions deleted before the addressed character
  std::optional<Content> insert;         // content items inserted at the character
  // Their character ids, one per position, as runs: the fresh ids of typing and pasting count up,
  // so such a record holds them without a heap block.
  std::optional<CharIds> charIds;

  CharOp() = default;
  CharOp(const CharOp &o);
  CharOp &operator=(const CharOp &o);
  CharOp(CharOp &&) noexcept = default;
  CharOp &operator=(CharOp &&) noexcept = default;

  /// The further fields; an empty set when the record has none.
  const CharOpExt &ext() const;
  /// The further fields for writing, created on first use.
  CharOpExt &extMut();
  /// Heap bytes held beyond the record itself (for memory accounting).
  size_t heapBytes() const;

  // ---- factories (sub-document id first)
  static CharOp caret(qint64 sid, OptInt lid, OptInt cid);
  static CharOp add(qint64 sid, OptInt lid, OptInt cid, Content insert,
                    std::optional<std::vector<qint64>> charIds, bool pre);
  static CharOp del(qint64 sid, OptInt lid, OptInt cid, qint64 delCnt);
  static CharOp addLine(qint64 sid, OptInt lid, OptInt cid, qint64 targetLineId, qint64 addPos, bool addPara,
                        std::optional<Json> node, LineType lineType = LineType::normal);
  static CharOp delLine(qint64 sid, qint64 targetLineId, bool fullDel, LineType lineType = LineType::normal);
  static CharOp sepLine(qint64 sid, OptInt lid, OptInt cid, qint64 targetLineId,
                        std::optional<Json> attr = {}, OptInt parentId = {}, OptInt pos = {});
  static CharOp upLine(qint64 sid, OptInt lid, OptInt cid, OptInt targetLineId);
  static CharOp giveChildren(qint64 sid, OptInt lid, OptInt cid, qint64 parentLineId, OptInt childrenPos,
                             std::vector<qint64> childrenIds);
  static CharOp attrSet(qint64 sid, OptInt lid, OptInt cid, const LineAttr &attr, Json value);
  static CharOp attrSetFull(qint64 sid, OptInt lid, OptInt cid, Json attrMap);
  static CharOp styleInsert(qint64 sid, OptInt lid, OptInt cid, const TxtStyle &style, std::string value,
                            bool replace);
  static CharOp nodeInsert(qint64 sid, OptInt lid, OptInt cid, Json node);
  static CharOp nodeRemove(qint64 sid, OptInt lid, OptInt cid, Json node);
  static CharOp script(qint64 sid, ScriptAction action, Json scriptMap);
  static CharOp scriptRun(qint64 sid, OptInt lid);
  /// The line `lid` becomes what `lineMap` holds (a map without children, as a snapshot keeps
  /// it): for what no other kind carries (comment, floating-object and description lines, study
  /// state), so that restoring a snapshot reaches peers.
  static CharOp lineSet(qint64 sid, qint64 lid, Json lineMap);
  /// The children of line `lid` become the lines `childMaps` holds (maps with their children
  /// and character ids), carried as the node {"l": childMaps}: for child lists restored from
  /// a snapshot, which no other kind carries.
  static CharOp childrenSet(qint64 sid, qint64 lid, Json childMaps);

  /// The exchange form: "type" and "sid", then "lid" with "cid" when a line is addressed, then
  /// every field that is set. A description line's record also carries "lineType" "desc".
  Json toJson() const;
  /// Reads the exchange form. Throws std::runtime_error naming the key when a required key is
  /// missing or a value has the wrong type. A record without "lineType" concerns a child line.
  static CharOp fromJson(const Json &j);
  /// The text logs get: the exchange form as compact text, but with the inserted content, the
  /// style value and every text or map value given as its size ({"positions": n},
  /// {"bytes": n}, {"values": n}), so that no note's text reaches a log.
  QString toString() const;

 private:
  std::unique_ptr<CharOpExt> ext_;
};

/// Who made a record: the local user, or a joint-editing peer. Kept apart from the user id so
/// that a peer's record is never taken as local, whatever id it claims.
class OpFrom {
 public:
  static OpFrom local() { return OpFrom(false, 0); }
  static OpFrom peer(qint64 userId) { return OpFrom(true, userId); }
  bool isPeer() const { return peer_; }
  qint64 userId() const { return userId_; }

 private:
  OpFrom(bool peer, qint64 userId) : peer_(peer), userId_(userId) {}
  bool peer_;
  qint64 userId_;
};

/// What applying one record changed. Every field is empty unless the kind sets it.
struct CharOpResult {
  VxeLine *addedLine = nullptr;       // addLine, sepLine: the new line
  std::optional<Content> delObjs;     // add, del: the removed items, led by the markers in force
  std::optional<CharIds> delCharIds;  // their character ids
  std::optional<int> continueOffset;  // delLine: where the caret goes on
};
