#pragma once
// The content list of a line: text runs, zero-width style markers and inline items.
//
// A text run is a QString so that character positions are UTF-16 code units, as the stored
// form counts them; an inline item ("ty" "im") is one character wide; every other map (style
// markers, "lk", "ul") is zero wide. The list is a wire format: it travels under "c" of a line
// map, in edit records, the clipboard and joint editing, so `contentToJson(contentFromJson(x))`
// gives x back for every loaded list.
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cobase/json.h"
#include "vxdoc/core/flat_map.h"
#include "vxdoc/core/inline_vector.h"

/// The characters of a long text run, held in parts (text_pieces.cpp), so that typing into the run
/// moves the characters of one part instead of the run's tail. The elements copied from one run
/// share it (the first edit of a shared one copies the list of parts, not their characters); the
/// run's text in one string is made only when a reader asks for it, and kept until the next edit.
struct TextPieces {
  /// A run this long is held in parts once it is edited; one that shrinks below half of it is
  /// held as one string again.
  static constexpr int kLongRun = 8192;

  /// A part found by position: its index and the position's offset in it.
  struct Place {
    int part;
    int offset;
  };

  /// Some code units of the run: `text`, with the text typed into it while `text` was a view or
  /// shared standing at `addedAt` of it, held in the run's `typed` from `addedFrom` on (none when
  /// `addedSize` is 0). So typing at a place of a long run not edited before copies none of the
  /// characters around it, nor allocates.
  struct Part {
    QString text;
    int addedAt = 0;
    int addedFrom = 0;
    int addedSize = 0;

    int size() const { return int(text.size()) + addedSize; }
    QChar at(const QString &typed, int i) const {
      if (i < addedAt) return text[i];
      return i < addedAt + addedSize ? typed[addedFrom + i - addedAt] : text[i - addedSize];
    }
    /// Calls `f(QStringView)` on the stretches of the part that make up [from, to), in order.
    template <class F>
    void stretches(const QString &typed, int from, int to, F &&f) const {
      auto visit = [&](QStringView v, int start) {
        const int a = std::max(from, start), b = std::min(to, start + int(v.size()));
        if (a < b) f(v.mid(a - start, b - a));
      };
      if (addedSize == 0) return visit(text, 0);
      visit(QStringView(text).first(addedAt), 0);
      visit(QStringView(typed).sliced(addedFrom, addedSize), addedAt);
      visit(QStringView(text).sliced(addedAt), addedAt + addedSize);
    }
  };

  mutable std::atomic<quint32> refs{1};
  std::vector<Part> parts;  // none empty
  // The strings the parts were cut from. A part not edited since views one of them without a
  // reference of its own, so that cutting a long run counts no reference per part.
  std::vector<QString> bases;
  // The text typed beside the parts' views, each part's in one stretch, and how much of it the
  // parts hold: stretches no part holds any more are dropped once they outgrow those held.
  QString typed;
  int typedHeld = 0;
  // The parts' sizes, and their sums over blocks of 2^blockShift parts: an edit inside a part
  // updates two numbers; a place is found by two short scans over consecutive numbers, which
  // the processor reads ahead, instead of a chain of reads that each wait for the one before
  // (typing at places spread over a long line finds those cold). Cutting or dropping a part
  // sums them all again.
  std::vector<int> sizes;
  std::vector<int> blocks;
  int blockShift = 0;
  mutable std::atomic<QString *> whole{nullptr};

  TextPieces() = default;
  TextPieces(const TextPieces &o)
      : parts(o.parts),
        bases(o.bases),
        typed(o.typed),
        typedHeld(o.typedHeld),
        sizes(o.sizes),
        blocks(o.blocks),
        blockShift(o.blockShift) {}
  ~TextPieces() { delete whole.load(std::memory_order_relaxed); }
  /// The part that holds position `pos` (below the run's width).
  Place locate(int pos) const;
  /// The run's position where part `k` begins.
  int partStart(int k) const;
};

/// One element of a content list: a text run or a map.
///
/// A map is immutable once made and shared between copies (content is copied into undo entries,
/// cuts and records); its kind, "ty" and "v" are read once when it is made, so the measuring and
/// style queries that run on every keystroke never look into the JSON map.
///
/// Layout (24 bytes, the size of a QString, so a one-run content list costs 32): the element
/// holds either a QString or a map reference {node, "ty" code, tag}. Both put a signed 64-bit
/// word at byte 16: the QString's size, never negative, or the tag: the sign bit set, the "v"
/// code above the kind in its low byte. So telling a run from a map, the kind and the width read
/// that one word and never the map's heap node nor the run's text; comparing short "ty" and "v"
/// (at most 7 and 6 bytes, as every style kind but "expression" is) reads the codes alone. The
/// static_asserts in content.cpp check that QString's layout puts its size there. A long run
/// (text_pieces.cpp says how long), once edited, holds its parts instead of the QString:
/// the parts' pointer with its low bit set where the QString keeps its header (never an odd
/// address) and the width at byte 16 as before, so the measuring functions read it as any run.
class CNode {
 public:
  /// What a map stands for; decides its width without a lookup.
  enum class Kind : quint8 { text, style, item, attach, link, underline };

  CNode(QString text) noexcept { ::new (static_cast<void *>(raw_)) QString(std::move(text)); }
  CNode(const char *text) : CNode(QString::fromUtf8(text)) {}
  /// `map` must be a JSON object.
  CNode(Json map);
  /// A map of the fields `flat` holds, which name a "ty" other than "at" (the reader's repairs
  /// have nothing to do) and no key twice; its nlohmann form is made when first asked for.
  explicit CNode(const FlatMapBuilder &flat);
  CNode(const CNode &o) noexcept { copyFrom(o); }
  /// The source is left an empty text run.
  CNode(CNode &&o) noexcept { moveFrom(o); }
  CNode &operator=(const CNode &o) noexcept;
  CNode &operator=(CNode &&o) noexcept;
  ~CNode() { destroy(); }

  bool isText() const { return tag() >= 0; }
  bool isMap() const { return tag() < 0; }
  /// The run; only for a text run. Of a run held in parts, the whole text is made at the first
  /// call after an edit (a copy of the run) and kept until the next.
  const QString &text() const {
    Q_ASSERT(isText());
    if (isPieced()) [[unlikely]]
      return piecedWhole();
    return plain();
  }
  /// The run to edit as a string: one held in parts becomes one string again (a copy of the
  /// run). The edits below keep a long run in parts.
  QString &text() {
    Q_ASSERT(isText());
    if (isPieced()) [[unlikely]]
      unpiece();
    return *std::launder(reinterpret_cast<QString *>(raw_));
  }
  /// A text run held in parts.
  bool isPieced() const {
    quintptr w;
    std::memcpy(&w, raw_, sizeof w);
    return w & 1;
  }

  // Reading and editing a text run at the cost of the characters touched, however long it is.
  /// Code unit `i` of the run.
  QChar charAt(int i) const { return isPieced() ? piecedCharAt(i) : plain()[i]; }
  /// The code units [from, from + n) of the run (n < 0: to its end).
  QString textMid(int from, int n) const { return isPieced() ? piecedMid(from, n) : plain().mid(from, n); }
  /// Calls `f(QStringView)` on the stretches of the run that make up [from, to), in order.
  template <class F>
  void textParts(int from, int to, F &&f) const {
    if (from >= to) return;
    if (!isPieced()) {
      f(QStringView(plain()).mid(from, to - from));
      return;
    }
    const TextPieces &t = pieces();
    auto [k, off] = t.locate(from);
    for (int s = from - off; k < int(t.parts.size()) && s < to; s += t.parts[size_t(k++)].size())
      t.parts[size_t(k)].stretches(t.typed, from - s, to - s, f);
  }
  /// The run holds the same code units as `o`, a text run too.
  bool sameText(const CNode &o) const;
  /// Inserts `s` at `at` (0 to the width).
  void textInsert(int at, QStringView s) {
    if (!isPieced() && plain().size() + s.size() < TextPieces::kLongRun)
      plain().insert(at, s.data(), s.size());
    else
      longInsert(at, s);
  }
  /// Inserts the text of `run`, a text run, at `at`.
  void textInsertRun(int at, const CNode &run) {
    if (run.isPieced())
      piecedInsert(at, run);
    else
      textInsert(at, QStringView(run.plain()));
  }
  /// Removes the code units [at, at + n).
  void textRemove(int at, int n) {
    if (!isPieced())
      plain().remove(at, n);
    else if (n > 0)
      piecedRemove(at, n);
  }
  /// Keeps the first `n` code units.
  void textTruncate(int n) { textRemove(n, width() - n); }
  /// Appends the text of `run`, a text run.
  void textAppend(const CNode &run) { textInsertRun(width(), run); }
  /// The code units from `at` on, taken off the end of the run.
  CNode textTakeFrom(int at);
  /// The map; only for a map. Made on the first call for a map read flat (safe from any thread).
  const Json &map() const {
    if (const Json *j = node().json.load(std::memory_order_acquire)) return *j;
    return madeMap();
  }
  /// The bytes of a map read flat (FlatMapView reads them); empty for any other element.
  std::string_view flatFields() const { return isMap() ? node().flat() : std::string_view(); }
  Kind kind() const {
    qint64 t = tag();
    return t >= 0 ? Kind::text : Kind(quint8(t));
  }

  /// The kind of a map: its "ty", "st" when it has none; "" for a text run.
  const std::string &ty() const;
  /// The "v" of a map as text, "" when missing or not text (and for a text run).
  const std::string &value() const;
  bool isItem() const { return kind() == Kind::item; }
  /// An inline item or a legacy attachment: the maps the measuring functions count as one.
  bool isObject() const {
    Kind k = kind();
    return k == Kind::item || k == Kind::attach;
  }
  /// A style marker: a map whose kind is not "ul", "lk", "at" or "im".
  bool isStyle() const { return kind() == Kind::style; }
  /// Character positions taken: code units of a run, 1 for an inline item or attachment.
  int width() const {
    qint64 t = tag();
    if (t >= 0) return int(t);
    Kind k = Kind(quint8(t));
    return k == Kind::item || k == Kind::attach ? 1 : 0;
  }

  /// A map whose "ty" is `ty`; never a text run.
  bool tyIs(std::string_view ty) const {
    if (!isMap()) return false;
    quint64 c = code(ty, kTyBytes);
    return c == ref().tyCode && (exact(c, kTyBytes) || node().ty == ty);
  }
  /// Both maps, with the same "ty".
  bool sameTy(const CNode &o) const {
    if (!isMap() || !o.isMap()) return false;
    quint64 c = ref().tyCode;
    return c == o.ref().tyCode && (exact(c, kTyBytes) || node().ty == o.node().ty);
  }
  /// The same `value()`.
  bool sameValue(const CNode &o) const {
    if (isText() || o.isText()) return value() == o.value();
    quint64 c = valueCode();
    return c == o.valueCode() && (exact(c, kValueBytes) || node().value == o.node().value);
  }
  /// `value()` is "".
  bool valueEmpty() const { return isText() || valueCode() == 0; }
  /// The run's text buffer or the map's shared node: two elements of the same width with the
  /// same one hold the same content, unless a run was written in place in between.
  const void *identity() const {
    if (isPieced()) return &pieces();
    return isText() ? static_cast<const void *>(plain().constData()) : static_cast<const void *>(ref().node);
  }

  bool operator==(const CNode &o) const;

 private:
  // The shared, immutable part of a map, counted by the elements that refer to it. A map read
  // flat keeps its fields' bytes right after the node, in the same heap block.
  struct MapNode {
    mutable std::atomic<quint32> refs{1};
    quint32 flatSize = 0;
    mutable std::atomic<const Json *> json{nullptr};  // `&map`, or the one made from the bytes
    Json map;
    std::string ty;
    std::string value;
    std::string_view flat() const { return {reinterpret_cast<const char *>(this + 1), flatSize}; }
    // A node with `flat` copied right after it, and its release.
    static MapNode *make(std::string ty, std::string value, std::string_view flat);
    static void free(const MapNode *n) noexcept;
  };
  // What a map element holds in place of a QString.
  struct MapRef {
    const MapNode *node;
    quint64 tyCode;  // code(ty, kTyBytes)
    quint64 tag;     // kMapTag | code(value, kValueBytes) << 8 | kind
  };
  static constexpr quint64 kMapTag = quint64(1) << 63;
  static constexpr size_t kTagAt = 2 * sizeof(void *);
  static constexpr int kTyBytes = 7, kValueBytes = 6;

  // A string's stand-in: up to `bytes` long, the bytes themselves with the length above them
  // (equal codes, equal strings); longer, a hash under the length field `bytes` + 1 (equal codes
  // say nothing). The length field takes 4 bits, so a code fits in 8 * `bytes` + 4 bits.
  static quint64 code(std::string_view s, int bytes) {
    int at = 8 * bytes;
    if (s.size() > size_t(bytes))
      return quint64(bytes + 1) << at | (std::hash<std::string_view>{}(s) & ((quint64(1) << at) - 1));
    quint64 c = quint64(s.size()) << at;
    for (size_t i = 0; i < s.size(); ++i) c |= quint64(quint8(s[i])) << (8 * i);
    return c;
  }
  // Equal exact codes are equal strings; equal hashes say nothing.
  static bool exact(quint64 code, int bytes) { return code >> (8 * bytes) <= quint64(bytes); }
  quint64 valueCode() const { return (quint64(tag()) & ~kMapTag) >> 8; }

  // The word at byte 16, read as bytes: it belongs to whichever of the two the element holds.
  qint64 tag() const {
    qint64 t;
    std::memcpy(&t, raw_ + kTagAt, sizeof t);
    return t;
  }
  const MapRef &ref() const { return *std::launder(reinterpret_cast<const MapRef *>(raw_)); }
  // The QString of a run not held in parts.
  const QString &plain() const { return *std::launder(reinterpret_cast<const QString *>(raw_)); }
  QString &plain() { return *std::launder(reinterpret_cast<QString *>(raw_)); }
  const TextPieces &pieces() const {
    quintptr w;
    std::memcpy(&w, raw_, sizeof w);
    return *reinterpret_cast<const TextPieces *>(w & ~quintptr(1));
  }
  // The parts of a run held in parts, this element's own (copied first when shared), its whole
  // text dropped: what an edit changes.
  TextPieces &piecesToEdit();
  // Holds `t` (the caller's reference) as this element's parts, `width` code units.
  void holdPieces(TextPieces *t, int width) noexcept;
  void setWidth(int width) noexcept {
    qint64 w = width;
    std::memcpy(raw_ + kTagAt, &w, sizeof w);
  }
  // A long run in one string becomes a run held in parts; one in parts that got short, a string.
  void piece();
  void unpiece();
  const QString &piecedWhole() const;
  QChar piecedCharAt(int i) const;
  QString piecedMid(int from, int n) const;
  void piecedRemove(int at, int n);
  // Drops a reference to the parts of a run (the last one frees them).
  static void release(const TextPieces *t) noexcept;
  // textInsert where the run is or becomes long, textInsertRun of a run held in parts.
  void longInsert(int at, QStringView s);
  void piecedInsert(int at, const CNode &run);
  const MapNode &node() const {
    Q_ASSERT(isMap());
    return *ref().node;
  }
  // The map of a map read flat, made and kept the first time it is asked for.
  const Json &madeMap() const;
  // Holds `n`, a new node whose ty and value are set.
  void holdMap(MapNode *n) noexcept;
  void copyFrom(const CNode &o) noexcept;
  void moveFrom(CNode &o) noexcept;
  void destroy() noexcept;

  alignas(void *) std::byte raw_[3 * sizeof(void *)];
};

/// Most lines hold one text run: that one is kept inside the list, without a heap block.
using Content = InlineVector<CNode>;

/// Reads a stored content list as the reader keeps it: null entries dropped, maps repaired
/// (`contentMapRepair`). Throws std::runtime_error when `j` is not an array or holds an entry
/// that is neither text nor a map (line_read.cpp).
Content contentFromJson(const Json &j);
/// The reader's repairs of a content map: "ty" "st" when it has none, a legacy attachment ("at")
/// turned into an inline file item.
Json contentMapRepair(Json map);
/// The stored form of a content list.
Json contentToJson(const Content &c);

/// The object replacement character that stands for an inline item in plain text.
inline constexpr QChar kObjectChar = QChar(0xFFFC);

/// Character positions: code units of the runs plus one per inline item or attachment.
int cnodeLength(const Content &c);
/// No non-empty run and no inline item or attachment.
bool cnodeIsEmpty(const Content &c);
/// Content index at which a position falls; -1 when none. An inline item is found by the
/// position just after it.
int cnodeIndex(const Content &c, int pos);
/// Character position where the element at `idx` begins; -1 when `idx` is not in the list.
int cnodePos(const Content &c, int idx);
/// Visits the element that holds `pos`: (text, content index, offset in the run or -1 for an
/// inline item). With `pre`, a position at the end of a run belongs to that run.
void cnodeCharAt(const Content &c, int pos, const std::function<void(const QString &, int, int)> &visit,
                 bool pre);
/// Plain text: runs as they are, U+FFFC per inline item, "A" per attachment, markers nothing.
QString cnode2str(const Content &c);
/// Every code unit as a one-character run and every inline item or attachment, in order.
Content cnode2strObj(const Content &c);
/// The code units [ai, ai + n) of the run `a` are those [bi, bi + n) of the run `b`.
bool cnodeTextEqualPieced(const CNode &a, int ai, const CNode &b, int bi, int n);
inline bool cnodeTextEqual(const CNode &a, int ai, const CNode &b, int bi, int n) {
  if (!a.isPieced() && !b.isPieced())
    return QStringView(a.text()).mid(ai, n) == QStringView(b.text()).mid(bi, n);
  return cnodeTextEqualPieced(a, ai, b, bi, n);
}
/// Some run holds a code unit below 128.
bool cnodeContainsAscii(const Content &c);
/// The marker of `kind` in effect at `pos`, or null.
const CNode *cnodeStyleNode(const Content &c, int pos, const std::string &kind);
/// The value of that marker; "" when there is none.
std::string cnodeStyleGet(const Content &c, int pos, const std::string &kind);
/// First content index at or after `idx` holding a map of kind `kind`; -1 when none.
int cnodeStyleNextIdx(const Content &c, int idx, const std::string &kind);
/// Inserts the marker {"ty": kind, "v": value} at `pos` and returns its content index. Without
/// `replace` nothing is inserted when a marker of the kind stands right before the place.
/// Throws std::runtime_error "invalid styleInsert with targetIndex" when nothing holds `pos`.
int cnodeStyleInsert(Content &c, int pos, const std::string &kind, const std::string &value, bool replace);
/// Position `pos` falls between the two halves of a surrogate pair.
bool cnodeSplitsPair(const Content &c, int pos);
/// Every text run is well-formed UTF-16 (no half of a pair alone).
bool cnodeTextWhole(const Content &c);
/// The same characters and inline items in the same order, however the runs are cut and
/// whatever markers and other zero-width maps stand between them.
bool cnodeSameChars(const Content &a, const Content &b);
/// Inserts `items` at `pos` (negative or past the end: at the end) as they are, nothing merged.
void cnodeInsert(Content &c, int pos, const Content &items, bool pre = true);
/// cnodeInsert for a caller that normalises next (`cnodeArrange`): the same list comes out of
/// both, but a single text item placed inside a run joins it at once instead of splitting it.
void cnodeInsertArranging(Content &c, int pos, const Content &items, bool pre = true);

/// A closing marker ({"ty": kind, "v": ""}) for each style open at the end of `c` that is not
/// in force at the start of `next`: put at the end of `c`, they keep its styles from running on
/// into `next` appended after it.
Content cnodeClosers(const Content &c, const Content &next);
/// Every map before the content index of `pos` that affects styles (not "uk", "im",
/// "expression", "lk", "ul" or "at"), closing markers included, in list order.
Content cnodeStyleGetAll(const Content &c, int pos);
/// The content of the characters from `start` up to `end` (-1: the end), with the markers in
/// effect at `start` repeated in front and closed behind; (0, -1) is the whole list unchanged.
Content cnodeCut(const Content &c, int start, int end);
/// A run of `c` holds the positions on both sides of `pos`; with `to`, on both sides of the
/// positions [pos, to).
bool cnodeInsideRun(const Content &c, int pos, int to);
inline bool cnodeInsideRun(const Content &c, int pos) {
  return cnodeInsideRun(c, pos, pos);
}
/// The positions [from, from + cnodeLength(items)] of `c`, with the zero-width items standing
/// at either end, become `items` (content_splice.cpp). With `joinLeft` a run of `c` crosses
/// `from` and its part before joins the first item, a run; without, none may cross; the same
/// with `joinRight` at the end. False, and `c` unchanged, when the characters there are not
/// those of `items` or a run crosses otherwise than said.
bool cnodeSplice(Content &c, int from, const Content &items, bool joinLeft, bool joinRight);
/// Normalises a list in place: empty runs removed, neighbouring runs joined, overridden and
/// redundant markers dropped, a font colour marker first in its group; markers alone vanish.
void cnodeArrange(Content &c, bool isRemoveDupStyle = true);
/// `cnodeArrange(c)` would leave `c` as it is. Reads the list only.
bool cnodeArranged(const Content &c);
